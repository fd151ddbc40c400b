// The barcode entry bar of the purchase receipt on a real larksrv with the
// demo firm: what is typed or scanned, with the bill as it stands, gives the
// lines, the message and the sounds.

#include "support/TestPaths.h"
#include "BillWindowSupport.h"

#include "core/QmPubUtilsNum.h"
#include "platform/ui/Exceptions.h"

#include "components/pickers/SelectFormFr.h"
#include "components/TestApp.h"
#include "platform/io/IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <optional>

using namespace billtest;

namespace {

// The receipt with the sounds kept instead of played and the goods choice
// answered by the test: a unit name, '' the first row, "-" cancel.
class TScanBill : public TBillStockPlain
{
public:
    using TBillStockPlain::TBillStockPlain;
    // Collects over the form's whole life and is not cleared between entries, so a test compares
    // the sounds of all its scans in order.
    QStringList sounds;
    QString choose;
    int choices = 0;
    // The price every article gets (0: the bill's own pricing).
    double price = 0;

    void QmBillPlaySound(const QString &fileName) override { sounds << fileName; }
    void BillEventBillGetPrice(QObject *Sender) override
    {
        // The bill's own pricing runs first and the test's price then replaces its result; in the
        // other order the fixed price could be overwritten.
        TBillStockPlain::BillEventBillGetPrice(Sender);
        if (price != 0)
            SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(price);
    }
    // The answer is given through the cursor of CurrentGoods, which holds the candidate rows: true
    // means the row it stands on is the choice. A unit name that is not among the candidates makes
    // Locate fail and so counts as a cancel.
    bool QmBillChooseGoods() override
    {
        ++choices;
        TDataSetQm &hp = *Engine().CurrentGoods;
        if (choose == QStringLiteral("-"))
            return false;
        // An empty answer needs the cursor on the first row, wherever the bar's own search left
        // it.
        hp.First();
        return choose.isEmpty() || hp.Locate(QStringLiteral("UnitName"), db::Variant(choose));
    }
};

// The options the bar reads, each case starting from none.
struct BarOptions
{
    // 0 leaves the text uncut, as the plain 13-character barcodes show; 13 cuts 6923456000018XYZ
    // back to 6923456000018.
    int maxLen = 0;
    const char *cleaChar = "";
    const char *cleaLeft = "";
    bool cleaBlank = false;
    // The number of characters dropped from the end: 4 takes SN01 off 6923456000018SN01.
    int serialLen = 0;
    bool scale = false;
    // Tells how the five digits before a label's last character are read. With 0 they are a
    // weight, 01250 giving 1.25; with 1 they are an amount, 00480 giving 4.80, which is divided by
    // the price.
    int scaleType = 0;
    // 0 adds a repeat scan to the current line, 1 to any line with the same article and unit, 2 to
    // none.
    int merge = 0;
    bool qtyByGgxh = false;
};

// Writes all the options, those at their defaults too, so apply({}) is also the reset. It can be
// called with the form already open: the bar works with the settings as they stand at the entry.
void apply(const BarOptions &o)
{
    larktest::ChangeSettings([&o](TQmAppSettings &a) {
        a.PiDeBarCodeMaxLen = o.maxLen;
        a.PiDeBarCodeCleaChar = QString::fromUtf8(o.cleaChar);
        a.PiDeBarCodeCleaLeft = QString::fromUtf8(o.cleaLeft);
        a.PiDeBarCodeCleaBlank = o.cleaBlank;
        a.PiUseSerialLen = o.serialLen;
        a.PiScaleUse = o.scale;
        // These two stay fixed, since PiScaleUse alone switches labels on. A label such as
        // 28HP001012507 is made of 28, the article HP001, the digits 01250 and a last character
        // that is not part of the figure.
        a.PiScaleLeft2 = QStringLiteral("28");
        a.PiScaleBarLen = 5;
        a.PiScaleBarType = o.scaleType;
        a.PiDeBarcodeMergeHpbh = o.merge;
        a.PiDeBarcodeQtyByGgxh = o.qtyByGgxh;
        // Coupons are switched off by every call, so a coupon test must switch them on after its
        // last apply.
        a.PiDeBarcodeCoupon = false;
    });
}

constexpr const char *kWater = "6923456000018";      // HP001 瓶
constexpr const char *kWaterCase = "6923456000025";  // HP001 箱 (24)
constexpr const char *kTea = "6923456000032";        // HP002 瓶

// Opens a new receipt with the fast barcode bar for each test and puts the settings back
// afterwards. The inherited form and scan point to the same window: form serves the shared
// helpers, scan reaches the recorded sounds, the fixed price and the prepared choice.
class ScanBar : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        // Cleared here as well as in TearDown, so that a test does not depend on what ran before
        // it.
        apply({});
        larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseFastBarcode = true; });
        // A batch of one article only (the demo batches are shared by several).
        ExecSQL(QStringLiteral("DELETE FROM Inventory WHERE Scpc='T-ONLY-1'"));
        // Deleting first keeps this to one row however often SetUp runs. With a single article
        // behind the batch, /T-ONLY-1 can name HP081; a batch shared by several articles is
        // refused.
        ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh, Hpbh, Scpc, S_KCSL) VALUES ('CK01', 'HP081', 'T-ONLY-1', 5)"));
        scan = new TScanBill;
        // The fast barcode setting is already on when the window is created and shown.
        form = CreateForm(scan);
        form->show();
    }
    // The settings outlive the window, so they are reset here for tests that use other fixtures.
    // The base part goes last, mirroring SetUp.
    void TearDown() override
    {
        apply({});
        larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseFastBarcode = false; });
        BillWindow::TearDown();
    }

    // The lines in entry order: code, unit, quantity, base quantity, batch.
    QStringList lines() const
    {
        QStringList out;
        TDataSetQm &D = *form->SqlDetail;
        // Reading the lines moves the cursor, and the current line decides where the next scan or
        // a "/" quantity goes. The place is kept so that a test can look at the lines between two
        // entries.
        const db::Bookmark here = D.GetBookmark();
        for (D.First(); !D.Eof(); D.Next()) {
            // One arg call with four values fills the places in a single pass, so a percent sign
            // inside a value is not taken for another place. FloatToStr writes whole quantities
            // without decimals: 1 and 24, but 1.25.
            QString line = QStringLiteral("%1 %2 %3 %4")
                               .arg(D.FieldByName(QStringLiteral("Hpbh")).asString(), D.FieldByName(QStringLiteral("HpUnitName")).asString(),
                                    FloatToStr(D.FieldByName(QStringLiteral("S_SLUnit")).asFloat()),
                                    FloatToStr(D.FieldByName(QStringLiteral("S_SL")).asFloat()));
            // The batch is added only where there is one, so lines without a batch compare as four
            // plain words.
            if (const QString batch = D.FieldByName(QStringLiteral("Scpc")).asString(); !batch.isEmpty())
                line += QStringLiteral(" [") + batch + u']';
            out << line;
        }
        // A bill without lines has no row to go back to.
        if (D.BookmarkValid(here))
            D.GotoBookmark(here);
        return out;
    }

    TScanBill *scan = nullptr;
};

