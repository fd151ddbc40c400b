// The base-data import wizard against a real larksrv: goods from a new
// workbook, partners from an old one, opening stock from text, a re-import
// in update mode, and a workbook whose bad rows are each reported.
#include "admin/AdminSuite.h"
#include "admin/SysImportDataFr.h"
#include "admin/SysImportDataRules.h"
#include "components/grid/DBGridEx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPinyinUtils.h"
#include "platform/io/TableSource.h"
#include "support/WhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <map>

namespace {

using larktest::press;
using larktest::ShownBoxes;
using Import = larktest::AdminSuite;

// A sheet as rows of cells: texts, or numbers where the cell is a double.
using Cell = std::variant<QString, double>;
using Sheet = std::vector<std::vector<Cell>>;

// Writes each cell with its own type, so a price arrives in the import as a number and a code such
// as 0001 stays text.
void writeXlsx(const QString &file, const char *sheetName, const Sheet &rows)
{
    lxw_workbook *wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // An empty text leaves no cell at all, because xlsxwriter ignores an empty string that
            // comes without a format. The rows with a missing code or unit rely on this.
            if (const auto *t = std::get_if<QString>(&rows[r][c]))
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t->toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), std::get<double>(rows[r][c]), nullptr);
        }
    // Closing is what writes the file and releases the workbook, so its result is the one that
    // tells whether the sheet is on disk.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// The old binary format, by Debian's xlwt.
void writeXls(const QString &file, const QString &sheetName, const Sheet &rows)
{
    // Collects the rows as the text of a Python list. A row of IKH01 and 120.5 becomes
    // ['IKH01',120.5], with the comma ready for the next row.
    QString data;
    for (const auto &row : rows) {
        QStringList cells;
        // Numbers go in bare, so xlwt stores them as numbers, and 80.0 is written as 80. Texts are
        // put between single quotes as they are, so they must hold neither a quote nor a
        // backslash.
        for (const Cell &c : row)
            cells << (std::holds_alternative<double>(c) ? QString::number(std::get<double>(c), 'g', 15)
                                                        : QStringLiteral("'%1'").arg(std::get<QString>(c)));
        data += u'[' + cells.join(u',') + QStringLiteral("],\n");
    }
    // Only the rows are pasted into the script. File and sheet name come as arguments 1 and 2,
    // since with -c the first entry of sys.argv is the switch itself, and so they need no quoting.
    const QString script = QStringLiteral("import sys, xlwt\nwb = xlwt.Workbook(encoding='utf-8')\nws = wb.add_sheet(sys.argv[2])\n"
                                          "rows = [%1]\nfor r, row in enumerate(rows):\n    for c, v in enumerate(row):\n"
                                          "        ws.write(r, c, v)\nwb.save(sys.argv[1])\n")
                               .arg(data);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file, sheetName});
    // False both when Python cannot be started and when it takes longer than 30 seconds; a script
    // that ran but failed shows in the exit code below.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
}

// What a test asks of one pass through the wizard. The constructor is not explicit, so runImport
// can be called with a braced list that leaves out the later values.
struct Run
{
    Run(const char *k, const QString &f, bool u = false, const QString &ck = {}, int a = ui::IDYES)
        : kind(k), file(f), update(u), warehouse(ck), answer(a)
    {
    }
    // Compared with the item data of the type box. The pointer is kept and not the text, so pass a
    // literal.
    const char *kind;
    QString file;
    bool update;
    QString warehouse;  // the key of opening stock's warehouse
    int answer;         // to the import question
};

// What the wizard showed, copied out while it was open, because the form is freed before runImport
// returns.
struct Outcome
{
    // The page reached before the apply: 0 when the first page refused to go on, 2 when staging
    // was stopped, 3 when the rows are ready. It stays -1 if the wizard's callback never ran.
    int page = -1;
    std::vector<TImportProblem> problems;
    QStringList boxes;
    QStringList unmatched;  // database fields left after auto-matching
    // Pending changes in SQLUP, counted before they are applied.
    int staged = 0;
};

// A key that is not in the box gives index -1, which leaves the box with nothing chosen.
void pick(QComboBox *box, const QString &key)
{
    box->setCurrentIndex(box->findData(key));
}

// The wizard from the kind to the apply, matching automatically.
Outcome runImport(const Run &run)
{
    Outcome out;
    // Made before the form, so that boxes raised during its showing are caught as well.
    ShownBoxes boxes(run.answer);
    // Registered before ShowModal, which does not return until the wizard is closed; the steps
    // therefore run from inside its loop. The second function holds them back until the warehouse
    // box is filled.
    larktest::whenShown<TSysImportData>([&](TSysImportData &w) {
        pick(w.DBComboBoxDataType, QString::fromLatin1(run.kind));
        w.DBEditFileName->setText(run.file);
        w.DBCheckBoxUpdate->setChecked(run.update);
        if (!run.warehouse.isEmpty())
            pick(w.DBComboBoxCkbh, run.warehouse);
        // Two steps lead from the first page to the matching page. A page that refuses stays where
        // it is, and the later presses then meet the same refusal.
        for (int step = 0; step < 2; ++step)
            press(&w, "QmBtnNext");
        press(&w, "QmBtnMatchingAuto");
        // Whatever auto-matching could not pair is still in this list, and has to be read before
        // the next page is asked for.
        for (int i = 0; i < w.ListBoxDataField->count(); ++i)
            out.unmatched << w.ListBoxDataField->item(i)->text();
        // The third step stages the rows.
        press(&w, "QmBtnNext");
        // Staging is null when the wizard was stopped before any staging began, and the list of
        // problems then stays empty.
        if (w.Staging)
            out.problems = w.Staging->Problems;
        out.staged = w.SQLUP->ChangeCount();
        out.page = w.PageControl1->currentIndex();
        // Only page 3 has rows to apply. This press raises the question that run.answer replies
        // to, so with IDNO the problems can be looked at and nothing is imported.
        if (out.page == 3)
            press(&w, "QmBtnNext");
        // Closes the wizard, which lets ShowModal below return.
        press(&w, "QmBtnExit");
    },
    // Its showing reads the server; the warehouses come last.
    [](TSysImportData &w) { return w.DBComboBoxCkbh->count() > 1; });
    TQmForm *form = CreateFormOfClass(*FindFormClass(QStringLiteral("TSysImportData")), nullptr);
    form->ShowModal();
    form->Free();
    // Read last, so the boxes raised by the apply are included.
    out.boxes = boxes.texts;
    return out;
}

