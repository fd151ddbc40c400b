#include "GridTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridCellPainter.h"
#include "platform/grid/GridModel.h"

#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The options a grid gives its cells, as the view makes them.
struct OptionGrid : grid::DataGrid {
    using grid::DataGrid::DataGrid;
    QStyleOptionViewItem cellOption() const
    {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        return o;
    }
};

// One painter for every cell of a test, as a grid keeps one: a text shaped
// for one cell is drawn from what it kept in the next.
grid::TextCellPainter &cells()
{
    static grid::TextCellPainter painter(64);
    return painter;
}

QImage painted(const QStyleOptionViewItem &o, bool direct, bool *done = nullptr, grid::TextCellPainter *by = &cells())
{
    QImage image(o.rect.size() + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(4 - o.rect.x(), 4 - o.rect.y());
    if (direct) {
        // A check box is drawn from a picture only on what it knows lies below.
        grid::TextCell cell{o.text, o.font, o.displayAlignment, o.backgroundBrush, {}, {}, -1, QBrush(Qt::white)};
        if (o.features & QStyleOptionViewItem::HasCheckIndicator)
            cell.check = o.checkState;
        const bool d = by->paint(&p, o, cell);
        if (done)
            *done = d;
    } else {
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
    }
    return image;
}

struct CellPainting : ::testing::Test, gridtest::AppFirst {
    QWidget window;
    OptionGrid *grid = nullptr;

    void SetUp() override
    {
        grid = new OptionGrid(&window);
        grid->setGeometry(0, 0, 300, 200);
        window.resize(320, 220);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

}  // namespace

// A cell of one line of text looks the same painted directly as the style
// paints it, whatever its text, alignment, colours, font, state and size.
TEST_F(CellPainting, ATextCellHasTheStylesPixels)
{
    ASSERT_EQ(grid->style()->name().toLower(), QStringLiteral("fusion"));
    QFont bold = grid->font();
    bold.setBold(true);
    QFont large = grid->font();
    large.setPointSize(large.pointSize() + 5);
    enum Look { Plain, Selected, Inactive, Disabled, Background, Red, Bold, Large, Focus, SelectedFocus };
    const struct {
        const char *text;
        Qt::Alignment align;
        QSize size;
        Look look;
        int check = -1;
    } cases[] = {
        {"C00001", Qt::AlignLeft, {80, 23}, Plain},
        {"-1,234.50", Qt::AlignRight, {80, 23}, Plain},
        {"现金收款", Qt::AlignLeft, {80, 42}, Plain},
        {"现金 12.5 元", Qt::AlignHCenter, {97, 42}, Selected},
        {"1,000.00", Qt::AlignRight, {80, 22}, Selected},
        {"C00002", Qt::AlignLeft, {80, 23}, Inactive},
        {"微信支付", Qt::AlignLeft, {80, 23}, Disabled},
        {"99", Qt::AlignRight, {40, 24}, Background},
        {"红字", Qt::AlignLeft, {60, 25}, Red},
        {"Total 合计", Qt::AlignLeft, {120, 30}, Bold},
        {"Wide", Qt::AlignRight, {90, 40}, Large},
        {"", Qt::AlignLeft, {80, 23}, Selected},
        {"", Qt::AlignLeft, {80, 23}, Background},
        {"C00003", Qt::AlignLeft, {80, 23}, Focus},
        {"12.50", Qt::AlignRight, {70, 24}, SelectedFocus},
        {"", Qt::AlignLeft, {60, 23}, Focus},
        // The same texts again, in other fonts, widths and alignments than
        // the ones kept for them above.
        {"C00001", Qt::AlignLeft, {80, 23}, Bold},
        {"C00001", Qt::AlignRight, {80, 23}, Plain},
        {"-1,234.50", Qt::AlignRight, {95, 23}, Plain},
        {"Wide", Qt::AlignRight, {90, 40}, Plain},
        {"现金收款", Qt::AlignHCenter, {80, 42}, Red},
        // Check boxes alone in their cells, in the looks and sizes of above.
        {"", Qt::AlignLeft, {49, 21}, Plain, Qt::Checked},
        {"", Qt::AlignLeft, {49, 21}, Plain, Qt::Unchecked},
        {"", Qt::AlignLeft, {49, 21}, Plain, Qt::PartiallyChecked},
        {"", Qt::AlignLeft, {49, 21}, Selected, Qt::Checked},
        {"", Qt::AlignLeft, {60, 23}, Inactive, Qt::Checked},
        {"", Qt::AlignLeft, {60, 23}, Disabled, Qt::Checked},
        {"", Qt::AlignLeft, {40, 24}, Background, Qt::Checked},
        {"", Qt::AlignLeft, {40, 24}, Red, Qt::Checked},
        {"", Qt::AlignLeft, {12, 10}, Plain, Qt::Checked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        grid->setEnabled(c.look != Disabled);
        QStyleOptionViewItem o = grid->cellOption();
        if (c.look == Inactive)
            o.state &= ~QStyle::State_Active;
        o.rect = QRect(QPoint(13, 7), c.size);
        o.text = QString::fromUtf8(c.text);
        o.displayAlignment = c.align | Qt::AlignVCenter;
        o.features |= QStyleOptionViewItem::HasDisplay;
        if (c.look == Selected || c.look == SelectedFocus)
            o.state |= QStyle::State_Selected;
        if (c.look == Focus || c.look == SelectedFocus)
            o.state |= QStyle::State_HasFocus;
        if (c.look == Background)
            o.backgroundBrush = QColor(Qt::yellow);
        if (c.look == Red)
            o.palette.setColor(QPalette::Text, Qt::red);
        if (c.look == Bold)
            o.font = bold;
        if (c.look == Large)
            o.font = large;
        if (c.check >= 0) {
            o.features = QStyleOptionViewItem::HasCheckIndicator;
            o.checkState = Qt::CheckState(c.check);
        }
        const QImage styled = painted(o, false);
        // Drawn twice: once shaped, once from what was kept.
        for (int pass = 0; pass < 2; ++pass) {
            bool done = false;
            EXPECT_EQ(painted(o, true, &done), styled) << "pass " << pass;
            EXPECT_TRUE(done);
        }
    }
    grid->setEnabled(true);
}

// A cell whose text changes shows the new text, however many texts have
// come and gone through the painter since it was last shaped.
TEST_F(CellPainting, AChangedTextIsDrawnAnew)
{
    grid::TextCellPainter few(3);
    QStyleOptionViewItem o = grid->cellOption();
    o.rect = QRect(5, 5, 90, 23);
    o.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    o.features |= QStyleOptionViewItem::HasDisplay;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 6; ++i) {
            o.text = QStringLiteral("%1.00").arg(i * 111);
            bool done = false;
            EXPECT_EQ(painted(o, true, &done, &few), painted(o, false)) << round << " " << i;
            EXPECT_TRUE(done);
        }
}

// What the direct path does not cover it leaves to the style, untouched.
TEST_F(CellPainting, OtherCellsAreLeftToTheStyle)
{
    const auto option = [this](const char *text) {
        QStyleOptionViewItem o = grid->cellOption();
        o.rect = QRect(0, 0, 60, 23);
        o.text = QString::fromUtf8(text);
        o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        o.features |= QStyleOptionViewItem::HasDisplay;
        return o;
    };
    QStyleOptionViewItem elided = option("A text far wider than its cell");
    QStyleOptionViewItem editing = option("C1");
    editing.state |= QStyle::State_Editing;
    QStyleOptionViewItem check = option("C1");
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    QStyleOptionViewItem checkFocus = option("");
    checkFocus.features = QStyleOptionViewItem::HasCheckIndicator;
    checkFocus.state |= QStyle::State_HasFocus;
    QStyleOptionViewItem lines = option("a\nb");
    for (const QStyleOptionViewItem *o : {&elided, &editing, &check, &checkFocus, &lines, &elided, &lines}) {
        bool done = true;
        const QImage image = painted(*o, true, &done);
        EXPECT_FALSE(done) << o->text.toStdString();
        QImage blank(image.size(), image.format());
        blank.fill(Qt::white);
        EXPECT_EQ(image, blank);
    }
}

// A whole grid -- colour rules, marks, the selection, the focus cell, an
// edit button -- shows the same pixels as through the style alone.
TEST_F(CellPainting, AGridLooksAsThroughTheStyle)
{
    db::DataPacket packet = gridtest::numberedPacket(30);
    packet.fields.push_back(dbtest::fieldDef("Paid", db::FieldType::Boolean));
    for (size_t i = 0; i < packet.rows.size(); ++i)
        packet.rows[i].push_back(db::Variant(i % 3 == 1));
    db::ClientDataSet ds;
    ds.SetData(packet);
    db::DataSource source;
    source.setDataSet(&ds);
    std::vector<grid::GridColumn> cols(5);
    const char *names[] = {"Id", "Code", "Amount", "Grp", "Paid"};
    for (int i = 0; i < 5; ++i) {
        cols[size_t(i)].fieldName = QString::fromLatin1(names[i]);
        cols[size_t(i)].width = i == 4 ? 49 : 70;
    }
    cols[1].editButtons.push_back({});
    cols[1].buttonStyle = grid::ButtonStyle::None;
    cols[1].alwaysShowEditButton = true;
    grid->setColumns(cols);
    grid->setDataSource(&source);
    grid->setMultiSelect(true);
    grid->onGetCellParams = [](grid::DataGrid &, int column, db::Field *field, grid::CellParams &p) {
        if (!field)
            return;
        if (column == 2 && field->dataSet().FieldByName(QStringLiteral("Amount")).asFloat() < 0)
            p.fontColor = Qt::red;
        if (column == 0 && field->asInteger() % 4 == 0)
            p.background = QColor(200, 230, 255);
        if (column == 3)
            p.font.setItalic(true);
    };
    window.resize(460, 220);
    grid->setGeometry(0, 0, 440, 200);
    grid->setMarked(5, true);
    grid->setMarked(4, true);
    grid->setCurrentIndex(grid->gridModel()->index(1, 1));
    grid->setFocus();
    const auto shot = [this] {
        grid->viewport()->update();
        QApplication::processEvents();
        return grid->viewport()->grab().toImage();
    };
    const QImage direct = shot();
    // A proxy of the same style paints every cell through the style.
    auto *proxy = new QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")));
    proxy->setParent(grid);
    ASSERT_NE(proxy->name().toLower(), QStringLiteral("fusion"));
    grid->setStyle(proxy);
    const QImage styled = shot();
    ASSERT_EQ(direct.size(), styled.size());
    EXPECT_EQ(direct, styled);
}