// The cases fill this by position, so the order of the fields matters: a case that sets choose
// must also give error and sounds, with std::nullopt for sounds it does not check.
struct ScanCase
{
    const char *name;
    BarOptions options;
    // Entered one after another on the same bill, so later entries meet the lines and the current
    // line left by earlier ones.
    std::vector<const char *> typed;
    QStringList lines;
    // The message of the last entry ('' none).
    const char *error = "";
    // Without a value the sounds are not checked; an empty list demands that nothing was played,
    // as for an entry of blanks.
    std::optional<QStringList> sounds = std::nullopt;
    // The goods choice's answer where several units match.
    const char *choose = "";
};

// ScanBar stays a plain fixture for the TEST_F cases, and the parameter is mixed in here.
class EditBarCases : public ScanBar, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(EditBarCases, GivesTheLinesMessageAndSounds)
{
    BoxAnswers boxes(ui::IDYES);
    const ScanCase &c = GetParam();
    apply(c.options);
    scan->choose = QString::fromUtf8(c.choose);
    // Overwritten by each entry, so a message from an earlier entry does not show up in the
    // comparison; the lines and sounds cover the whole sequence.
    QString error;
    for (const char *text : c.typed)
        error = enter(QString::fromUtf8(text));
    EXPECT_EQ(error, QString::fromUtf8(c.error));
    EXPECT_EQ(lines(), c.lines);
    if (c.sounds)
        EXPECT_EQ(scan->sounds, *c.sounds);
    EXPECT_TRUE(form->EditBar->text().isEmpty()) << "every entry leaves the bar empty";
}