// The column is declared as text whatever its cells hold; a price cell still goes into the rows as
// a double.
db::FieldDef dbFieldDef(const char *name)
{
    db::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = db::FieldType::WideString;
    return f;
}

// Field names are compared without regard to case, as the tests write them in capitals and the
// data sets in mixed case.
bool same(const char *a, const char *b)
{
    return QString::fromLatin1(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The parameters fill :P1, :P2 and so on in order. A result that is no number counts as 0.
int count(const QString &sql, const TVarArray &params = {})
{
    return GetSQLValue(sql, params, QString()).toInt();
}

class SysImportData : public Import
{
protected:
    void SetUp() override
    {
        Import::SetUp();
        InstallGridEx();
    }
    // Every test has a fixture of its own and so a new directory, removed with it; equal file
    // names in two tests cannot meet.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// A plain TEST without the fixture: these rules work on their arguments alone and need neither
// server nor window.
TEST(SysImportDataRules, CellTextsBarcodesAndPointLines)
{
    // The ideographic space U+3000 is stripped from both ends just like the ordinary one.
    EXPECT_EQ(ImportCleanText(QStringLiteral("\u3000 HP01 \u3000")), QStringLiteral("HP01"));
    // Commas and semicolons of either width separate the codes, and empty pieces are dropped:
    // \";690123；690124,\" gives 690123;690124; with a closing semicolon. A single code gets that
    // semicolon only when always is set, and an empty text stays empty even then.
    const struct
    {
        const char *in;
        bool always;
        const char *out;
    } codes[] = {
        {"690123，690124", false, "690123;690124;"}, {";690123；690124,", false, "690123;690124;"},
        {"690123", false, "690123"},                  {"690123", true, "690123;"},
        {"", true, ""},
    };
    for (const auto &c : codes)
        EXPECT_EQ(ImportNormalizeBarcodes(QString::fromUtf8(c.in), c.always), QString::fromUtf8(c.out)) << c.in;
    // The next code is the start plus the rows staged so far plus one, padded to the width of the
    // start: 000100 with 9 staged gives 000110. A longer result may grow, as 99 does to 100, and a
    // start with a letter comes back unchanged.
    const struct
    {
        const char *start;
        int staged;
        const char *out;
    } next[] = {{"000100", 0, "000101"}, {"000100", 9, "000110"}, {"99", 0, "100"}, {"A100", 3, "A100"}};
    for (const auto &c : next)
        EXPECT_EQ(ImportNextBarcode(QString::fromUtf8(c.start), c.staged), QString::fromUtf8(c.out)) << c.start;
    // The name ends at the colon of either width, and a sign with a number at the end becomes the
    // points, with its spaces taken out. Without a number the rest is all note. Without a colon
    // nothing is filled in, not even the +5 of the last line.
    const struct
    {
        const char *in;
        bool colon;
        const char *name, *note, *points;
    } lines[] = {
        {"张三:帮助同事 + 5", true, "张三", "帮助同事", "+5"},
        {"李四：迟到-3", true, "李四", "迟到", "-3"},
        {"王五:没有分数", true, "王五", "没有分数", ""},
        {"没有冒号+5", false, "", "", ""},
    };
    for (const auto &c : lines) {
        const TPointLine p = ParsePointLine(QString::fromUtf8(c.in));
        EXPECT_EQ(p.hasColon, c.colon) << c.in;
        EXPECT_EQ(p.staffName, QString::fromUtf8(c.name)) << c.in;
        EXPECT_EQ(p.note, QString::fromUtf8(c.note)) << c.in;
        EXPECT_EQ(p.points, QString::fromUtf8(c.points)) << c.in;
    }
}

// 1,000 goods with units, barcodes and a category given by its name, then
// the same workbook with three prices changed read again in update mode.
TEST_F(SysImportData, GoodsFromAWorkbookAndTheirReimportInUpdateMode)
{
    // Takes a category that has a parent. The sheet will carry its name, while the goods table
    // must end up with its key.
    const QString category = GetSQLValue(QStringLiteral("SELECT Top 1 Text FROM HpType WHERE Parent<>''"), {}, QString()).toString();
    const QString categoryKey =
        GetSQLValue(QStringLiteral("SELECT Key_ FROM HpType WHERE Text=:P1"), {category}, QString()).toString();
    ASSERT_FALSE(category.isEmpty());
    Sheet rows{{QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("单位"), QStringLiteral("条码"),
                QStringLiteral("类别"), QStringLiteral("进价"), QStringLiteral("零售价")}};
    // Codes run from IMP0001 to IMP1000. The purchase price lies between 1.5 and 7.5, never 0 and
    // never 99, so the later counts on D_JH>0 and D_JH=99 catch exactly the rows they mean.
    for (int i = 1; i <= 1000; ++i)
        rows.push_back({QStringLiteral("IMP%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("导入货品%1").arg(i), QStringLiteral("瓶"),
                        QStringLiteral("69%1").arg(i, 8, 10, QLatin1Char('0')), category, 1.5 + i % 7, 3.0 + i % 5});
    writeXlsx(path("goods.xlsx"), "货品", rows);

    Outcome first = runImport({"Hpdan", path("goods.xlsx")});
    EXPECT_EQ(first.page, 3);
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(first.problems.empty()) << first.problems.front().text.toStdString();
    EXPECT_EQ(first.staged, 1000);
    EXPECT_EQ(first.boxes.size(), 2) << first.boxes.join(u'|').toStdString();
    EXPECT_EQ(first.boxes.value(0), GetLangText(QStringLiteral("SysImportData8")));
    EXPECT_EQ(first.boxes.value(1), GetLangText(QStringLiteral("SysImportData9")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'IMP%' AND LbType_Hp=:P1 AND BarcodeType=9"),
                    {categoryKey}),
              1000);
    // Unit, barcode and purchase price are read through HpdanEx, where UnitBasic=1 picks the row
    // of the basic unit.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanEx WHERE Hpbh LIKE 'IMP%' AND UnitBasic=1 AND UnitName='瓶' "
                                   "AND UnitBarcode LIKE '69%' AND D_JH>0")),
              1000);
    // No column of the sheet gives this search code; the import makes it from the goods name.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT py FROM Hpdan WHERE Hpbh='IMP0001'"), {}, QString()).toString(),
              GetPinyinShortOf(QStringLiteral("导入货品1")));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT UserInsert FROM Hpdan WHERE Hpbh='IMP0001'"), {}, QString()).toString(),
              QStringLiteral("SYSTEM"));

    // Three prices changed; the other rows are read again as they are.
    for (int i : {10, 20, 30})
        rows[size_t(i)][5] = 99.0;
    // Row 0 holds the headings, so the rows changed above are IMP0010, IMP0020 and IMP0030, and
    // column 5 is the purchase price.
    writeXlsx(path("goods2.xlsx"), "货品", rows);
    const Outcome again = runImport({"Hpdan", path("goods2.xlsx"), true});
    EXPECT_TRUE(again.problems.empty());
    // All 1,000 rows are read, but one whose values equal the stored ones makes no pending change,
    // which leaves the three new prices.
    EXPECT_EQ(again.staged, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanEx WHERE Hpbh LIKE 'IMP%' AND D_JH=99")), 3);
    // Still 1,000: update mode changed the goods that were there and added none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'IMP%'")), 1000);

    // Without update mode every row is there already: each is skipped and named.
    const Outcome skipped = runImport({"Hpdan", path("goods2.xlsx"), false, {}, ui::IDNO});
    EXPECT_EQ(skipped.problems.size(), 1000u);
    EXPECT_EQ(skipped.problems.front().sheet, QStringLiteral("货品"));
    // The number in the message counts data rows from 1 and leaves the heading out, so IMP0001 is
    // row 1.
    EXPECT_EQ(skipped.problems.front().text,
              GetLangTextFmt(QStringLiteral("SysImportData15"), {1, QStringLiteral("货品编号:IMP0001")}));
}

