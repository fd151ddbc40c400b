#pragma once

#include "core/QmFormFx.h"

#include <QStringList>
#include <functional>
#include <vector>

// The form classes by name: the form opener, the master lists and the query
// sets name a class by text and resolve it here. Classes are registered from
// main in start-up order (no static initialisers).
struct TFormClass
{
    QString ClassName;
    // The class's meta object; nullptr for a stand-in.
    const QMetaObject *Meta = nullptr;
    // Constructs the form (first phase only).
    std::function<TQmForm *(QWidget *owner)> Construct;
};

// Registers or replaces the class of that name.
void RegisterFormClass(TFormClass formClass);

// The entry of form class T, under its own class name or under ClassName
// (a command that opens T until its own form is built).
template<class T> TFormClass FormClassOf(const QString &className = {})
{
    return {className.isEmpty() ? QString::fromLatin1(T::staticMetaObject.className()) : className,
            &T::staticMetaObject, [](QWidget *owner) -> TQmForm * { return new T(owner); }};
}
template<class T> void RegisterFormClass()
{
    RegisterFormClass(FormClassOf<T>());
}

// A library's form classes are one table, registered in its order at start-up
// and taken back from the same table.
void RegisterFormClasses(const std::vector<TFormClass> &table);
void UnregisterFormClasses(const std::vector<TFormClass> &table);

// Registers a class that is not built yet: its forms are a placeholder window
// that reports ClassName (and Ancestors) as its class and shows the class and
// the form name.
void RegisterPlaceholderFormClass(const QString &className, TFormStyle style = fsMDIChild,
                                  const QStringList &ancestors = {});

// Without regard to case; nullptr for an unknown name.
const TFormClass *FindFormClass(const QString &className);
QStringList RegisteredFormClasses();
void UnregisterFormClass(const QString &className);

// True when Form is of the class or derives from it.
bool FormIsOf(const QObject *form, const TFormClass &formClass);

// Constructs and builds a form of the class (both phases).
TQmForm *CreateFormOfClass(const TFormClass &formClass, QWidget *owner);

// The form that stands in for a class not built yet.
class TQmPlaceholderForm : public TQmForm
{
    Q_OBJECT
public:
    TQmPlaceholderForm(QWidget *owner, const QString &className, TFormStyle style, const QStringList &ancestors);
    void FormCreate(QObject *Sender) override;
    void SetControlFont(QWidget *Sender) override;

protected:
    void SetupUi() override;

private:
    void showNotBuilt();
};