// Every signal the entry bar and the barcode check play comes with the program.
TEST(EntrySounds, ComeWithTheProgram)
{
    for (const char *name : {"EventOk.wav", "EventHint01.wav", "EventHint10.wav", "EventHint11.wav", "EventError.wav", "EventQtyOver.wav"}) {
        QFile f((larktest::binaryDir() + QStringLiteral("/app/Resource/")) + QLatin1String(name));
        // A missing file ends the test, while a file with bad content is reported and the loop
        // goes on.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray wav = f.readAll();
        // A WAVE file starts with RIFF, then four bytes of size, then "WAVEfmt " from byte 8. The
        // size limit rules out a file that is little more than its header.
        EXPECT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt " && wav.size() > 1000) << name;
    }
}

// The signals named by the cases below. A repeat of the same article sounds ok again, a different
// article sounds changed.
const QString ok = QStringLiteral("EventOk.wav");
const QString changed = QStringLiteral("EventHint01.wav");
const QString notFound = QStringLiteral("EventHint10.wav");

INSTANTIATE_TEST_SUITE_P(
    Scans, EditBarCases,
    ::testing::Values(
        ScanCase{"unit barcode adds a line of one", {}, {kWater}, {"HP001 瓶 1 1"}, "", QStringList{ok}},
        ScanCase{"pack barcode takes the pack unit", {}, {kWaterCase}, {"HP001 箱 1 24"}},
        ScanCase{"repeat scan adds to the current line", {}, {kWater, kWater}, {"HP001 瓶 2 2"}, "", QStringList{ok, ok}},
        ScanCase{"another article sounds the change", {}, {kWater, kTea}, {"HP001 瓶 1 1", "HP002 瓶 1 1"}, "",
                 QStringList{ok, changed}},
        ScanCase{"merge 0 adds to the current line only", {}, {kWater, kTea, kWater},
                 {"HP001 瓶 1 1", "HP002 瓶 1 1", "HP001 瓶 1 1"}},
        ScanCase{"merge 1 adds to any line of the article and unit", {.merge = 1}, {kWater, kTea, kWaterCase, kWater},
                 {"HP001 瓶 2 2", "HP002 瓶 1 1", "HP001 箱 1 24"}},
        ScanCase{"merge 2 always makes a new line", {.merge = 2}, {kWater, kWater}, {"HP001 瓶 1 1", "HP001 瓶 1 1"}},
        ScanCase{"a default quantity starts a new line and the next scan adds one", {}, {kWater, "//3", kWater, kWater},
                 {"HP001 瓶 1 1", "HP001 瓶 4 4"}},
        ScanCase{"a default quantity that is no number changes nothing", {}, {"//x", kWater}, {"HP001 瓶 1 1"}},
        ScanCase{"/5 sets the current quantity", {}, {kWater, kTea, "/5"}, {"HP001 瓶 1 1", "HP002 瓶 5 5"}},
        ScanCase{"/ with a letter is no number", {}, {kWater, "/x"}, {"HP001 瓶 1 1"}, "请输入数字！"},
        ScanCase{"/* sets the base quantity", {}, {kWaterCase, "/*48"}, {"HP001 箱 2 48"}},
        ScanCase{"1 does nothing", {}, {kWater, "1"}, {"HP001 瓶 1 1"}},
        ScanCase{"- deletes the current line", {}, {kWater, kTea, "-"}, {"HP001 瓶 1 1"}},
        ScanCase{"-- deletes every line", {}, {kWater, kTea, "--"}, {}},
        ScanCase{"51 on an article that is no package is consumed", {}, {kWater, "51"}, {"HP001 瓶 1 1"}},
        ScanCase{"20 changes the unit of the current line", {}, {kWater, "20"}, {"HP001 箱 1 24"}, "", std::nullopt, "箱"},
        ScanCase{"an unknown code sounds and changes nothing", {}, {"9999999999999"}, {}, "没有找到此条码的货品！",
                 QStringList{notFound}},
        ScanCase{"blanks only change nothing", {}, {"   \t"}, {}, "", QStringList{}},
        ScanCase{"several units of a code ask which", {}, {"HP001"}, {"HP001 箱 1 24"}, "", std::nullopt, "箱"},
        ScanCase{"cancelling the choice leaves the bill", {}, {kWater, "HP001"}, {"HP001 瓶 1 1"}, "abort", std::nullopt, "-"},
        ScanCase{"a scale label gives the article and its weight", {.scale = true}, {kWater, "28HP001012507"},
                 {"HP001 瓶 1 1", "HP001 瓶 1.25 1.25"}},
        ScanCase{"twelve characters are no scale label", {.scale = true}, {"28HP00101250"}, {}, "没有找到此条码的货品！"},
        ScanCase{"the serial suffix is dropped on a bill without serials", {.serialLen = 4}, {"6923456000018SN01"},
                 {"HP001 瓶 1 1"}},
        ScanCase{"the scanner's prefix, characters and blanks are cleaned",
                 {.cleaChar = "-", .cleaLeft = "]e0", .cleaBlank = true}, {"]E06923-4560 00018"}, {"HP001 瓶 1 1"}},
        ScanCase{"the text is cut to its longest", {.maxLen = 13}, {"6923456000018XYZ"}, {"HP001 瓶 1 1"}},
        ScanCase{"a batch on an empty bill gives its article", {}, {"/T-ONLY-1"}, {"HP081 罐 1 1 [T-ONLY-1]"}, "",
                 std::nullopt, "罐"},
        ScanCase{"a batch that several articles share is refused", {}, {"/B20260601"}, {}, "没有找到库存的批次:B20260601"},
        ScanCase{"a batch without stock is refused", {}, {"/NOPE"}, {}, "没有找到库存的批次:NOPE"},
        ScanCase{"a / on a bill with lines is a quantity", {}, {kWater, "/B20260601"}, {"HP001 瓶 1 1"}, "请输入数字！"}),
    [](const ::testing::TestParamInfo<ScanCase> &info) { return caseName(info.param.name); });

