#pragma once

#include "core/QmCoreHooks.h"
#include "core/QmFormEvent.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QMdiSubWindow;
class TQmSession;
class TQmServices;

namespace db {
class ClientDataSet;
struct DataPacket;
}

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of every window of the program. Forms are built in two phases:
// the constructor only sets the design properties (style, border, size,
// caption); CreateForm then builds the controls (SetupUi), binds them,
// translates the captions and fires FormCreate, so that virtual handlers of
// the derived form run on a complete object. An MDI child is the widget of
// a QMdiSubWindow; every other form is a window of its own.
class TQmForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQmForm(QWidget *owner = nullptr);
    ~TQmForm() override;

    // Design properties, set by the derived constructor.
    TFormStyle FormStyle = fsNormal;
    TFormBorderStyle BorderStyle = bsSizeable;
    TPosition Position = poDefaultPosOnly;

    TQmFormEvent *QmEvent;
    // The language the captions are in now.
    quint16 FormLangID = 2052;

    QString Name() const { return objectName(); }
    // The logged-in session as this window's rules are to read it: the
    // application's snapshot of the moment (the empty session without one).
    const TQmSession &Session() const;
    // The application's services, as the session reaches them.
    TQmServices &Services() const;
    // The class the form is (a stand-in form reports the class it stands for).
    QString ClassName() const;
    bool InheritsFrom(const QString &className) const;
    bool IsMDIChild() const { return FormStyle == fsMDIChild; }
    // The MDI window that holds the form, nullptr for a window of its own.
    QMdiSubWindow *MdiSubWindow() const;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption);

    int ModalResult() const { return result(); }
    // Ends a modal run with Result (closing the form); before the run it is
    // only remembered.
    void SetModalResult(int result);
    int ShowModal();
    // However a modal run ends (a button, Escape, the close box, done() from
    // code), the form's close rules run once first, with the result the run
    // is to end with: a rule that answers caNone keeps the form up and the
    // run going; caFree frees the form once the run has returned.
    int exec() override;

    // The translation pass over Sender (normally the form itself).
    virtual void SetControlFont(QWidget *Sender);

    // Handlers every form inherits; a derived form calls them first.
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormActivate(QObject *Sender);
    virtual void FormClose(QObject *Sender, TCloseAction &Action);
    virtual void FormDestroy(QObject *Sender);

    // Frees the form the way closing does: FormDestroy first, then the
    // window (its MDI window with it).
    void Free();
    // True once the form is being freed: it no longer counts as open.
    bool Destroying() const { return m_destroyFired; }

    // Second phase of the creation; CreateForm calls it once.
    void Initialize();

    // A window shown or hidden as a whole (a dialog's modal run, above all)
    // spares its controls and the other windows' work that the turn undoes.
    void setVisible(bool visible) override;

    void reject() override;
    // Ends the form as closing it does, through its close rules (a window in
    // the MDI area excepted). A close asked for while the form is still
    // showing (its FormShow runs nested loops for its queries) is carried out
    // once the showing is over: closing there would leave the modal run to
    // start on a hidden window and wait for ever.
    void done(int result) override;
    // Its FormShow is running (and may be waiting for the server in a
    // nested loop): its data is not all there yet.
    bool Showing() const { return m_showing; }

protected:
    // Builds the controls with their component names.
    virtual void SetupUi() {}
    // Name, placement, font, translation, caption, FormCreate, tab.
    virtual void DoCreate();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fireDestroy();
    // The close rules as the form is ended with Result; false when they keep
    // it up.
    bool closeRun(int result);
    bool m_destroyFired = false;
    bool m_created = false;
    bool m_inDestructor = false;
    bool m_showing = false;
    bool m_closeAfterShow = false;
    bool m_modalRun = false;
    // The close rules of a modal run have let the form go since it was last
    // shown.
    bool m_closed = false;
    bool m_inCloseRules = false;
    // A close whose rules have just let the form go is being carried out.
    bool m_letGo = false;
    bool m_freeAfterRun = false;
};

// The name and caption that an opener gives the next form it creates.
extern QString PendingFormName;
extern QString PendingFormCaption;

// Builds Form in its second phase; a form whose creation fails is freed and
// the error passes on to the caller.
template<class T> T *CreateForm(T *form)
{
    try {
        form->Initialize();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

// Binds a closed client dataset of a form to the server provider; true when
// Component was such a dataset (bound or left as it was). Unset (as in the
// program, whose datasets take the default server when they open), no
// component counts as a dataset.
using TDataSetBinder = std::function<bool(QObject *component)>;
void SetFormDataSetBinder(TDataSetBinder binder);

// The translation pass reads the caption rows of a form class from the
// server while the data module is connected, else from the caption table
// "Resource/QmFormData.cds", loaded once, on first use.
db::ClientDataSet &FormDataCache();
// Forgets the loaded cache (a new resource export, tests).
void ResetFormDataCache();

// True when a parent, grandparent... of Control (not Control itself) is named
// ParentName, without regard to case.
bool HasParentNamed(const QWidget *control, const QString &parentName);

// A push button of the base dialogs, from the factory of the components.
class QPushButton *NewQmBtn(QWidget *parent, const QString &name, const QString &caption, int modalResult);