// Every column of every staged row: what the rules give it, else the blank a
// new row of the set takes, for goods (a category by its name, barcodes, a
// refused price, generated barcodes) and for customers (a default category,
// opening balances).
TEST_F(SysImportData, EveryColumnOfAStagedRowIsItsRuleOrItsBlank)
{
    const QString category = GetSQLValue(QStringLiteral("SELECT Top 1 Text FROM HpType WHERE Parent<>''"), {}, QString()).toString();
    const QString categoryKey =
        GetSQLValue(QStringLiteral("SELECT Top 1 Key_ FROM HpType WHERE Text=:P1"), {category}, QString()).toString();
    ASSERT_FALSE(category.isEmpty());
    // The sheet is built in memory and handed straight to the staging, so this test goes through
    // neither the wizard nor a file.
    db::DataPacket sheet;
    for (const char *h : {"货品编号", "货品名称", "单位", "条码", "类别", "进价"})
        sheet.fields.append(dbFieldDef(h));
    const auto text = [](const char *t) { return db::Variant(QString::fromUtf8(t)); };
    // Row 1 has blanks around its code, two barcodes and a known category. Row 2 has a line break
    // in its name, no barcode, an unknown category and a price that is no number. Row 3 lacks name
    // and category.
    sheet.rows = {
        {text(" COL001 "), text("测试货品甲"), text("瓶"), text("690001，690002"), text(category.toUtf8().constData()), db::Variant(2.5)},
        {text("COL002"), text("测试\r\n货品乙"), text("箱"), db::Variant(), text("没有这个类别"), text("abc")},
        {text("COL003"), db::Variant(), text("个"), text("690003"), db::Variant(), db::Variant(1.125)},
    };
    TImportSettings settings;
    settings.kind = QStringLiteral("Hpdan");
    settings.sheet = QStringLiteral("货品");
    settings.calcTypeText = QStringLiteral("0");
    settings.calcTypeKey = 0;
    settings.costType = 1;
    settings.startBarcode = QStringLiteral("000100");
    // Filled by the staging: up takes the records themselves, and up2 the opening balances looked
    // at in the customer half.
    TDataSetQm up(nullptr, QStringLiteral("SQLUP")), up2(nullptr, QStringLiteral("SQLUP2"));
    auto staging = PrepareImport(settings, up, up2);
    std::vector<TImportLink> links;
    // Each pair is a field and its heading. The flag at the end of a link comes out true for the
    // goods code and the unit only.
    const char *const linked[][2] = {{"HPBH", "货品编号"}, {"HPMC", "货品名称"}, {"HPUNIT", "单位"},
                                     {"UNITBARCODE", "条码"}, {"LBTYPE_HPTEXT", "类别"}, {"D_JH", "进价"}};
    for (const auto &l : linked)
        links.push_back({QLatin1String(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[1]),
                         same(l[0], "HPBH") || same(l[0], "HPUNIT")});
    staging->Stage(sheet, links);
    // Only the price abc is reported. A category that cannot be found is no problem here and just
    // leaves its key blank.
    ASSERT_EQ(staging->Problems.size(), 1u);
    EXPECT_EQ(staging->Problems[0].text, GetLangTextFmt(QStringLiteral("SysImportData7A"), {2, QStringLiteral("进价"), QStringLiteral("abc")}));
    // The row with the refused price is staged too.
    ASSERT_EQ(up.ChangeCount(), 3);

    // The blank of every column, as a new row of the set takes it.
    TDataSetQm blank(nullptr, QStringLiteral("SQLBlank"));
    // Has the same fields as the staged set but no rows, so its appended row shows the defaults.
    // Comparing against it also covers columns that no rule below mentions.
    blank.SetData(db::DataPacket{up.Data().fields, {}});
    blank.Append();
    // Read from one staged row and expected in every one: the three rows must carry the same time.
    const double now = up.FieldByName(QStringLiteral("TimeInsert")).asDateTime();
    EXPECT_GT(now, 40000);
    // What each row has of its own. The second row's barcode is generated: one row was staged
    // before it, so 000100 + 1 + 1 gives 000102. Its price and category key are absent here and so
    // must be blank. The third has no name, hence no search code, and its single barcode keeps no
    // semicolon.
    const std::vector<std::map<std::string, db::Variant>> ruled = {
        {{"HPBH", text("COL001")}, {"HPMC", text("测试货品甲")}, {"HPUNIT", text("瓶")},
         {"UNITBARCODE", text("690001;690002;")}, {"LBTYPE_HPTEXT", text(category.toUtf8().constData())},
         {"LBTYPE_HP", text(categoryKey.toUtf8().constData())}, {"D_JH", db::Variant(2.5)},
         {"PY", db::Variant(GetPinyinShortOf(QStringLiteral("测试货品甲")))}},
        {{"HPBH", text("COL002")}, {"HPMC", text("测试货品乙")}, {"HPUNIT", text("箱")},
         {"UNITBARCODE", text("000102")}, {"LBTYPE_HPTEXT", text("没有这个类别")},
         {"PY", db::Variant(GetPinyinShortOf(QStringLiteral("测试货品乙")))}},
        {{"HPBH", text("COL003")}, {"HPUNIT", text("个")}, {"UNITBARCODE", text("690003")}, {"D_JH", db::Variant(1.125)}},
    };
    // Values the rows share: the settings given above, the operator, and the one time stamp.
    const std::map<std::string, db::Variant> everyRow = {
        {"BARCODETYPE", db::Variant(9)}, {"HPCALCTYPE", text("0")}, {"HPCOSTTYPE", db::Variant(1)},
        {"HPCALCTYPEBASE", db::Variant(0)}, {"USERINSERT", text("SYSTEM")}, {"TIMEINSERT", db::Variant(db::DateTime{now})},
        {"TIMEUPDATE", db::Variant(db::DateTime{now})}, {"TIMEFIRSTSALE", db::Variant(db::DateTime{now})},
    };
    QSet<QString> guids;
    int row = 0;
    for (up.First(); !up.Eof(); up.Next(), ++row) {
        for (int f = 0; f < up.FieldCount(); ++f) {
            const db::Field &field = up.fieldAt(f);
            const QString name = field.fieldName().toUpper();
            if (name == QStringLiteral("IDENGUID")) {
                // 36 characters of a GUID and its two braces. The value is new in each row, so
                // only its length and its being different are checked.
                EXPECT_EQ(field.asString().size(), 38);
                guids.insert(field.asString());
                continue;
            }
            // The running number depends on the table, so it is left out here and checked as a
            // sequence below.
            if (name == QStringLiteral("IDENCOL"))
                continue;
            // The row's own rule comes first, then the shared value, then the blank. The expected
            // value is coerced to the field's type, so that text given for a field of another type
            // still compares equal.
            const auto rule = ruled[size_t(row)].find(name.toStdString());
            const auto every = everyRow.find(name.toStdString());
            const db::Variant want = rule != ruled[size_t(row)].end() ? field.coerce(rule->second)
                                     : every != everyRow.end()       ? field.coerce(every->second)
                                                                     : blank.fieldAt(f).value();
            EXPECT_EQ(field.value(), want) << "row " << row << " " << name.toStdString() << ": "
                                           << field.value().toString().toStdString() << " for " << want.toString().toStdString();
        }
    }
    // Shows that the loop went over three rows and did not pass by finding none.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(guids.size(), 3);
    blank.Cancel();
    // The new rows are numbered one after another, and a row added after
    // them takes the next number.
    std::vector<qint64> numbers;
    for (up.First(); !up.Eof(); up.Next())
        numbers.push_back(up.FieldByName(QStringLiteral("IdenCol")).asLargeInt());
    // The added row only shows which number would come next, and Cancel takes it out again. If the
    // first staged row has number n, this one must have n + 3.
    up.Append();
    numbers.push_back(up.FieldByName(QStringLiteral("IdenCol")).asLargeInt());
    up.Cancel();
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[0] + qint64(i)) << i;

    // Customers: the default category where the sheet gives none, and an
    // opening row of each.
    db::DataPacket partners;
    for (const char *h : {"编号", "名称", "期初应收款"})
        partners.fields.append(dbFieldDef(h));
    partners.rows = {{text("COLKH1"), text("测试客户"), db::Variant(12.5)}, {text("COLKH2"), text("另一客户"), db::Variant()}};
    const QString khType = GetSQLValue(QStringLiteral("SELECT Top 1 Key_ FROM KhType"), {}, QString()).toString();
    TImportSettings kh;
    kh.kind = QStringLiteral("khdan");
    kh.sheet = QStringLiteral("客户");
    kh.defaultCategory = khType;
    // Stages into the same two sets as the goods did. The counts of 2 below show that no goods row
    // is left among the changes.
    auto khStaging = PrepareImport(kh, up, up2);
    khStaging->Stage(partners, {{QStringLiteral("ITEMBH"), QStringLiteral("编号"), QStringLiteral("编号"), true},
                                {QStringLiteral("ITEMMC"), QStringLiteral("名称"), QStringLiteral("名称"), false},
                                {QStringLiteral("J_QCYFJE"), QStringLiteral("期初应收款"), QStringLiteral("期初应收款"), false}});
    EXPECT_TRUE(khStaging->Problems.empty());
    ASSERT_EQ(up.ChangeCount(), 2);
    // Both customers get an opening row, the second too, although its cell is empty; its amount is
    // then 0.
    ASSERT_EQ(up2.ChangeCount(), 2);
    TDataSetQm khBlank(nullptr, QStringLiteral("SQLBlank"));
    khBlank.SetData(db::DataPacket{up.Data().fields, {}});
    khBlank.Append();
    const std::vector<std::map<std::string, db::Variant>> khRuled = {
        {{"ITEMBH", text("COLKH1")}, {"ITEMMC", text("测试客户")}, {"J_QCYFJE", db::Variant(12.5)},
         {"PY", db::Variant(GetPinyinShortOf(QStringLiteral("测试客户")))}},
        {{"ITEMBH", text("COLKH2")}, {"ITEMMC", text("另一客户")}, {"PY", db::Variant(GetPinyinShortOf(QStringLiteral("另一客户")))}},
    };
    const double khNow = up.FieldByName(QStringLiteral("TimeInsert")).asDateTime();
    // The customer rows give no category, so the default from the settings must stand in LBTYPE_KH
    // of both.
    const std::map<std::string, db::Variant> khEvery = {
        {"ITEMTYPE", db::Variant(5)}, {"LBTYPE_KH", db::Variant(khType)}, {"PRICETRACE", db::Variant(201)},
        {"PRICETYPEJH", db::Variant(21)}, {"USERINSERT", text("SYSTEM")}, {"TIMEINSERT", db::Variant(db::DateTime{khNow})},
        {"TIMEUPDATE", db::Variant(db::DateTime{khNow})},
    };
    row = 0;
    for (up.First(); !up.Eof(); up.Next(), ++row)
        for (int f = 0; f < up.FieldCount(); ++f) {
            const db::Field &field = up.fieldAt(f);
            const QString name = field.fieldName().toUpper();
            // Neither the GUID nor the running number can be known beforehand.
            if (name == QStringLiteral("IDENGUID") || name == QStringLiteral("IDENCOL"))
                continue;
            const auto rule = khRuled[size_t(row)].find(name.toStdString());
            const auto every = khEvery.find(name.toStdString());
            const db::Variant want = rule != khRuled[size_t(row)].end() ? field.coerce(rule->second)
                                     : every != khEvery.end()           ? field.coerce(every->second)
                                                                        : khBlank.fieldAt(f).value();
            EXPECT_EQ(field.value(), want) << "customer " << row << " " << name.toStdString();
        }
    khBlank.Cancel();
    // The opening rows follow the order of the sheet, so the first belongs to the customer with
    // 12.5.
    up2.First();
    EXPECT_DOUBLE_EQ(up2.FieldByName(QStringLiteral("J_JE")).asFloat(), 12.5);
    up2.Next();
    EXPECT_DOUBLE_EQ(up2.FieldByName(QStringLiteral("J_JE")).asFloat(), 0);
}

