/*
 * Lets a clerk edit a report template on a canvas, in a property grid and from a data field list,
 * and writes each change straight into the engine's report. Canvas items hand their new rectangles
 * to itemMoved and the grid hands typed values to setProperty, and both end in the same steps:
 * store the old template in the undo history, change the report, mark the engine modified, rebuild
 * the scene. The selection is a band index, a main object and a list of object indices within that
 * one band, with -1 for none. These are plain indices into the template, so code that adds,
 * removes or reorders bands or objects must reset them. Scene items are thrown away at every
 * rebuild and hold no state that outlives it.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/report/BarcodeEncoder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace report {

namespace {

// Template lengths are millimetres and scene lengths are pixels at 96 to the inch, so 10 mm is
// about 37.8 pixels. Zoom is a transform of the view and does not enter here.
constexpr double kPx = 96.0 / 25.4;  // canvas pixels per millimetre
constexpr double kGap = 14;           // room above each band for its caption
constexpr double kGrip = 6;           // the corner that sizes instead of moving
const QString kClipFormat = QStringLiteral("application/x-lark-report-objects");

// A band or an object on the canvas: moves with the mouse (objects), sizes
// from its bottom-right corner (objects) or bottom edge (bands), and tells the
// designer the new rectangle in millimetres when the mouse is released.
class CanvasItem : public QGraphicsRectItem
{
public:
    // An `object` of -1 makes this item the band itself. Both indices are fixed at construction,
    // so an item is valid just until the template's bands or objects change order.
    CanvasItem(ReportDesigner *d, int band, int object, const QRectF &r, QGraphicsItem *parent = nullptr)
        : QGraphicsRectItem(r, parent), m_designer(d), m_band(band), m_object(object)
    {
        setFlag(ItemIsSelectable, true);
        // A band's place follows from the heights of the bands above it, so it can be sized but
        // not dragged.
        setFlag(ItemIsMovable, object >= 0);
        setData(0, band);
        setData(1, object);
        setAcceptHoverEvents(true);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        // This refers to the designer's own list, which the calls below replace; inSelection has
        // to be worked out before them.
        const std::vector<int> &selected = m_designer->selectedObjects();
        const bool inSelection = m_object >= 0 && m_band == m_designer->selectedBand()
                                 && std::find(selected.begin(), selected.end(), m_object) != selected.end();
        // Ctrl adds an object to the selection or takes it out. A plain press on an object already
        // selected leaves the selection alone, or a group could not be dragged by one of its
        // members; a press anywhere else selects this item by itself.
        if (m_object >= 0 && (e->modifiers() & Qt::ControlModifier))
            m_designer->toggleSelected(m_band, m_object);
        else if (!inSelection)
            m_designer->select(m_band, m_object);
        const QRectF r = rect();
        const QPointF p = e->pos();
        // An object sizes when the press lies within 6 pixels of both its right and bottom edges,
        // a band within 6 of its bottom edge. A band 8 mm high is 30.2 pixels tall, so a press
        // below y = 24.2 sizes it. These are item units, so the grip grows and shrinks with the
        // zoom.
        m_sizing = m_object >= 0 ? (p.x() > r.right() - kGrip && p.y() > r.bottom() - kGrip) : p.y() > r.bottom() - kGrip;
        QGraphicsRectItem::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        // The base class does the dragging and takes the other selected items along. While sizing
        // it must not be called, or the item would move under the mouse as well.
        if (!m_sizing) {
            QGraphicsRectItem::mouseMoveEvent(e);
            return;
        }
        QRectF r = rect();
        // The top-left corner stays put and 2 pixels are kept in each direction that sizes, so the
        // rectangle cannot turn inside out. A band keeps its width, which comes from the page.
        if (m_object >= 0)
            r.setRight(std::max(r.left() + 2, e->pos().x()));
        r.setBottom(std::max(r.top() + 2, e->pos().y()));
        setRect(r);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override
    {
        // The base class finishes its own drag first, so that pos() is final when it is read
        // below.
        QGraphicsRectItem::mouseReleaseEvent(e);
        // A drag changes pos() and a sizing changes rect(); adding them covers both. For an object
        // the result is relative to its band, which is how the template stores it.
        const QRectF r = rect().translated(pos());
        m_sizing = false;
        // A click without movement is reported too, and the designer sorts that out. This item
        // must survive the call, which is why the designer queues its rebuild instead of clearing
        // the scene at once.
        m_designer->itemMoved(m_band, m_object, QRectF(r.x() / kPx, r.y() / kPx, r.width() / kPx, r.height() / kPx));
    }

private:
    ReportDesigner *m_designer;
    int m_band, m_object;
    bool m_sizing = false;
};

// Millimetres along the top of the canvas, under its zoom and scroll: a
// tick each millimetre, a longer one each five, a figure each ten.
class Ruler : public QWidget
{
public:
    Ruler(QGraphicsView *view, QWidget *parent) : QWidget(parent), m_view(view)
    {
        setObjectName(QStringLiteral("Ruler"));
        setFixedHeight(20);
        // Scrolling moves the scene without touching this widget, so it has to be told to repaint.
        // A change of zoom is announced by setZoom.
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().windowText().color());
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        // The viewport does not begin exactly where the ruler does, as the view has a frame; the
        // difference of their global positions lines up the two.
        const int offset = m_view->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
        for (int mm = 0;; ++mm) {
            // mapFromScene takes in zoom and scroll. The scale is positive, so x grows with mm and
            // the loop, which has no end of its own, stops at the right edge.
            const int x = m_view->mapFromScene(QPointF(mm * kPx, 0)).x() + offset;
            if (x > width())
                break;
            // Millimetres scrolled out to the left still have to be counted through, but are not
            // drawn.
            if (x < offset)
                continue;
            // So 20 gets a tick of 10 pixels with its figure, 25 one of 6 and 27 one of 3.
            const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
            p.drawLine(x, height() - len, x, height());
            if (mm % 10 == 0)
                p.drawText(x + 2, 9, QString::number(mm));
        }
    }

private:
    QGraphicsView *m_view;
};

// The grid shows the alignment as its bare number, and setProperty reads the same number back with
// toInt.
QString alignText(int a)
{
    return QString::number(a);
}

// What the clerk reads for the kinds; the template file keeps their own names.
QString bandCaption(BandKind kind)
{
    // Indexed by the enum's value without a bounds check: the captions must stay in the order of
    // BandKind, and a new kind needs its caption here.
    static const char *const captions[] = {"报表标题", "页眉", "页脚", "主项头", "主项数据", "主项脚",
                                           "明细头", "明细数据", "明细脚", "分组头", "分组脚", "报表合计"};
    return QString::fromUtf8(captions[size_t(kind)]);
}

QString objectCaption(ObjectKind kind)
{
    // The same rule as for the bands: the order is that of ObjectKind, one caption for each kind.
    static const char *const captions[] = {"文本", "图片", "直线", "斜线", "复选框", "旋转文本", "大写金额", "条码"};
    return QString::fromUtf8(captions[size_t(kind)]);
}

// The property grid shows these captions; the property's own name rides along
// under Qt::UserRole, which is what a change writes through.
QString propertyCaption(const QString &name)
{
    static const std::pair<const char *, const char *> captions[] = {
        {"Paper", "纸张"},         {"PaperWidth", "纸宽(毫米)"},  {"PaperHeight", "纸高(毫米)"},   {"Landscape", "横向"},
        {"MarginLeft", "左边距"},  {"MarginTop", "上边距"},       {"MarginRight", "右边距"},       {"MarginBottom", "下边距"},
        {"Name", "名称"},          {"Kind", "类型"},              {"Height", "高度"},              {"DataSet", "数据集"},
        {"PrintIfSubsetEmpty", "明细为空也打印"}, {"Stretch", "自动伸展"}, {"ReprintOnNewPage", "每页重打"},
        {"NewPageAfter", "打印后换页"}, {"GroupCondition", "分组条件"}, {"Left", "左"},          {"Top", "上"},
        {"Width", "宽度"},         {"Text", "内容"},              {"FontName", "字体"},            {"FontSize", "字号"},
        {"Bold", "粗体"},          {"Italic", "斜体"},            {"Alignment", "对齐方式"},       {"WordWrap", "自动换行"},
        {"DisplayFormat", "显示格式"}, {"Frame", "边框"},         {"Angle", "角度"},               {"Barcode", "条码类型"},
        {"BarcodeText", "显示条码文字"}, {"PictureFile", "图片文件"}, {"KeepAspect", "保持比例"}};
    // A name without a caption is shown as it is, so a new property works in the grid before it
    // has been given one here.
    for (const auto &[key, caption] : captions)
        if (name == QLatin1String(key))
            return QString::fromUtf8(caption);
    return name;
}

// A barcode shows its bars for a sample code of its kind, a picture of its
// own shows itself: the clerk sizes them by what prints. False when the
// object has nothing to show but its text.
bool drawContent(const ReportObject &o, QGraphicsRectItem *item)
{
    const QRectF box = item->rect();
    if (o.kind == ObjectKind::Barcode) {
        static const QString samples[] = {QStringLiteral("LARK-0001"), QStringLiteral("6901234567892"), QStringLiteral("LARK")};
        // The clamp keeps the index within the three samples whatever number the template holds.
        const QString sample = samples[std::clamp(int(o.barcode), 0, 2)];
        const PlacedBarcode placed = encodeBarcode(o.barcode, sample, box, o.showBarcodeText);
        const std::vector<QRectF> dark = barcodeBars(placed.bars, placed.modules, placed.modulesRect);
        // Without bars the caller falls back to the caption, so the object does not vanish from
        // the canvas.
        if (dark.empty())
            return false;
        // The bars go into one path and so into one scene item. It has no pen, since an outline
        // would widen the bars and narrow the gaps.
        QPainterPath bars;
        for (const QRectF &bar : dark)
            bars.addRect(bar);
        // Being a child of the object's item, it moves with it, is clipped to it and is deleted
        // with it, which also holds for the text and the picture below.
        auto *path = new QGraphicsPathItem(bars, item);
        path->setPen(Qt::NoPen);
        path->setBrush(Qt::black);
        if (o.showBarcodeText) {
            auto *text = new QGraphicsSimpleTextItem(o.text, item);
            text->setPos(2, box.height() * 0.8);
        }
        return true;
    }
    if (o.kind == ObjectKind::Picture && !o.picture.isEmpty()) {
        QPixmap pix;
        if (!pix.loadFromData(o.picture))
            return false;
        // With the aspect kept, the picture is fitted inside the box and then centred: 200 by 200
        // in a box of 100 by 50 becomes 50 by 50, placed at x = 25, y = 0. Without it the picture
        // fills the box and the offsets come to about nothing.
        pix = pix.scaled(box.size().toSize(), o.keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto *picture = new QGraphicsPixmapItem(pix, item);
        picture->setPos((box.width() - pix.width()) / 2, (box.height() - pix.height()) / 2);
        return true;
    }
    return false;
}

}  // namespace

// The engine is held by reference and edited in place, so it must outlive the dialog. The widgets
// are built first, then the signals are connected, and the first fill comes last because it needs
// the scene, the grid and the field list.
ReportDesigner::ReportDesigner(ReportEngine &engine, const DesignerOptions &options, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_options(options)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(engine.report.title));
    resize(1100, 760);
    // page() takes the first page without a check, so there has to be one before anything else
    // runs.
    if (m_engine.report.pages.empty())
        m_engine.report.pages.push_back(ReportPage{});

    auto *bar = new QHBoxLayout;
    // Each call appends to the toolbar, so the order of the calls is the order on screen. The
    // object name lets a button be found with findChild.
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    auto *bandKinds = new QComboBox(this);
    bandKinds->setObjectName(QStringLiteral("ComboBandKind"));
    // The loop counts on Summary being the last band kind, as the object loop below does on
    // Barcode. The kind travels as item data, which the click handlers read back.
    for (int k = 0; k <= int(BandKind::Summary); ++k)
        bandKinds->addItem(bandCaption(BandKind(k)), k);
    bar->addWidget(bandKinds);
    QToolButton *addBandBtn = button("BtnAddBand", QStringLiteral("加入区域"));
    auto *objectKinds = new QComboBox(this);
    objectKinds->setObjectName(QStringLiteral("ComboObjectKind"));
    for (int k = 0; k <= int(ObjectKind::Barcode); ++k)
        objectKinds->addItem(objectCaption(ObjectKind(k)), k);
    bar->addWidget(objectKinds);
    QToolButton *addObjBtn = button("BtnAddObject", QStringLiteral("加入对象"));
    QToolButton *delBtn = button("BtnDelete", QStringLiteral("删除"));
    QToolButton *undoBtn = button("BtnUndo", QStringLiteral("撤销"));
    QToolButton *redoBtn = button("BtnRedo", QStringLiteral("重做"));
    QToolButton *copyBtn = button("BtnCopy", QStringLiteral("复制"));
    QToolButton *pasteBtn = button("BtnPaste", QStringLiteral("粘贴"));
    auto *alignKinds = new QComboBox(this);
    alignKinds->setObjectName(QStringLiteral("ComboAlign"));
    const std::pair<QString, AlignKind> aligns[] = {
        {QStringLiteral("左对齐"), AlignKind::Lefts},       {QStringLiteral("右对齐"), AlignKind::Rights},
        {QStringLiteral("顶端对齐"), AlignKind::Tops},      {QStringLiteral("底端对齐"), AlignKind::Bottoms},
        {QStringLiteral("水平居中"), AlignKind::HorizontalCentres}, {QStringLiteral("垂直居中"), AlignKind::VerticalCentres},
        {QStringLiteral("同宽"), AlignKind::SameWidth},     {QStringLiteral("同高"), AlignKind::SameHeight}};
    for (const auto &[text, kind] : aligns)
        alignKinds->addItem(text, int(kind));
    bar->addWidget(alignKinds);
    QToolButton *alignBtn = button("BtnAlign", QStringLiteral("对齐"));
    QToolButton *bandUpBtn = button("BtnBandUp", QStringLiteral("区域上移"));
    QToolButton *bandDownBtn = button("BtnBandDown", QStringLiteral("区域下移"));
    QToolButton *pageBtn = button("BtnPage", QStringLiteral("页面设置"));
    auto *zoomBox = new QComboBox(this);
    zoomBox->setObjectName(QStringLiteral("ComboZoom"));
    for (int z : {50, 75, 100, 150, 200})
        zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    // Index 2 is 100%. It is set before the signal is connected, so setZoom does not run for it.
    zoomBox->setCurrentIndex(2);
    bar->addWidget(zoomBox);
    auto *snapBox = new QCheckBox(QStringLiteral("对齐网格"), this);
    snapBox->setObjectName(QStringLiteral("CheckSnap"));
    bar->addWidget(snapBox);
    QToolButton *saveBtn = button("BtnSave", QStringLiteral("保存"));
    QToolButton *saveAsBtn = button("BtnSaveAs", QStringLiteral("另存为"));
    bar->addStretch();
    QToolButton *closeBtn = button("BtnClose", QStringLiteral("关闭"));

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("DesignView"));
    // A view centres a scene smaller than itself by default; this keeps the first band in the
    // top-left corner.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_props = new QTableWidget(0, 2, this);
    m_props->setObjectName(QStringLiteral("PropertyGrid"));
    m_props->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_props->horizontalHeader()->setStretchLastSection(true);
    m_props->verticalHeader()->hide();
    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("FieldList"));
    m_fields->setHeaderLabel(QStringLiteral("数据字段"));
    auto *pickBtn = new QPushButton(QStringLiteral("填入表达式"), this);
    pickBtn->setObjectName(QStringLiteral("BtnPickField"));
    auto *fieldPane = new QWidget(this);
    auto *fieldLayout = new QVBoxLayout(fieldPane);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(m_fields, 1);
    fieldLayout->addWidget(pickBtn);
    auto *side = new QSplitter(Qt::Vertical, this);
    side->addWidget(m_props);
    side->addWidget(fieldPane);
    auto *canvas = new QWidget(this);
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->setSpacing(0);
    m_ruler = new Ruler(m_view, canvas);
    canvasLayout->addWidget(m_ruler);
    canvasLayout->addWidget(m_view, 1);
    auto *split = new QSplitter(this);
    split->addWidget(canvas);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // Room for the values an expression or a font name holds; the rest is the page's.
    side->setMinimumWidth(300);
    // Relies on the resize above: 1100 wide gives 780 to the canvas and 320 to the side.
    split->setSizes({width() - 320, 320});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(addBandBtn, &QToolButton::clicked, this, [this, bandKinds] { addBand(BandKind(bandKinds->currentData().toInt())); });
    connect(addObjBtn, &QToolButton::clicked, this, [this, objectKinds] { addObject(ObjectKind(objectKinds->currentData().toInt())); });
    connect(delBtn, &QToolButton::clicked, this, [this] { deleteSelected(); });
    connect(undoBtn, &QToolButton::clicked, this, [this] { undo(); });
    connect(redoBtn, &QToolButton::clicked, this, [this] { redo(); });
    connect(copyBtn, &QToolButton::clicked, this, [this] { copySelected(); });
    connect(pasteBtn, &QToolButton::clicked, this, [this] { paste(); });
    connect(alignBtn, &QToolButton::clicked, this, [this, alignKinds] { alignSelected(AlignKind(alignKinds->currentData().toInt())); });
    connect(bandUpBtn, &QToolButton::clicked, this, [this] { moveSelectedBand(-1); });
    connect(bandDownBtn, &QToolButton::clicked, this, [this] { moveSelectedBand(1); });
    // With no band selected the property grid shows the page, so page settings need no dialog of
    // their own.
    connect(pageBtn, &QToolButton::clicked, this, [this] { select(-1, -1); });
    connect(zoomBox, &QComboBox::currentIndexChanged, this, [this, zoomBox] { setZoom(zoomBox->currentData().toInt() / 100.0); });
    // A millimetre grid, fine enough for labels.
    connect(snapBox, &QCheckBox::toggled, this, [this](bool on) { setSnap(on ? 1.0 : 0.0); });
    // The editing keys act on the canvas; in the property grid they edit text.
    const std::pair<QKeySequence::StandardKey, std::function<void()>> keys[] = {
        {QKeySequence::Undo, [this] { undo(); }},          {QKeySequence::Redo, [this] { redo(); }},
        {QKeySequence::Copy, [this] { copySelected(); }},  {QKeySequence::Paste, [this] { paste(); }},
        {QKeySequence::Delete, [this] { deleteSelected(); }}};
    for (const auto &[key, act] : keys) {
        // The shortcuts hang on the view and fire while it or a child of it has the focus.
        auto *shortcut = new QShortcut(key, m_view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    }
    connect(saveBtn, &QToolButton::clicked, this, [this] { save(false); });
    connect(saveAsBtn, &QToolButton::clicked, this, [this] { save(true); });
    connect(closeBtn, &QToolButton::clicked, this, &QDialog::accept);
    // Filling the grid can raise this signal as well; m_filling keeps those values from being
    // written back as edits. Column 0 holds the property's name as data, since its text is just
    // the caption.
    connect(m_props, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (m_filling || it->column() != 1)
            return;
        setProperty(m_props->item(it->row(), 0)->data(Qt::UserRole).toString(), it->text());
    });
    // Top-level entries are data sets and have no parent; a reference needs a field and the data
    // set above it, so they are passed over. This button writes into the selected object, while a
    // double click below creates a new one.
    connect(pickBtn, &QPushButton::clicked, this, [this] {
        if (const QTreeWidgetItem *it = m_fields->currentItem(); it && it->parent())
            pickField(it->parent()->text(0), it->text(0));
    });
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        if (it->parent())
            addField(it->parent()->text(0), it->text(0));
    });
    fillFields();
    rebuild();
}

ReportDesigner::~ReportDesigner() = default;

// The designer works on the first page of the template. The constructor makes sure that it exists.
ReportPage &ReportDesigner::page()
{
    return m_engine.report.pages.front();
}

// Draws the page anew from the template, stacking the bands downwards. It deletes every item in
// the scene, so it must not be called from within an item's event handler; redraw() is for that.
// The first band's caption is at y = 0 and its box at 14; if it is 8 mm high, the next caption
// comes at about 44.2.
void ReportDesigner::rebuild()
{
    m_scene->clear();
    const ReportPage &p = page();
    // The bands span the paper less its side margins: 210 mm with 10 on each side leaves 190,
    // about 718 pixels.
    const double width = (p.size().width() - p.marginLeft - p.marginRight) * kPx;
    double y = 0;
    for (size_t b = 0; b < p.bands.size(); ++b) {
        const Band &band = p.bands[b];
        auto *caption = m_scene->addSimpleText(QStringLiteral("%1 %2%3").arg(bandCaption(band.kind), band.name,
                                                                             band.dataSet.isEmpty() ? QString() : QStringLiteral(" [") + band.dataSet + u']'));
        caption->setPos(0, y);
        caption->setBrush(Qt::darkGray);
        y += kGap;
        auto *bandItem = new CanvasItem(this, int(b), -1, QRectF(0, 0, width, band.height * kPx));
        bandItem->setPos(0, y);
        // Blue marks the band when it is selected itself, not when one of its objects is.
        bandItem->setPen(QPen(int(b) == m_band && m_object < 0 ? Qt::blue : Qt::gray, 1, Qt::DashLine));
        m_scene->addItem(bandItem);
        for (size_t o = 0; o < band.objects.size(); ++o) {
            const ReportObject &obj = band.objects[o];
            // The item is a child of its band, so its position is relative to the band, like the
            // rectangle in the template. The 2 pixels keep a line of no height visible and within
            // reach of the mouse.
            auto *item = new CanvasItem(this, int(b), int(o), QRectF(0, 0, obj.rect.width() * kPx, std::max(2.0, obj.rect.height() * kPx)), bandItem);
            item->setPos(obj.rect.left() * kPx, obj.rect.top() * kPx);
            // Object indices start from 0 in each band, so the band has to match as well.
            const bool selected = int(b) == m_band && std::find(m_selected.begin(), m_selected.end(), int(o)) != m_selected.end();
            item->setPen(QPen(selected ? Qt::blue : Qt::black, 1));
            // Selected objects move together under the mouse.
            item->setSelected(selected && m_selected.size() > 1);
            // What the object prints stays inside its box, as it will on paper.
            item->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
            // What cannot be drawn is named instead: a memo by its text alone, other kinds by
            // their caption and text.
            if (!drawContent(obj, item)) {
                auto *text = new QGraphicsSimpleTextItem(obj.kind == ObjectKind::Memo ? obj.text : objectCaption(obj.kind) + u' ' + obj.text, item);
                text->setPos(2, 1);
            }
        }
        y += band.height * kPx;
    }
    // A little room is left to the right and below, so the last edges can be reached with the
    // mouse.
    m_scene->setSceneRect(0, 0, width + 20, y + 40);
    // A drag, an undo or a clamp may have changed the values on show, so the grid is filled again
    // with the canvas.
    fillProperties();
}

void ReportDesigner::fillFields()
{
    m_fields->clear();
    for (ReportDataLink *l : m_engine.links()) {
        if (l->hiddenInDesigner)
            continue;
        // The text of this entry becomes the first part of the reference in addField and
        // pickField, so it has to be the alias wherever there is one.
        auto *top = new QTreeWidgetItem(m_fields, {l->alias.isEmpty() ? l->name : l->alias});
        // A data set that is not active is still listed, but without fields.
        if (l->dataSet && l->dataSet->Active())
            for (int i = 0; i < l->dataSet->FieldCount(); ++i)
                new QTreeWidgetItem(top, {l->dataSet->fieldAt(i).fieldName()});
    }
    m_fields->expandAll();
}

// Shows the page, a band or an object, depending on the selection. An index past the end of its
// list leaves the grid empty. The names given to row() must be ones that setProperty knows, apart
// from the read-only kind.
void ReportDesigner::fillProperties()
{
    // Must be lowered again on the way out, or edits in the grid would be ignored from then on.
    m_filling = true;
    m_props->setRowCount(0);
    auto row = [this](const QString &name, const QString &value, bool editable = true) {
        const int r = m_props->rowCount();
        m_props->insertRow(r);
        auto *n = new QTableWidgetItem(propertyCaption(name));
        n->setData(Qt::UserRole, name);
        n->setFlags(Qt::ItemIsEnabled);
        auto *v = new QTableWidgetItem(value);
        if (!editable)
            v->setFlags(Qt::ItemIsEnabled);
        m_props->setItem(r, 0, n);
        m_props->setItem(r, 1, v);
    };
    if (m_band < 0) {
        const ReportPage &p = page();
        row(QStringLiteral("Paper"), paperNameOf(p.paperSize));
        row(QStringLiteral("PaperWidth"), QString::number(p.paperSize.width()));
        row(QStringLiteral("PaperHeight"), QString::number(p.paperSize.height()));
        row(QStringLiteral("Landscape"), QString::number(p.landscape));
        row(QStringLiteral("MarginLeft"), QString::number(p.marginLeft));
        row(QStringLiteral("MarginTop"), QString::number(p.marginTop));
        row(QStringLiteral("MarginRight"), QString::number(p.marginRight));
        row(QStringLiteral("MarginBottom"), QString::number(p.marginBottom));
    } else if (m_band < int(page().bands.size())) {
        const Band &b = page().bands[size_t(m_band)];
        if (m_object < 0) {
            row(QStringLiteral("Name"), b.name);
            row(QStringLiteral("Kind"), bandCaption(b.kind), false);
            row(QStringLiteral("Height"), QString::number(b.height));
            row(QStringLiteral("DataSet"), b.dataSet);
            // Flags appear as 0 or 1, which is what setProperty accepts back.
            row(QStringLiteral("PrintIfSubsetEmpty"), QString::number(b.printIfSubsetEmpty));
            row(QStringLiteral("Stretch"), QString::number(b.stretch));
            row(QStringLiteral("ReprintOnNewPage"), QString::number(b.reprintOnNewPage));
            row(QStringLiteral("NewPageAfter"), QString::number(b.newPageAfter));
            row(QStringLiteral("GroupCondition"), b.groupCondition);
        } else if (m_object < int(b.objects.size())) {
            const ReportObject &o = b.objects[size_t(m_object)];
            row(QStringLiteral("Name"), o.name);
            row(QStringLiteral("Kind"), objectCaption(o.kind), false);
            row(QStringLiteral("Left"), QString::number(o.rect.left()));
            row(QStringLiteral("Top"), QString::number(o.rect.top()));
            row(QStringLiteral("Width"), QString::number(o.rect.width()));
            row(QStringLiteral("Height"), QString::number(o.rect.height()));
            row(QStringLiteral("Text"), o.text);
            row(QStringLiteral("FontName"), o.font.family);
            row(QStringLiteral("FontSize"), QString::number(o.font.pointSize));
            row(QStringLiteral("Bold"), QString::number(o.font.bold));
            row(QStringLiteral("Italic"), QString::number(o.font.italic));
            row(QStringLiteral("Alignment"), alignText(o.alignment));
            row(QStringLiteral("WordWrap"), QString::number(o.wordWrap));
            row(QStringLiteral("Stretch"), QString::number(o.stretch));
            row(QStringLiteral("DisplayFormat"), o.displayFormat);
            row(QStringLiteral("Frame"), QString::number(o.frame));
            row(QStringLiteral("Angle"), QString::number(o.angle));
            row(QStringLiteral("Barcode"), QString::number(int(o.barcode)));
            row(QStringLiteral("BarcodeText"), QString::number(o.showBarcodeText));
            // A picture of its own: the file to read it from (it is kept in the template).
            row(QStringLiteral("PictureFile"), QString());
            row(QStringLiteral("KeepAspect"), QString::number(o.keepAspect));
        }
    }
    m_filling = false;
}

// Makes one object, one band (object -1) or the page (both -1) the selection. The list holds the
// object, or is empty for a band or the page. A single selection is not redrawn here: the release
// that ends a click on the canvas reaches a redraw through itemMoved.
void ReportDesigner::select(int band, int object)
{
    const std::vector<int> selected = object >= 0 ? std::vector<int>{object} : std::vector<int>{};
    if (band == m_band && object == m_object && selected == m_selected)
        return;
    // Read before the list is replaced: leaving a selection of several means that the others must
    // lose their marking on the canvas.
    const bool wasMany = m_selected.size() > 1;
    m_band = band;
    m_object = object;
    m_selected = selected;
    fillProperties();
    if (wasMany)
        redraw();
}

void ReportDesigner::toggleSelected(int band, int object)
{
    // A selection stays within one band, so Ctrl on an object of another band starts afresh there.
    if (band != m_band || m_selected.empty()) {
        select(band, object);
        return;
    }
    const auto at = std::find(m_selected.begin(), m_selected.end(), object);
    if (at == m_selected.end())
        m_selected.push_back(object);
    else if (m_selected.size() > 1)
        m_selected.erase(at);
    // The last object cannot be toggled off, so the list is not empty here. The main object is the
    // last in the list: from {0, 2}, toggling 3 gives {0, 2, 3} and main object 3, and toggling 2
    // gives {0} and main object 0.
    m_object = m_selected.back();
    fillProperties();
    redraw();
}

void ReportDesigner::alignSelected(AlignKind how)
{
    if (m_band < 0 || m_selected.size() < 2)
        return;
    // The history has to get the template before it is changed, here and wherever remember() is
    // called.
    remember();
    alignObjects(page().bands[size_t(m_band)], m_selected, how);
    changed();
}

void ReportDesigner::copySelected()
{
    if (m_band < 0 || m_selected.empty())
        return;
    auto *data = new QMimeData;
    data->setData(kClipFormat, copyObjects(page().bands[size_t(m_band)], m_selected));
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(data);
}

void ReportDesigner::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (m_band < 0 || !data || !data->hasFormat(kClipFormat))
        return;
    // Whether the clipboard yields any objects is known only after the attempt, so the old
    // template is copied first and enters the history only if something was added.
    const ReportTemplate before = m_engine.report;
    const std::vector<int> added = pasteObjects(m_engine.report, page().bands[size_t(m_band)], data->data(kClipFormat));
    if (added.empty())
        return;
    m_history.remember(before);
    // The new objects become the selection, so they can be dragged into place together at once.
    m_selected = added;
    m_object = added.back();
    changed();
}

bool ReportDesigner::undo()
{
    return restored(m_history.undo(m_engine.report));
}

bool ReportDesigner::redo()
{
    return restored(m_history.redo(m_engine.report));
}

// The common end of undo and redo. With nothing to step to it changes nothing and passes the false
// on to the caller.
bool ReportDesigner::restored(bool done)
{
    if (!done)
        return false;
    // The selection may name what is no longer there.
    m_engine.modified = true;
    // Comes before the rebuild, which reads the selection to colour the items and fill the grid.
    select(-1, -1);
    rebuild();
    return true;
}

void ReportDesigner::moveSelectedBand(int step)
{
    const int to = m_band + step;
    // The first test is not covered by the others: with no band selected, a step of 1 would give
    // position 0.
    if (m_band < 0 || to < 0 || to >= int(page().bands.size()))
        return;
    remember();
    moveBand(page(), m_band, to);
    // The selection follows the band, so repeated clicks carry the same one further.
    m_band = to;
    m_object = -1;
    m_selected.clear();
    changed();
}

void ReportDesigner::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    // The transform replaces the former one, so zoom factors do not multiply up.
    m_view->setTransform(QTransform::fromScale(m_zoom, m_zoom));
    m_ruler->update();
}

void ReportDesigner::remember()
{
    m_history.remember(m_engine.report);
}

void ReportDesigner::changed()
{
    m_engine.modified = true;
    redraw();
}

void ReportDesigner::redraw()
{
    // Later: the canvas item that reported the change is still handling its event.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Takes the rectangle an item reports at the end of a press, in millimetres. A band gives just its
// height, a sized or single object its whole rectangle, and a dragged group the distance it moved.
void ReportDesigner::itemMoved(int band, int object, const QRectF &mm)
{
    if (object < 0) {
        setBandHeight(band, mm.height());
        return;
    }
    if (band != m_band || std::find(m_selected.begin(), m_selected.end(), object) == m_selected.end())
        select(band, object);
    // The object under the mouse becomes the main one even when the selection itself stays as it
    // was, since setSelectedRect works on m_object.
    m_object = object;
    Band &b = page().bands[size_t(band)];
    const QRectF was = b.objects[size_t(object)].rect;
    // Tells dragging from sizing by the size staying the same. The tolerance of 0.05 mm absorbs
    // rounding on the way through pixels. Sizing changes one object even when several are
    // selected.
    const bool moved = std::abs(was.width() - mm.width()) < 0.05 && std::abs(was.height() - mm.height()) < 0.05;
    if (!moved || m_selected.size() < 2) {
        setSelectedRect(mm);
        return;
    }
    // The others of the selection went along with the one under the mouse.
    const double dx = snapToGrid(mm.left(), m_snap) - was.left(), dy = snapToGrid(mm.top(), m_snap) - was.top();
    // The distance can come to nothing after snapping although the items have visibly moved; the
    // redraw puts them back where the template has them.
    if (dx == 0 && dy == 0) {
        redraw();
        return;
    }
    remember();
    for (int o : m_selected) {
        QRectF &r = b.objects[size_t(o)].rect;
        // The distance was already snapped for the object under the mouse; the others get it with
        // a grid of 0, so that they are not each pulled to the grid. Each stops at the band's left
        // and top edge by itself: with dx = -5, objects at 3 and 10 end at 0 and 5.
        r.moveTo(std::max(0.0, snapToGrid(r.left() + dx, 0)), std::max(0.0, snapToGrid(r.top() + dy, 0)));
    }
    changed();
}

void ReportDesigner::setSelectedRect(const QRectF &mm)
{
    if (m_band < 0 || m_object < 0)
        return;
    Band &b = page().bands[size_t(m_band)];
    QRectF r = mm;
    // moveLeft and moveTop keep the size: left -3 with width 30 becomes 0 with width 30, where
    // setLeft would have cut it to 27.
    r.moveLeft(std::max(0.0, r.left()));
    r.moveTop(std::max(0.0, r.top()));
    r = QRectF(snapToGrid(r.left(), m_snap), snapToGrid(r.top(), m_snap), snapToGrid(r.width(), m_snap), snapToGrid(r.height(), m_snap));
    // A click that moved nothing is no step to undo.
    if (r == b.objects[size_t(m_object)].rect) {
        // The item may have been dragged a little and snapped back to where it was, so the canvas
        // still has to be set right.
        redraw();
        return;
    }
    remember();
    b.objects[size_t(m_object)].rect = r;
    changed();
}

void ReportDesigner::setBandHeight(int band, double mm)
{
    if (band < 0 || band >= int(page().bands.size()))
        return;
    remember();
    // A band keeps at least 1 mm, so there is something left on the canvas to take hold of.
    page().bands[size_t(band)].height = std::max(1.0, snapToGrid(mm, m_snap));
    changed();
}

void ReportDesigner::addBand(BandKind kind)
{
    Band b;
    b.kind = kind;
    b.name = QStringLiteral("%1%2").arg(bandKindName(kind)).arg(page().bands.size() + 1);
    b.height = 8;
    remember();
    auto &bands = page().bands;
    // The new band goes right below the selected one, or to the end when none is selected: with
    // band 1 of three selected it becomes band 2.
    const int at = m_band >= 0 ? m_band + 1 : int(bands.size());
    bands.insert(bands.begin() + at, b);
    m_band = at;
    m_object = -1;
    m_selected.clear();
    m_engine.modified = true;
    // Rebuilds at once, as this starts from a toolbar button and no canvas item is handling an
    // event.
    rebuild();
}

// Needs a selected band. On return m_object is the index of the new object, which addField depends
// on.
void ReportDesigner::addObject(ObjectKind kind)
{
    if (m_band < 0)
        return;
    remember();
    Band &b = page().bands[size_t(m_band)];
    ReportObject o;
    o.kind = kind;
    o.name = uniqueObjectName(m_engine.report, QStringLiteral("%1%2").arg(objectKindName(kind)).arg(b.objects.size() + 1));
    // A line starts 40 mm long with no height, the rest 30 mm wide and 6 high, or as high as a
    // lower band allows: 4 mm in a band of 4.
    const QSizeF size(kind == ObjectKind::Line ? 40 : 30, kind == ObjectKind::Line ? 0 : std::min(6.0, b.height));
    o.rect = QRectF(placeNewObject(b, size, page().size().width() - page().marginLeft - page().marginRight), size);
    // A memo without text would show as an empty box.
    if (kind == ObjectKind::Memo)
        o.text = o.name;
    b.objects.push_back(o);
    m_object = int(b.objects.size()) - 1;
    m_selected = {m_object};
    m_engine.modified = true;
    rebuild();
}

void ReportDesigner::addField(const QString &alias, const QString &field)
{
    if (m_band < 0)
        return;
    addObject(ObjectKind::Memo);
    // addObject has just set m_object to the new memo and stored the state before it, so object
    // and text are undone in one step.
    ReportObject &o = page().bands[size_t(m_band)].objects[size_t(m_object)];
    // Alias `cust` and field `NAME` give [cust."NAME"]. Both go in through one arg call, so a
    // percent sign in the alias is not taken for a placeholder.
    o.text = QStringLiteral("[%1.\"%2\"]").arg(alias, field);
    o.name = field;
    // The rebuild inside addObject still showed the memo's first name and text.
    rebuild();
}

void ReportDesigner::pickField(const QString &alias, const QString &field)
{
    if (m_band < 0 || m_object < 0)
        return;
    const ReportObject &o = page().bands[size_t(m_band)].objects[size_t(m_object)];
    const QString reference = QStringLiteral("[%1.\"%2\"]").arg(alias, field);
    // In a text the reference is appended, so words and several fields can be mixed; elsewhere it
    // replaces what was there. Going through setProperty brings the undo step and the redraw.
    const bool textual = o.kind == ObjectKind::Memo || o.kind == ObjectKind::AngledLabel;
    setProperty(QStringLiteral("Text"), textual ? o.text + reference : reference);
}

// Removes the selected objects, or the band with everything in it when no object is selected. The
// band stays selected after its objects go, so deleting a second time removes the band.
void ReportDesigner::deleteSelected()
{
    if (m_band < 0)
        return;
    remember();
    auto &bands = page().bands;
    if (!m_selected.empty()) {
        std::vector<int> doomed = m_selected;
        // Highest index first, so that an erase does not shift those still to come: with {1, 3},
        // erasing 1 first would leave the old 4 at place 3.
        std::sort(doomed.rbegin(), doomed.rend());
        for (int o : doomed)
            bands[size_t(m_band)].objects.erase(bands[size_t(m_band)].objects.begin() + o);
    } else {
        bands.erase(bands.begin() + m_band);
    }
    m_object = -1;
    m_selected.clear();
    // Deleting the last of three bands selects the new last one, index 1. Deleting the sole band
    // gives -1, which selects the page.
    if (m_band >= int(bands.size()))
        m_band = int(bands.size()) - 1;
    m_engine.modified = true;
    rebuild();
}

// Writes a value given as text into the page, the selected band or the main object, with the name
// in any case. An unknown name changes nothing. A paper name or picture file that cannot be used
// raises ReportError before the template is touched.
void ReportDesigner::setProperty(const QString &name, const QString &value)
{
    // "1" and "true" in any case set the flag; any other text clears it.
    auto flag = [&](bool &f) { f = value.trimmed() == u"1" || value.trimmed().compare(u"true", Qt::CaseInsensitive) == 0; };
    const QString n = name.toLower();
    // Kept whole so that the end can tell whether anything really changed, whichever branch ran.
    const ReportTemplate before = m_engine.report;
    if (m_band < 0) {
        ReportPage &p = page();
        auto length = [&value](double &mm) { mm = std::max(0.0, value.toDouble()); };
        if (n == u"paper") {
            const QSizeF size = paperSizeOf(value.trimmed());
            if (size.isEmpty())
                throw ReportError(QStringLiteral("未知的纸张：%1").arg(value.trimmed()));
            p.paperSize = size;
        } else if (n == u"paperwidth")
            p.paperSize.setWidth(std::max(10.0, value.toDouble()));
        else if (n == u"paperheight")
            p.paperSize.setHeight(std::max(10.0, value.toDouble()));
        else if (n == u"landscape")
            flag(p.landscape);
        else if (n == u"marginleft")
            length(p.marginLeft);
        else if (n == u"margintop")
            length(p.marginTop);
        else if (n == u"marginright")
            length(p.marginRight);
        else if (n == u"marginbottom")
            length(p.marginBottom);
    } else if (m_object < 0) {
        Band &b = page().bands[size_t(m_band)];
        if (n == u"name")
            b.name = value;
        else if (n == u"height")
            b.height = std::max(1.0, value.toDouble());
        else if (n == u"dataset")
            b.dataSet = value.trimmed();
        else if (n == u"printifsubsetempty")
            flag(b.printIfSubsetEmpty);
        else if (n == u"stretch")
            flag(b.stretch);
        else if (n == u"reprintonnewpage")
            flag(b.reprintOnNewPage);
        else if (n == u"newpageafter")
            flag(b.newPageAfter);
        else if (n == u"groupcondition")
            b.groupCondition = value;
    } else {
        // Numbers with a fixed range are brought into it: the frame is masked to its known bits,
        // and a barcode number past the end becomes the last type.
        ReportObject &o = page().bands[size_t(m_band)].objects[size_t(m_object)];
        if (n == u"name")
            o.name = value;
        else if (n == u"left")
            o.rect.moveLeft(value.toDouble());
        else if (n == u"top")
            o.rect.moveTop(value.toDouble());
        else if (n == u"width")
            o.rect.setWidth(value.toDouble());
        else if (n == u"height")
            o.rect.setHeight(value.toDouble());
        else if (n == u"text")
            o.text = value;
        else if (n == u"fontname")
            o.font.family = value;
        else if (n == u"fontsize")
            o.font.pointSize = std::max(1.0, value.toDouble());
        else if (n == u"bold")
            flag(o.font.bold);
        else if (n == u"italic")
            flag(o.font.italic);
        else if (n == u"alignment")
            o.alignment = value.toInt();
        else if (n == u"wordwrap")
            flag(o.wordWrap);
        else if (n == u"stretch")
            flag(o.stretch);
        else if (n == u"displayformat")
            o.displayFormat = value;
        else if (n == u"frame")
            o.frame = quint8(value.toInt() & FrameAll);
        else if (n == u"angle")
            o.angle = value.toDouble();
        else if (n == u"barcode")
            o.barcode = BarcodeType(std::clamp(value.toInt(), 0, int(BarcodeType::QrCode)));
        else if (n == u"barcodetext")
            flag(o.showBarcodeText);
        else if (n == u"keepaspect")
            flag(o.keepAspect);
        else if (n == u"picturefile" && !value.trimmed().isEmpty()) {
            // An empty path does not get here, so leaving the grid's blank row blank keeps the
            // picture the object has.
            QFile f(value.trimmed());
            QImage probe;
            // A file that cannot be opened gives empty bytes, which the decoding below refuses, so
            // a missing file and one that is no image raise the same error.
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (!probe.loadFromData(bytes))
                throw ReportError(QStringLiteral("图片文件 %1 无法读取").arg(value.trimmed()));
            // The file's own bytes are kept, not the decoded image or the path, so the template
            // does not depend on the file afterwards.
            o.picture = bytes;
        }
    }
    // Typing the same value again, or one that is clamped back to the old, leaves no undo step and
    // no modified mark.
    if (m_engine.report == before)
        return;
    m_history.remember(before);
    // The edited cell is still raising its signal at this point; the queued redraw refills the
    // grid, and so deletes the cell, only afterwards.
    changed();
}

// True when the handler has accepted the report. Without a handler, or when it declines,
// `modified` stays as it was, so closing can still ask.
bool ReportDesigner::save(bool saveAs)
{
    if (!m_options.onSave)
        return false;
    if (!m_options.onSave(m_engine, saveAs))
        return false;
    m_engine.modified = false;
    return true;
}

void ReportDesigner::done(int result)
{
    // Every way out (the close button, Esc, the window's cross) comes here:
    // a layout changed and not saved is not dropped without a word.
    if (m_engine.modified && m_options.onSave) {
        const int answer = ui::messageBox({QStringLiteral("报表格式已修改，是否保存？"), windowTitle(),
                                           ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION});
        // Returning here keeps the dialog open, both on cancel and when the save did not succeed.
        // Answering no closes it with `modified` still set and the edits still in the engine's
        // report.
        if (answer == ui::IDCANCEL || (answer == ui::IDYES && !save(false)))
            return;
    }
    QDialog::done(result);
}

// Blocks until the dialog closes. The edits are made in the engine's own report, so the caller
// finds them there however the dialog was left.
void showDesigner(ReportEngine &engine, const DesignerOptions &options, QWidget *parent)
{
    ReportDesigner designer(engine, options, parent);
    designer.exec();
}

}  // namespace report