// Goes through real key events, unlike the cases that use enter, and so covers the bar's key
// filtering and its handling of errors.
TEST_F(ScanBar, SitsInTheToolPanelAndTakesKeysAndEnter)
{
    BoxAnswers boxes(ui::IDYES);
    EXPECT_TRUE(form->EditBar->isVisible());
    EXPECT_EQ(form->EditBar->parentWidget(), form->QmPanel11);
    EXPECT_FALSE(form->QmBtnAddNew->isVisible());
    form->EditBar->setFocus();
    QTest::keyClicks(form->EditBar, QStringLiteral("6923 456000018"));
    EXPECT_EQ(form->EditBar->text(), QString::fromLatin1(kWater)) << "a blank is swallowed";
    QTest::keyClick(form->EditBar, Qt::Key_Tab);
    EXPECT_EQ(form->EditBar->text(), QString::fromLatin1(kWater)) << "Tab is swallowed";
    QTest::keyClick(form->EditBar, Qt::Key_Return);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 瓶 1 1")});
    EXPECT_TRUE(form->EditBar->text().isEmpty());
    // An error from the keyboard is shown, not thrown through the event loop.
    QTest::keyClicks(form->EditBar, QStringLiteral("/x"));
    QTest::keyClick(form->EditBar, Qt::Key_Return);
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("请输入数字！"))) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 瓶 1 1")});
}

TEST_F(ScanBar, QuantityFromThePackSizesOfTheGoods)
{
    BarOptions o;
    o.qtyByGgxh = true;
    apply(o);
    ASSERT_EQ(enter(QString::fromLatin1(kWater)), QString());
    // The expected quantity is worked out from the goods' own text, so the test follows the demo
    // data instead of a fixed number.
    const QString ggxh = form->Engine().CurrentGoods->GetFieldValue(QStringLiteral("Ggxh")).toString();
    const double packs = LastPackFactor(ggxh);
    // With a factor of 1 the quantity would equal that of an ordinary scan and the check below
    // would prove nothing.
    ASSERT_GT(packs, 1) << ggxh.toStdString();
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), packs);
}

TEST_F(ScanBar, AnAmountLabelBuysWhatThePriceGives)
{
    BarOptions o;
    o.scale = true;
    o.scaleType = 1;
    apply(o);
    // Set before the first entry, because the price is asked for while a line is being entered.
    scan->price = 1.2;
    ASSERT_EQ(enter(QString::fromLatin1(kWater)), QString());
    // 4.80 at the article's price of 1.20, on a line of its own.
    ASSERT_EQ(enter(QStringLiteral("28HP001004807")), QString());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("HP001 瓶 1 1"), QStringLiteral("HP001 瓶 4 4")}));
}

