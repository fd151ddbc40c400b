/*
 * Fills and shows the about box. SetupUi creates the labels with their captions, and FormCreate
 * completes them from MyLocale, the program file and two database queries, so the widgets must
 * exist before FormCreate runs. Link clicks are passed to the desktop's own handlers. Execute
 * wraps creation, the modal run and deletion.
 */
#include "shell/SysAboutBoxFr.h"
#include "shell/SysLoginFr.h"

#include "core/QmPubUtils.h"
#include "platform/ui/FormBuilder.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "shell/InfoMainFr.h"
#include "platform/ui/FormUtils.h"
#include "shell/InfoMainRows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// Keeps the caption up to and including its first colon, so a value can be appended without losing
// the label: "Tel:123" gives "Tel:". A caption without a colon comes back whole.
QString untilColon(const QString &caption)
{
    const int colon = caption.indexOf(u':');
    return colon < 0 ? caption : caption.left(colon + 1);
}

// A file time as text, the time left out at midnight.
QString fileTimeText(const QDateTime &time)
{
    return DateTimeToStrStd(time);
}

// QVariantMap is sorted by key, not by column order, so this suits only queries that return one
// column, as both queries here do. An empty row gives an empty text.
QString firstValue(const QVariantMap &row)
{
    return row.isEmpty() ? QString() : row.cbegin().value().toString();
}

} // namespace

TSysAboutBox::TSysAboutBox(QWidget *owner)
    : TQmForm(owner)
{
    BorderStyle = bsDialog;
    setObjectName(QStringLiteral("SysAboutBox"));
    setWindowTitle(QStringLiteral("关于"));
}

void TSysAboutBox::SetupUi()
{
    ui::GridBuilder b(this);
    ImageLogo = b.add<QLabel>("ImageLogo", {0, 0, 1, 2});
    LabelVer = b.add<QLabel>("LabelVer", QStringLiteral("软件版本:"), {1, 0, 1, 2});
    LabelVerDate = b.add<QLabel>("LabelVerDate", QStringLiteral("编译日期:"), {2, 0, 1, 2});
    LabelHttp = b.add<QLabel>("LabelHttp", {3, 0, 1, 2});
    LabelMail = b.add<QLabel>("LabelMail", {4, 0, 1, 2});
    QmLabelTel = b.add<QLabel>("QmLabelTel", QStringLiteral("Tel:"), {5, 0, 1, 2});
    QmLabelFax = b.add<QLabel>("QmLabelFax", QStringLiteral("Fax:"), {6, 0, 1, 2});
    LabelAddr = b.add<QLabel>("LabelAddr", QStringLiteral("公司地址:"), {7, 0, 1, 2});
    MemoSupport = b.add<QPlainTextEdit>("MemoSupport", {8, 0, 1, 2});
    MemoSupport->setReadOnly(true);
    QmBtnExit = b.add<QPushButton>("QmBtnExit", QStringLiteral("&X返回"), {9, 1, 1, 1, Qt::AlignRight});
    // Cancel, not QDialog's 0, which a modal run takes for "no result yet".
    connect(QmBtnExit, &QPushButton::clicked, this, [this] { SetModalResult(ui::mrCancel); });
    // QLabel emits linkActivated only while it does not open links itself, so external opening is
    // switched off to let the two handlers below run.
    for (QLabel *link : {LabelHttp, LabelMail}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setOpenExternalLinks(false);
    }
    // fromUserInput supplies a scheme when the configured address has none, such as a plain host
    // name.
    connect(LabelHttp, &QLabel::linkActivated, this, [](const QString &url) { QDesktopServices::openUrl(QUrl::fromUserInput(url)); });
    // The link holds the bare mail address, so the mailto scheme is added at the click.
    connect(LabelMail, &QLabel::linkActivated, this, [](const QString &mail) { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + mail)); });
}

void TSysAboutBox::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // The logo is looked up in the program folder; without the file the label simply stays empty.
    const QString logo = QDir(MyLocale.AppPath).filePath(QStringLiteral("image/QmTitle.jpg"));
    if (QFileInfo::exists(logo))
        ImageLogo->setPixmap(QPixmap(logo));

    const QFileInfo program(QCoreApplication::applicationFilePath());
    LabelVer->setText(untilColon(LabelVer->text()) + u' ' + ApplicationTitle());
    // Two dates are joined by a slash: the version date built into the program, then the
    // modification time of the executable on disk.
    LabelVerDate->setText(untilColon(LabelVerDate->text()) + DateToStrStd(ProgramVersionDate)
                          + u'/' + fileTimeText(program.lastModified()));
    // The address is placed in rich text, both as attribute and as visible text, so characters
    // such as "&" and "<" must be escaped. With no address set the label stays blank.
    if (!MyLocale.CorpHttp.isEmpty())
        LabelHttp->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(MyLocale.CorpHttp.toHtmlEscaped()));
    if (!MyLocale.CorpMail.isEmpty())
        LabelMail->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(MyLocale.CorpMail.toHtmlEscaped()));
    QmLabelTel->setText(untilColon(QmLabelTel->text()) + MyLocale.CorpTel);
    QmLabelFax->setText(untilColon(QmLabelFax->text()) + MyLocale.CorpFax);

    QStringList lines{QStringLiteral("文件位置:") + program.absoluteFilePath(),
                      QStringLiteral("修改时间:") + fileTimeText(program.lastModified())};
    // The database name goes into the statement as a quoted literal through SQLQuote, since it is
    // text to compare with and not an identifier.
    const QList<QVariantMap> files = infomain::openRows(QStringLiteral("Select FileName from Master.dbo.sysdatabases Where Name=")
                                                        + SQLQuote(MyLocale.AccountDataBase));
    // The line is added only for exactly one match; with no row, or several, the memo leaves it
    // out.
    if (files.size() == 1)
        lines << QStringLiteral("帐套数据主文件:") + firstValue(files.first());
    const QList<QVariantMap> version = infomain::openRows(QStringLiteral("SELECT @@VERSION AS VERTXT"));
    if (!version.isEmpty())
        lines << firstValue(version.first());
    MemoSupport->setPlainText(lines.join(u'\n'));
}

// ShowModal returns once the box is closed, and only then is it deleted, so callers keep no
// pointer to it.
void TSysAboutBox::Execute(QWidget *owner)
{
    auto *box = CreateForm(new TSysAboutBox(owner));
    box->ShowModal();
    delete box;
}