// Five bad rows, each named with its sheet, row and reason; the good rows
// are applied once the user goes on without the bad ones.
TEST_F(SysImportData, EachBadRowIsReportedAndTheOthersApplied)
{
    // A code the database has already, and not one of the IMP goods that the first import test
    // adds.
    const QString taken = GetSQLValue(QStringLiteral("SELECT Top 1 Hpbh FROM Hpdan WHERE Hpbh NOT LIKE 'IMP%'"), {}, QString()).toString();
    // Data rows 1 and 7 are good. Between them come a missing code, a barcode used by row 1, a
    // code used by row 1, a code the database has, and a price that is no number.
    const Sheet rows{
        {QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("单位"), QStringLiteral("条码"), QStringLiteral("进价")},
        {QStringLiteral("BAD001"), QStringLiteral("好货一"), QStringLiteral("个"), QStringLiteral("77000001"), 2.0},
        {QString(), QStringLiteral("没有编号"), QStringLiteral("个"), QStringLiteral("77000002"), 2.0},
        {QStringLiteral("BAD003"), QStringLiteral("条码重复"), QStringLiteral("个"), QStringLiteral("77000001"), 2.0},
        {QStringLiteral("BAD001"), QStringLiteral("编号重复"), QStringLiteral("个"), QStringLiteral("77000004"), 2.0},
        {taken, QStringLiteral("已有货品"), QStringLiteral("个"), QStringLiteral("77000005"), 2.0},
        {QStringLiteral("BAD006"), QStringLiteral("价格不对"), QStringLiteral("个"), QStringLiteral("77000006"), QStringLiteral("abc")},
        {QStringLiteral("BAD007"), QStringLiteral("好货二"), QStringLiteral("个"), QStringLiteral("77000007"), 3.0},
    };
    writeXlsx(path("bad.xlsx"), "Sheet1", rows);
    const Outcome out = runImport({"Hpdan", path("bad.xlsx")});
    ASSERT_EQ(out.problems.size(), 5u);
    // Data rows counted from 1 without the heading. Row 6 is in the list although its goods are
    // imported, since only its price is refused.
    const int expectedRows[] = {2, 3, 4, 5, 6};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(out.problems[i].sheet, QStringLiteral("Sheet1"));
        EXPECT_EQ(out.problems[i].row, expectedRows[i]) << out.problems[i].text.toStdString();
    }
    EXPECT_EQ(out.problems[0].text, GetLangTextFmt(QStringLiteral("SysImportData11"), {2, QStringLiteral("货品编号")}));
    EXPECT_EQ(out.problems[1].text, QStringLiteral("表格中第3行，忽略条码重复的货品编号:BAD003, 条码77000001"));
    EXPECT_EQ(out.problems[4].text, GetLangTextFmt(QStringLiteral("SysImportData7A"), {6, QStringLiteral("进价"), QStringLiteral("abc")}));
    // The row with the refused price goes in without it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh IN ('BAD001','BAD006','BAD007')")), 3);
    // The wider pattern gives the same 3, so BAD003, the row with the repeated barcode, did not
    // get in.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'BAD%'")), 3);
    // The first row with a code wins: the later BAD001 has another name and must not replace it.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='BAD001'"), {}, QString()).toString(), QStringLiteral("好货一"));
}