TEST_F(ScanBar, CouponsOfRetailLinesGiveTheirArticleOnceAndRefuseUsedOnes)
{
    BoxAnswers boxes(ui::IDYES);
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiDeBarcodeCoupon = true; });
    // The alias makes the lines count as retail lines, which this test needs besides the option.
    form->SqlDetail->setQmAlias(QStringLiteral("POSPSMX"));
    EXPECT_EQ(enter(QStringLiteral("J880001")), QString());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 瓶 1 1")});
    EXPECT_EQ(enter(QStringLiteral("J880002")), QStringLiteral("J880002已经使用！"));
    // Without the option the code is an article code like any other.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiDeBarcodeCoupon = false; });
    EXPECT_EQ(enter(QStringLiteral("J880001")), QStringLiteral("没有找到此条码的货品！"));
    // Neither the used coupon nor the unknown code added a line to the one from the first coupon.
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
}

// Lines that take their quantities negative (the minus among the quantity's
// valid characters) count every scan negative; "/" sets the number typed,
// negative on return lines only.
TEST_F(ScanBar, LinesOfNegativeQuantitiesCountScansNegative)
{
    form->SqlDetail->NumberValidChars = true;
    form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValidChars(QStringLiteral("-0123456789."));
    // The two water scans count to -2 on one line, tea starts at -1, and /5 then replaces that -1
    // with a positive 5.
    for (const char *text : {kWater, kWater, kTea, "/5"})
        ASSERT_EQ(enter(QString::fromLatin1(text)), QString()) << text;
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("HP001 瓶 -2 -2"), QStringLiteral("HP002 瓶 5 5")}));
}

// Goods weighed in a pack unit: a label must weigh at least the pack and at
// most the pack with its loss; within them it counts one pack.
TEST_F(ScanBar, AWeighedPackMustWeighWhatThePackHolds)
{
    // With 24 bottles to the case and a loss of 0.1, the accepted weight runs from 24 to 24 * 1.1
    // = 26.4.
    ExecSQL(QStringLiteral("UPDATE Hpdan SET HpScaleType=5, HpLossRate=0.1 WHERE Hpbh='HP001'"));
    // HP001 is the article most scans here use, so its row is put back even when an assertion
    // leaves the test early.
    const auto restore = qScopeGuard([] { ExecSQL(QStringLiteral("UPDATE Hpdan SET HpScaleType=0, HpLossRate=0 WHERE Hpbh='HP001'")); });
    BarOptions o;
    o.scale = true;
    apply(o);
    // The label gives only the article, which has several units; this answer makes it the case.
    scan->choose = QStringLiteral("箱");
    struct Case
    {
        const char *label;
        const char *notice;
    };
    // The digits 20000 weigh 20, below 24, and 27000 weigh 27, above 26.4. The accepted label
    // further down weighs 25.
    const Case refused[] = {
        {"28HP001200007", "HP001 箱 扫描的重量不能低于24瓶"},
        {"28HP001270007", "HP001 货品不能超出数量26.4!"},
    };
    for (const Case &c : refused) {
        // Created anew for each label, so the comparison sees the notices of that label alone.
        Notices notices;
        // The reason arrives as a notice, and the entry itself ends with a silent abort instead of
        // an error text.
        EXPECT_EQ(enter(QString::fromLatin1(c.label)), QStringLiteral("abort")) << c.label;
        EXPECT_EQ(notices.texts, QStringList{QString::fromUtf8(c.notice)}) << c.label;
    }
    EXPECT_EQ(lines(), QStringList{});
    EXPECT_EQ(enter(QStringLiteral("28HP001250007")), QString());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 箱 1 24")});
}

