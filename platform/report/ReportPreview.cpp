/*
 * Builds the modal preview window and turns its buttons into page changes, zooming, saving and
 * printing. Page and zoom changes store a clamped value and end in render(), which redraws the
 * current page into a label inside the scroll area. Saving and printing start again from the
 * engine's prepared report and not from the pixmap on screen, so the chosen zoom doesn't affect
 * their output. The engine is held by reference and must outlive the dialog, while the options are
 * copied.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportRenderer.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

ReportPreview::ReportPreview(ReportEngine &engine, const PreviewOptions &options, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_options(options)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(engine.prepared().title.isEmpty() ? QStringLiteral("打印预览") : engine.prepared().title);
    setModal(true);
    resize(900, 700);
    auto *bar = new QHBoxLayout;
    QToolButton *first = toolButton(this, "BtnFirst", QStringLiteral("|<"), QStringLiteral("第一页"));
    QToolButton *prior = toolButton(this, "BtnPrior", QStringLiteral("<"), QStringLiteral("上一页"));
    QToolButton *next = toolButton(this, "BtnNext", QStringLiteral(">"), QStringLiteral("下一页"));
    QToolButton *last = toolButton(this, "BtnLast", QStringLiteral(">|"), QStringLiteral("最后一页"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LabelPage"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("ComboZoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%, which matches the 1.0 that m_zoom starts with, so box and first drawing
    // agree.
    m_zoomBox->setCurrentIndex(2);
    QToolButton *printBtn = toolButton(this, "BtnPrint", QStringLiteral("打印"), QStringLiteral("打印"));
    QToolButton *saveBtn = toolButton(this, "BtnSave", QStringLiteral("保存"), QStringLiteral("保存为PDF/图片/Excel"));
    QToolButton *closeBtn = toolButton(this, "BtnClose", QStringLiteral("关闭"), QStringLiteral("关闭"));
    saveBtn->setVisible(options.allowSave || options.allowExcel);
    for (QWidget *w : std::initializer_list<QWidget *>{first, prior, m_pageLabel, next, last, m_zoomBox, printBtn, saveBtn})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(closeBtn);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget() hands the label to the scroll area, which then
    // owns it. The area doesn't resize its widget by default, so render() has to size the label
    // itself.
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("PageView"));
    m_scroll->setWidget(m_pageView);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    const int count = int(engine.prepared().pages.size());
    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this, count] { showPage(count - 1); });
    // Connected only after the box is filled: adding the first item already changes the current
    // index, and the slot would then zoom to 50% and draw before the page view exists.
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] { setZoom(m_zoomBox->currentData().toDouble()); });
    connect(printBtn, &QToolButton::clicked, this, [this] { print(); });
    // The filters offered follow the permissions, but the user can still type another extension,
    // so saveTo() checks the permission again. A cancelled dialog gives an empty name and nothing
    // is written.
    connect(saveBtn, &QToolButton::clicked, this, [this] {
        QStringList filters;
        if (m_options.allowSave)
            filters << QStringLiteral("PDF (*.pdf)") << QStringLiteral("JPEG (*.jpg)");
        if (m_options.allowExcel)
            filters << QStringLiteral("Excel (*.xlsx)");
        const QString name = QFileDialog::getSaveFileName(this, QString(), m_options.folder + u'/' + m_engine.prepared().title,
                                                          filters.join(QStringLiteral(";;")));
        if (!name.isEmpty())
            saveTo(name);
    });
    connect(closeBtn, &QToolButton::clicked, this, &QDialog::accept);
    render();
}

void ReportPreview::showPage(int page)
{
    const int count = int(m_engine.prepared().pages.size());
    // Stepping past either end stays on the end page: with 5 pages, a request for 5 gives 4 and
    // one for -1 gives 0. The inner max keeps the upper bound at 0 for an empty report, since
    // clamp needs bounds in order.
    m_page = std::clamp(page, 0, std::max(0, count - 1));
    render();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

void ReportPreview::render()
{
    const auto &pages = m_engine.prepared().pages;
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(pages.empty() ? 0 : m_page + 1).arg(pages.size()));
    // Without pages there is nothing to index; the label reads "0 / 0" and the old picture is
    // cleared.
    if (pages.empty()) {
        m_pageView->setPixmap(QPixmap());
        return;
    }
    const LaidPage &page = pages[size_t(m_page)];
    // 96 dots per inch over 25.4 mm, times the zoom: an A4 width of 210 mm at 1.0 gives 793.7, cut
    // to 793 pixels.
    const double pxPerMm = 96.0 / 25.4 * m_zoom;
    QPixmap pm(int(page.size.width() * pxPerMm), int(page.size.height() * pxPerMm));
    pm.fill(Qt::white);
    QPainter p(&pm);
    paintPage(p, page, pxPerMm);
    // Painting must be finished before the pixmap is handed to the label.
    p.end();
    m_pageView->setPixmap(pm);
    m_pageView->resize(pm.size());
}

bool ReportPreview::saveTo(const QString &fileName)
{
    // The part after the last dot decides the format, whatever filter was picked in the dialog. A
    // name without a dot yields the whole name here and so ends up as a PDF.
    const QString ext = fileName.section(u'.', -1).toLower();
    const bool excel = ext == u"xlsx" || ext == u"xls";
    // PDF and JPEG share one permission, Excel has its own, so either group can be refused while
    // the other is allowed.
    if ((excel && !m_options.allowExcel) || (!excel && !m_options.allowSave)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("没有导出的权限"));
        return false;
    }
    try {
        if (excel)
            exportXlsx(m_engine.prepared(), fileName);
        else if (ext == u"jpg" || ext == u"jpeg")
            exportJpeg(m_engine.prepared(), fileName);
        else
            exportPdf(m_engine.prepared(), fileName);
    } catch (const ReportError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
        return false;
    }
    return true;
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts on the configured printer.
    if (!m_options.printerName.isEmpty())
        printer.setPrinterName(m_options.printerName);
    // Zero for both means all pages to printReport(); it stays so without the dialog, and also
    // when the user chooses no page range in it.
    int from = 0, to = 0;
    if (m_options.printDialog) {
        QPrintDialog dlg(&printer, this);
        dlg.setMinMax(1, int(m_engine.prepared().pages.size()));
        if (dlg.exec() != QDialog::Accepted)
            return;
        from = dlg.fromPage();
        to = dlg.toPage();
    }
    try {
        // The copy count is read back from the printer because printReport() sets it anew from its
        // argument; leaving it out would reset the user's choice to 1. The callback comes after
        // this call, so a ReportError skips it.
        printReport(m_engine.prepared(), printer, from, to, printer.copyCount());
        if (m_options.onPrinted)
            m_options.onPrinted();
    } catch (const ReportError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
}

void showPreview(ReportEngine &engine, const PreviewOptions &options, QWidget *parent)
{
    ReportPreview preview(engine, options, parent);
    preview.exec();
}

}  // namespace report
