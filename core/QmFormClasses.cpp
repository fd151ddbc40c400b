#include "core/QmFormClasses.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"

#include "platform/ui/FormUtils.h"

#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

namespace {

QMap<QString, TFormClass> &registry()
{
    static QMap<QString, TFormClass> classes;
    return classes;
}

}  // namespace

void RegisterFormClass(TFormClass formClass)
{
    const QString key = formClass.ClassName.toUpper();
    // The key is taken before the move empties formClass; a second registration under the same
    // name, in whatever case, overwrites the first.
    registry().insert(key, std::move(formClass));
}

void RegisterPlaceholderFormClass(const QString &className, TFormStyle style, const QStringList &ancestors)
{
    RegisterFormClass({className, nullptr, [className, style, ancestors](QWidget *owner) -> TQmForm * {
                           return new TQmPlaceholderForm(owner, className, style, ancestors);
                       }});
}

const TFormClass *FindFormClass(const QString &className)
{
    const auto it = registry().constFind(className.toUpper());
    // Points into the registry itself, so it must not be used after that name is unregistered.
    return it == registry().constEnd() ? nullptr : &it.value();
}

QStringList RegisteredFormClasses()
{
    // Names keep their registered spelling but come in order of the upper-cased keys, not of
    // registration.
    QStringList names;
    for (const TFormClass &c : registry())
        names.append(c.ClassName);
    return names;
}

void UnregisterFormClass(const QString &className)
{
    registry().remove(className.toUpper());
}

void RegisterFormClasses(const std::vector<TFormClass> &table)
{
    for (const TFormClass &formClass : table)
        RegisterFormClass(formClass);
}

void UnregisterFormClasses(const std::vector<TFormClass> &table)
{
    for (const TFormClass &formClass : table)
        UnregisterFormClass(formClass.ClassName);
}

bool FormIsOf(const QObject *form, const TFormClass &formClass)
{
    if (!form)
        return false;
    if (formClass.Meta && form->metaObject()->inherits(formClass.Meta))
        return true;
    // Placeholder entries have no Meta, so only the name comparison can match them.
    return ui::InheritsFromName(form, formClass.ClassName);
}

TQmForm *CreateFormOfClass(const TFormClass &formClass, QWidget *owner)
{
    return CreateForm(formClass.Construct(owner));
}

TQmPlaceholderForm::TQmPlaceholderForm(QWidget *owner, const QString &className, TFormStyle style,
                                       const QStringList &ancestors)
    : TQmForm(owner)
{
    setProperty("qmClassName", className);
    setProperty("qmAncestors", ancestors);
    FormStyle = style;
    // FormCreate compares against this title: a pending caption has replaced it by then, so
    // equality means none was given.
    setWindowTitle(className);
}

void TQmPlaceholderForm::SetupUi()
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("LabelPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

void TQmPlaceholderForm::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // Opened without a caption of its own, the window is named by its form name.
    if (Caption() == ClassName())
        SetCaption(Name());
    showNotBuilt();
}

void TQmPlaceholderForm::SetControlFont(QWidget *Sender)
{
    // First runs from DoCreate, after SetupUi but before FormCreate; the base pass may change
    // title and label, hence the rewrite.
    TQmForm::SetControlFont(Sender);
    showNotBuilt();
}

void TQmPlaceholderForm::showNotBuilt()
{
    auto *label = findChild<QLabel *>(QStringLiteral("LabelPlaceholder"));
    if (!label)
        return;
    // The user reads what the window is and that it is missing, also in the
    // status bar, which shows a hint; the class and form name are there for
    // whoever builds it, in the label's description.
    QString notBuilt = GetLangText(QStringLiteral("QmApp_NotBuilt"));
    // Getting the key itself back counts as having no text.
    if (notBuilt == QLatin1String("QmApp_NotBuilt"))
        notBuilt = LangStr(QStringLiteral("此窗口尚未完成。"), QStringLiteral("This window is not built yet."));
    // Escaped because the label shows rich text: a caption "A<B" would otherwise be read as
    // markup.
    label->setText(QStringLiteral("<h2>%1</h2><p>%2</p>").arg(Caption().toHtmlEscaped(), notBuilt.toHtmlEscaped()));
    label->setToolTip(Caption());
    label->setWhatsThis(ClassName() + u' ' + Name());
}