// A backslash asks the goods choice with the rest as its search text; the article
// chosen is entered as if scanned, a cancelled choice enters nothing.
TEST_F(ScanBar, ABackslashAsksTheGoodsChoiceAndEntersWhatIsChosen)
{
    BoxAnswers boxes(ui::IDYES);
    QString searched;
    // The dialog is touched only once its rows have arrived; before that Locate would find
    // nothing.
    auto loaded = [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->IsEmpty(); };
    // Must be set up before enter, which does not return until the dialog has been answered.
    whenShown<TSelectForm>(
        [&searched](TSelectForm &dialog) {
            searched = dialog.DBEditSearch->text();
            EXPECT_TRUE(dialog.SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
            dialog.QmBtnOk->click();
        },
        loaded);
    EXPECT_EQ(enter(QStringLiteral("\\HP002")), QString());
    EXPECT_EQ(searched, QStringLiteral("HP002"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP002 瓶 1 1")});
    whenShown<TSelectForm>([](TSelectForm &dialog) { dialog.QmBtnCancel->click(); }, loaded);
    // Cancelling here ends the entry without any message, unlike cancelling the choice of unit,
    // which gives "abort".
    EXPECT_EQ(enter(QStringLiteral("\\HP00")), QString());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP002 瓶 1 1")});
    EXPECT_TRUE(form->EditBar->text().isEmpty());
}

// "23" starts the calculator the machine's settings name, and nothing else.
TEST_F(ScanBar, TwentyThreeStartsTheCalculatorOfTheSettings)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString tool = dir.filePath(QStringLiteral("calc.sh"));
    {
        // The inner block closes the file before it is run: the text is then written out, and a
        // script still open for writing may be refused by the system.
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        // Without the execute permission the script could not be started as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // LocalIni is shared by the whole program, so the real settings are set aside and put back
    // once the entry has been made.
    std::unique_ptr<io::IniFile> previous = std::move(LocalIni);
    LocalIni = std::make_unique<io::IniFile>(dir.filePath(QStringLiteral("local.ini")));
    LocalIni->writeString(QStringLiteral("Tools"), QStringLiteral("Calculator"), tool);
    ASSERT_EQ(enter(QString::fromLatin1(kWater)), QString());
    EXPECT_EQ(enter(QStringLiteral("23")), QString());
    LocalIni = std::move(previous);
    QElapsedTimer clock;
    clock.start();
    // The program starts on its own time after enter returns, so the marker is polled; the limit
    // matters only when it never appears.
    while (!QFile::exists(marker) && clock.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(marker)) << "the calculator was not started";
    // 23 was taken as a command and left the line and its quantity alone.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 瓶 1 1")});
}

// Each coupon that may not be taken is refused with its reason and adds nothing.
TEST_F(ScanBar, CouponsThatMayNotBeTakenAreRefusedWithTheirReason)
{
    BoxAnswers boxes(ui::IDYES);
    // Clears what an interrupted run may have left, so that the inserts below start without these
    // codes.
    ExecSQL(QStringLiteral("DELETE FROM QmCoupon WHERE CouponCode LIKE 'JT%'"));
    struct Coupon
    {
        const char *code;
        int stop;
        const char *begin, *end;
        const char *refusal;
    };
    // Each coupon has a single reason to be refused: the first two are stopped but within their
    // period, the other two are not stopped but outside it.
    const Coupon coupons[] = {
        {"JT0007", 7, "2026-01-01", "2099-12-31", "JT0007已经作废！"},
        {"JT0009", 9, "2026-01-01", "2099-12-31", "JT0009已经停用！"},
        {"JT0026", 0, "2098-01-01", "2099-12-31", "优惠券还没有到使用日期: "},
        {"JT0027", 0, "2020-01-01", "2021-01-01", "优惠券已经过期: "},
    };
    for (const Coupon &c : coupons)
        ExecSQL(QStringLiteral("INSERT INTO QmCoupon (CouponNo, CouponCode, CouponType, Hpbh, HpUnitName, CouponAmt, NDateBegin, NDateEnd, StopUse) "
                               "VALUES (:P1, :P2, 1, 'HP001', '瓶', 0.5, :P3, :P4, :P5)"),
                {QStringLiteral("Q") + QLatin1String(c.code), QString::fromLatin1(c.code), QString::fromLatin1(c.begin), QString::fromLatin1(c.end), c.stop});
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiDeBarcodeCoupon = true; });
    form->SqlDetail->setQmAlias(QStringLiteral("POSPSMX"));
    // Only the beginning is compared, because the two refusals over the period carry on after the
    // colon.
    for (const Coupon &c : coupons)
        EXPECT_TRUE(enter(QString::fromLatin1(c.code)).startsWith(QString::fromUtf8(c.refusal))) << c.code;
    EXPECT_EQ(lines(), QStringList{});
    // A good coupon still goes in after the four refusals, which shows that the option was on and
    // the bar still works.
    EXPECT_EQ(enter(QStringLiteral("J880001")), QString());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 瓶 1 1")});
    ExecSQL(QStringLiteral("DELETE FROM QmCoupon WHERE CouponCode LIKE 'JT%'"));
}

}  // namespace