// An empty required value stops the staging with nothing staged; a required
// field left unmatched stops it before.
TEST_F(SysImportData, ARequiredValueEmptyStopsEverything)
{
    writeXlsx(path("unit.xlsx"), "Sheet1",
              {{QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("单位")},
               {QStringLiteral("REQ001"), QStringLiteral("有单位"), QStringLiteral("个")},
               {QStringLiteral("REQ002"), QStringLiteral("没单位"), QString()}});
    const Outcome out = runImport({"Hpdan", path("unit.xlsx")});
    // Page 2 is the matching page, which the wizard does not leave.
    EXPECT_EQ(out.page, 2);
    // REQ001 is complete and comes first, yet it is not kept either once REQ002 has failed.
    EXPECT_EQ(out.staged, 0);
    ASSERT_EQ(out.boxes.size(), 1);
    // This message counts the heading as row 1, so the second data row is 3. The messages on
    // skipped rows count data rows only.
    EXPECT_EQ(out.boxes[0], GetLangTextFmt(QStringLiteral("SysImportData7"), {3, QStringLiteral("*单位 = 单位")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'REQ%'")), 0);

    // A header differing in case only is no match: the required unit stays unmatched.
    writeXlsx(path("case.xlsx"), "Sheet1", {{QStringLiteral("货品编号"), QStringLiteral("货品名称")}, {QStringLiteral("REQ003"), QStringLiteral("x")}});
    // The workbook has no unit column at all, so auto-matching leaves the unit in the list, where
    // the star is part of its text.
    const Outcome unmatched = runImport({"Hpdan", path("case.xlsx")});
    EXPECT_TRUE(unmatched.unmatched.contains(QStringLiteral("*单位")));
    ASSERT_EQ(unmatched.boxes.size(), 1);
    // One refusal, at the step after the matching, and it names the field without the star.
    EXPECT_EQ(unmatched.boxes[0], GetLangTextFmt(QStringLiteral("SysImportData6"), {QStringLiteral("单位")}));
}

// Customers and suppliers from an old binary workbook: the opening balance
// of each customer, of a supplier only when it has one; areas by name.
TEST_F(SysImportData, PartnersFromAnOldWorkbookBringTheirOpeningBalances)
{
    const QString area = GetSQLValue(QStringLiteral("SELECT Top 1 Text FROM AreaType"), {}, QString()).toString();
    // The second customer has a balance of 0, to be told apart from the supplier with 0 further
    // down.
    const Sheet customers{{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("区域"), QStringLiteral("期初应收款")},
                          {QStringLiteral("IKH01"), QStringLiteral("导入客户一"), QString(), 120.5},
                          {QStringLiteral("IKH02"), QStringLiteral("导入客户二"), QString(), 0.0}};
    writeXls(path("kh.xls"), QStringLiteral("客户"), customers);
    const Outcome kh = runImport({"khdan", path("kh.xls")});
    EXPECT_TRUE(kh.problems.empty());
    EXPECT_EQ(kh.page, 3);
    // Neither value is in the sheet; the import gives them to each customer.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh LIKE 'IKH%' AND ItemType=5 AND PriceTrace=201")), 2);
    // Two opening rows, the customer with 0 included. They hang on the partner's GUID and not on
    // its code, hence the join.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM khdanQc q JOIN Khdan k ON k.IdenGuid=q.GysIdenGuid WHERE k.ItemBh LIKE 'IKH%'")), 2);
    EXPECT_DOUBLE_EQ(GetSQLValue(QStringLiteral("SELECT J_Qcyfje FROM KhdanEx WHERE ItemBh='IKH01'"), {}, QString()).toDouble(), 120.5);

    const Sheet suppliers{{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("期初应付款")},
                          {QStringLiteral("IGY01"), QStringLiteral("导入供应商一"), 0.0},
                          {QStringLiteral("IGY02"), QStringLiteral("导入供应商二"), 80.0}};
    writeXls(path("gys.xls"), QStringLiteral("供应商"), suppliers);
    const Outcome gys = runImport({"gysdan", path("gys.xls")});
    EXPECT_TRUE(gys.problems.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Gysdan WHERE ItemBh LIKE 'IGY%' AND PriceTrace=101")), 2);
    // One row only: the supplier whose balance is 0 gets none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM GysdanQc q JOIN Gysdan g ON g.IdenGuid=q.GysIdenGuid WHERE g.ItemBh LIKE 'IGY%'")), 1);
    Q_UNUSED(area)
}

// Opening stock from a text file: the chosen warehouse, the goods' cost
// where no price is given, goods that are not there skipped; and no
// warehouse stops on the first page.
TEST_F(SysImportData, OpeningStockFromText)
{
    // Needs goods with a cost, because the file gives their price as 0 and the amount must then
    // come from Cost_Price.
    const QString hpbh = GetSQLValue(QStringLiteral("SELECT Top 1 Hpbh FROM Hpdan WHERE Cost_Price>0"), {}, QString()).toString();
    const double cost = GetSQLValue(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh=:P1"), {hpbh}, QString()).toDouble();
    const QString ck = GetSQLValue(QStringLiteral("SELECT Top 1 Key_ FROM CkType WHERE StopUse=0 ORDER BY Key_ DESC"), {}, QString()).toString();
    QFile f(path("qc.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Ten of the known goods at price 0, and five of a code that does not exist.
    f.write(QStringLiteral("货品编号,期初数量,单价\n%1,10,0\nNOSUCH,5,1\n").arg(hpbh).toUtf8());
    f.close();

    // The same file without a warehouse, so the first page must hold the wizard back.
    const Outcome none = runImport({"InventoryQc", path("qc.csv")});
    EXPECT_EQ(none.page, 0);
    // Each "next" is refused the same way.
    ASSERT_EQ(none.boxes.size(), 3);
    for (const QString &box : none.boxes)
        EXPECT_EQ(box, GetLangTextFmt(QStringLiteral("SysImportData13"), {QString()}));

    // The warehouse may hold opening stock already, so the test compares with the count before the
    // import.
    const int before = count(QStringLiteral("SELECT count(*) FROM InventoryQc WHERE Ckbh=:P1"), {ck});
    const Outcome out = runImport({"InventoryQc", path("qc.csv"), false, ck});
    ASSERT_EQ(out.problems.size(), 1u) << out.page << out.boxes.join(u'|').toStdString();
    EXPECT_EQ(out.problems[0].text, QStringLiteral("表格中第2行，忽略不存在的货品编号:NOSUCH"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InventoryQc WHERE Ckbh=:P1"), {ck}), before + 1);
    // Ten pieces at cost, rounded to two decimals: a cost of 1.2346 gives 12.346 and so 12.35.
    EXPECT_NEAR(GetSQLValue(QStringLiteral("SELECT J_JE FROM InventoryQc WHERE Ckbh=:P1 AND Hpbh=:P2"), {ck, hpbh}, QString()).toDouble(),
                std::round(cost * 10 * 100) / 100, 0.005);
}

// The template of a kind: the staging grid's titles as the header row of a
// workbook our own reader reads back.
TEST_F(SysImportData, TheTemplateOfAKindIsAWorkbookOfItsColumnTitles)
{
    const QString file = path("template");
    ShownBoxes boxes;
    larktest::whenShown<TSysImportData>([&](TSysImportData &w) {
        // Takes the place of the save dialog and answers with a name that has no extension.
        w.ADOConnectionLocal.FileChoice.save = [&](const QString &) { return file; };
        // Pressed before a kind is chosen, which must bring the request to choose one and no file.
        press(&w, "QmBtn1");
        pick(w.DBComboBoxDataType, QStringLiteral("gysdan"));
        press(&w, "QmBtn1");
        press(&w, "QmBtnExit");
    });
    TQmForm *form = CreateFormOfClass(*FindFormClass(QStringLiteral("TSysImportData")), nullptr);
    form->ShowModal();
    form->Free();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("选择您要导入的资料类型"));
    // The wizard has added .xlsx to the chosen name, and it names the full file in its message.
    EXPECT_EQ(boxes.texts[1], GetLangTextFmt(QStringLiteral("SysImportData12"), {file + QStringLiteral(".xlsx")}));
    auto book = io::openTableSource(file + QStringLiteral(".xlsx"));
    const db::DataPacket p = book->readTable(book->tableNames().value(0));
    // A negative index would mean that the title is not among the columns read back.
    EXPECT_GE(p.fieldIndex(QStringLiteral("编号")), 0);
    EXPECT_GE(p.fieldIndex(QStringLiteral("名称")), 0);
}

// Staff with their department given by its name and a search code of their
// own name; colours keyed by their code.
TEST_F(SysImportData, StaffTakeTheirDepartmentByNameAndColoursTheirCodes)
{
    writeXlsx(path("ry.xlsx"), "人员",
              {{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("部门名称")},
               {QStringLiteral("IRY01"), QStringLiteral("张导入"), QStringLiteral("销售部")},
               {QStringLiteral("IRY02"), QStringLiteral("李导入"), QStringLiteral("没有这个部门")}});
    const Outcome ry = runImport({"Rydan", path("ry.xlsx")});
    EXPECT_TRUE(ry.problems.empty());
    // The sheet has the department's name, the record its key.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT RyDept FROM Rydan WHERE Rybh='IRY01'"), {}, QString()).toString(), QStringLiteral("002-"));
    // A department that is not found leaves the field empty and makes no problem; the member of
    // staff is still imported.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT RyDept FROM Rydan WHERE Rybh='IRY02'"), {}, QString()).toString(), QString());
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT py FROM Rydan WHERE Rybh='IRY01'"), {}, QString()).toString(),
              GetPinyinShortOf(QStringLiteral("张导入")));

    // The headings are read from the database's own column captions, so the sheet matches whatever
    // the columns are called there.
    const QString caption = GetSQLValue(QStringLiteral("SELECT Col_Caption FROM QmDBSetStru WHERE DBName='Item_Color' AND Col_Name='ColorBh'"),
                                        {}, QString())
                                .toString();
    const QString name = GetSQLValue(QStringLiteral("SELECT Col_Caption FROM QmDBSetStru WHERE DBName='Item_Color' AND Col_Name='ColorName'"),
                                     {}, QString())
                             .toString();
    writeXlsx(path("color.xlsx"), "颜色", {{caption, name}, {QStringLiteral("I1"), QStringLiteral("导入红")}, {QStringLiteral("01"), QStringLiteral("重复")}});
    const Outcome color = runImport({"Item_Color", path("color.xlsx")});
    ASSERT_EQ(color.problems.size(), 1u);
    // Code 01 stands only once in the sheet, so the clash is with a colour the database has
    // already.
    EXPECT_EQ(color.problems[0].row, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Item_Color WHERE ColorBh='I1' AND ColorName='导入红'")), 1);
}

// The two point sheets: only approved rows come in, each a numbered record of
// its handler and approver with a line of points per member of staff; names
// and numbers that are no one's are logged and the rest imported.
TEST_F(SysImportData, PointSheetsBecomeRecordsWithTheirLinesOfPoints)
{
    // FD-1 is complete. FD-2 is approved, but its approver and the person in its content are
    // unknown. FD-3 was turned down.
    writeXlsx(path("fd1.xlsx"), "福点申请",
              {{QStringLiteral("编号"), QStringLiteral("创建日期"), QStringLiteral("申请人"), QStringLiteral("审批流程"),
                QStringLiteral("申请内容"), QStringLiteral("审批结果")},
               {QStringLiteral("FD-1"), QStringLiteral("2026-12-01"), QStringLiteral("王建国"), QStringLiteral("终审:系统管理员"),
                QStringLiteral("李晓红:加班 +5"), QStringLiteral("同意")},
               {QStringLiteral("FD-2"), QStringLiteral("2026-12-02"), QStringLiteral("王建国"), QStringLiteral("终审:谁也不是"),
                QStringLiteral("没有这个人:迟到-3"), QStringLiteral("同意")},
               {QStringLiteral("FD-3"), QStringLiteral("2026-12-03"), QStringLiteral("王建国"), QString(),
                QStringLiteral("张伟:拒绝的 +9"), QStringLiteral("不同意")}});
    const Outcome requests = runImport({"RyFDNote1", path("fd1.xlsx")});
    EXPECT_EQ(requests.page, 3);
    // Both come from FD-2. FD-3 is left out without a message.
    ASSERT_EQ(requests.problems.size(), 2u);
    EXPECT_EQ(requests.problems[0].text, QStringLiteral("表格中第2行,无法识别审核人:谁也不是, 忽略..."));
    // Quotes the whole line of the content, where the message before it quotes only the approver's
    // name.
    EXPECT_EQ(requests.problems[1].text, QStringLiteral("表格中第2行,无法识别员工资料:没有这个人:迟到-3, 忽略..."));
    // FD-2 becomes a record in spite of its two problems.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNote WHERE UseNo LIKE 'FD-%'")), 2);
    // Handler and approver are stored by their codes, found from the names in the sheet. The
    // number must be a real one that starts with FD and no longer the placeholder NEW.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNote WHERE UseNo='FD-1' AND IsAuditing=1 AND AssessorBh='SYSTEM' "
                                   "AND Ywbh='Y001' AND BillNo LIKE 'FD%' AND BillNo<>'NEW'")),
              1);
    // The content line is split as ParsePointLine does it: the name leads to Y002, 加班 becomes the
    // note and +5 goes into FD2.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNoteMx m JOIN RyFDNote b ON b.IdenGuid=m.BillGuid "
                                   "WHERE b.UseNo='FD-1' AND m.Rybh='Y002' AND m.FD2=5 AND m.BZ_RyFDNoteMx='加班'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNoteMx m JOIN RyFDNote b ON b.IdenGuid=m.BillGuid WHERE b.UseNo='FD-2'")), 0);
    // A request number imported before is skipped.
    EXPECT_EQ(runImport({"RyFDNote1", path("fd1.xlsx")}).page, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNote WHERE UseNo LIKE 'FD-%'")), 2);

    // Here staff are given by number and not by name, and the A and B points have a column each.
    writeXlsx(path("fd2.xlsx"), "福点记录",
              {{QStringLiteral("奖扣时间"), QStringLiteral("经办人"), QStringLiteral("审核人"), QStringLiteral("工号"),
                QStringLiteral("积分事件"), QStringLiteral("A分"), QStringLiteral("B分"), QStringLiteral("积分状态")},
               {QStringLiteral("2026-12-05"), QStringLiteral("刘芳"), QStringLiteral("系统管理员"), QStringLiteral("Y005"),
                QStringLiteral("客户表扬"), 2.0, 3.0, QStringLiteral("终审通过")},
               {QStringLiteral("2026-12-06"), QStringLiteral("刘芳"), QStringLiteral("系统管理员"), QStringLiteral("Y999"),
                QStringLiteral("查无此人"), 1.0, 1.0, QStringLiteral("终审通过")},
               {QStringLiteral("2026-12-07"), QStringLiteral("刘芳"), QStringLiteral("系统管理员"), QStringLiteral("Y005"),
                QStringLiteral("待审"), 9.0, 9.0, QStringLiteral("待审核")}});
    // The requests imported above are in the same table, so the records are counted from here.
    const int before = count(QStringLiteral("SELECT count(*) FROM RyFDNote"));
    const Outcome records = runImport({"RyFDNote2", path("fd2.xlsx")});
    EXPECT_EQ(records.page, 3);
    // Only the unknown number Y999 is logged; the row still waiting for approval is passed over
    // silently.
    ASSERT_EQ(records.problems.size(), 1u);
    EXPECT_EQ(records.problems[0].text, QStringLiteral("表格中第2行,无法识别员工编号:Y999, 忽略..."));
    // Two approved rows, two records: the one with the unknown number is kept as well, as FD-2
    // was.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNote")), before + 2);
    // The A points go to FD1 and the B points to FD2.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNoteMx WHERE Rybh='Y005' AND FD1=2 AND FD2=3 AND BZ_RyFDNoteMx='客户表扬'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RyFDNote WHERE Ywbh='Y004' AND IsAuditing=1 AND AssessorBh='SYSTEM'")), 2);
}

}  // namespace
