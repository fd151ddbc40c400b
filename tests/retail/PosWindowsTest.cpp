// The point of sale's back-office windows on a real larksrv with the demo
// firm, as the main window's commands open them: the settings every register
// takes, the receipt layouts and printers, the register and shift lists, and
// the day closing.

#include "PosSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "retail/Item_PosPcFr.h"
#include "retail/Item_PosRunsFr.h"
#include "retail/PosDayStatFr.h"
#include "retail/PosOptionSetFr.h"

#include "core/QmPrint.h"
#include "core/QmPubUtils.h"
#include "platform/io/Gbk.h"
#include "platform/io/IniFile.h"
#include "support/SessionValues.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

#include <utility>

namespace {

using postest::PosTill;

class PosWindows : public PosTill
{
protected:
    void TearDown() override
    {
        TPosOptionSet::InstalledPrinters = nullptr;
        TPosOptionSet::LayoutFileDialog = nullptr;
        PosTill::TearDown();
    }

    static QString text(TDataSetQm *ds, const char *field) { return ds->FieldByName(QLatin1String(field)).asString().trimmed(); }
};

using postest::WithCommandWindow;

// "&E将设置应用到所有收银机" saves the defaults and gives every register every
// writable column of them, bar the register's name, machine and warehouse.
TEST_F(PosWindows, TheDefaultsReachEveryRegisterButItsOwnColumns)
{
    billtest::BoxAnswers boxes(ui::IDOK);
    ASSERT_TRUE(WithCommandWindow<TPosOptionSet>("NPosOptionset", [](TPosOptionSet &options) {
        ASSERT_EQ(text(options.SqlPC, "PsName"), QStringLiteral("ALLMACHINESET"));
        EXPECT_TRUE(options.QmBtnSetAll->isVisible());
        options.SqlPC->Edit();
        options.SqlPC->FieldByName(QStringLiteral("FkLosType")).setValue(2);
        options.SqlPC->FieldByName(QStringLiteral("BillTitle1")).setValue(QStringLiteral("湖滨店"));
        options.SqlPC->FieldByName(QStringLiteral("Ckbh")).setValue(QStringLiteral("CK01"));
        options.SqlPC->FieldByName(QStringLiteral("PSMachName")).setValue(QStringLiteral("BACKOFFICE"));
        options.SqlPC->Post();
        options.QmBtnSetAll->click();
    }));
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), GetLangTextFmt(QStringLiteral("QmApp_SaveOk"), {QStringLiteral("POS设置")}));

    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT FkLosType AS V FROM PosPC WHERE PsName='ALLMACHINESET'")), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PosPC WHERE PsName<>'ALLMACHINESET' AND FkLosType=2 "
                                          "AND BillTitle1=:P1"),
                           {QStringLiteral("湖滨店")}),
                     2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PosPC WHERE PsName<>'ALLMACHINESET' AND Ckbh='CK03' "
                                          "AND PSMachName=PsName")),
                     2);
}

// The register's defaults as the page shows them: the member-card box edits
// the largest note's column (the window keeps no column of its own for it),
// the days between downloads stand between their words in the offline box,
// and the hard-font settings in theirs. What is typed is what is saved.
TEST_F(PosWindows, TheMemberCardBoxEditsTheLargestNoteAndTheSettingsStandInTheirBoxes)
{
    billtest::BoxAnswers boxes(ui::IDOK);
    ASSERT_TRUE(WithCommandWindow<TPosOptionSet>("NPosOptionset", [](TPosOptionSet &options) {
        auto *card = options.findChild<TDBEditQm *>(QStringLiteral("DBEditVIPLeft2"));
        auto *note = options.findChild<TDBEditQm *>(QStringLiteral("DBEditfkMaxSing"));
        ASSERT_TRUE(card && note);
        auto *form = qobject_cast<QFormLayout *>(card->parentWidget()->layout());
        ASSERT_NE(form, nullptr);
        auto *label = qobject_cast<QLabel *>(form->labelForField(card));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("VIP卡前2位"));
        // Typed into the member-card box, the amount shows in the other box too.
        options.PageControl1->setCurrentIndex(0);
        QApplication::setActiveWindow(&options);
        card->setFocus();
        card->selectAll();
        QTest::keyClicks(card, QStringLiteral("100"));
        QTest::keyClick(card, Qt::Key_Tab);
        EXPECT_EQ(note->text(), QStringLiteral("100"));

        // Each setting in the box of its group, with the words around it.
        struct Place {
            const char *editor, *group, *before, *after;
        };
        for (const Place &p : {Place{"DBEditofflineDownDay", "离线数据策略", "每过", "天下载数据"},
                               Place{"DBEditofflineUpdateConnMax", "离线数据策略", "离线数据同时更新的最多客户端数:", nullptr},
                               Place{"DBEditBalanceLeft2", nullptr, "条码标识", "开头"},
                               Place{"DBComboBoxBillPageType", "硬字库打印参数", "小票纸张类型", nullptr},
                               Place{"DBEditPrintBlankBrow", "硬字库打印参数", "票尾空行数", nullptr}}) {
            SCOPED_TRACE(p.editor);
            auto *editor = options.findChild<QWidget *>(QLatin1String(p.editor));
            ASSERT_NE(editor, nullptr);
            QWidget *row = p.after ? editor->parentWidget() : editor;
            auto *group = qobject_cast<QGroupBox *>(row->parentWidget());
            EXPECT_EQ(group ? group->title() : QString(), p.group ? QString::fromUtf8(p.group) : QString());
            auto *rowForm = qobject_cast<QFormLayout *>(row->parentWidget()->layout());
            ASSERT_NE(rowForm, nullptr);
            auto *before = qobject_cast<QLabel *>(rowForm->labelForField(row));
            EXPECT_EQ(before ? before->text() : QString(), QString::fromUtf8(p.before));
            if (p.after) {
                QStringList words;
                for (QLabel *l : row->findChildren<QLabel *>())
                    words << l->text();
                EXPECT_EQ(words, QStringList{QString::fromUtf8(p.after)});
            }
        }
        options.QmBtnOkClick(options.QmBtnOk);
    }));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT fkMaxSing AS V FROM PosPC WHERE PsName='ALLMACHINESET'")), 100);
}

// The cash drawer's commands follow its type; a layout exported and imported
// again restores its eight lines, the third data line excepted.
TEST_F(PosWindows, TheDrawerCommandsFollowItsTypeAndALayoutRoundTripsThroughAFile)
{
    TDataSetQm *pages = SysDataSet(QStringLiteral("SqlPosBillPages"));
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(WithCommandWindow<TPosOptionSet>("NPosOptionset", [&](TPosOptionSet &options) {
        const struct {
            int type;
            QStringList commands;
        } drawers[] = {{0, {}},
                       {1, {"27-112-0-50-250", "27-112-0-60-255", "27-112-07"}},
                       {2, {"Open.com", "Open.exe"}},
                       {3, {"2-77"}}};
        for (const auto &d : drawers) {
            options.DbComboCashboxType->setCurrentIndex(d.type);
            options.DbComboCashboxTypeChange(options.DbComboCashboxType);
            QStringList offered;
            for (int i = 0; i < options.DBComboBoxCashBoxCommand->count(); ++i)
                offered << options.DBComboBoxCashBoxCommand->itemText(i);
            EXPECT_EQ(offered, d.commands) << d.type;
        }

        ASSERT_FALSE(pages->IsEmpty());
        EXPECT_EQ(text(pages, "BillPageType"), QStringLiteral("58"));
        const QString file = dir.filePath(QStringLiteral("layout"));
        TPosOptionSet::LayoutFileDialog = [&](bool) { return file; };
        pages->Edit();
        for (const char *line : TPosOptionSet::kLayoutLines)
            pages->FieldByName(QLatin1String(line)).setValue(QStringLiteral("<%1>").arg(QLatin1String(line)));
        pages->FieldByName(QStringLiteral("DataBand3")).setValue(QStringLiteral("third"));
        pages->Post();
        options.QmBtn3->click();
        TPosOptionSet::LayoutFileDialog = [&](bool) { return file + QStringLiteral(".txt"); };
        pages->Edit();
        for (const char *line : TPosOptionSet::kLayoutLines)
            pages->FieldByName(QLatin1String(line)).setValue(QString());
        pages->FieldByName(QStringLiteral("DataBand3")).setValue(QString());
        pages->Post();
        options.QmBtn5->click();
        for (const char *line : TPosOptionSet::kLayoutLines)
            EXPECT_EQ(text(pages, line), QStringLiteral("<%1>").arg(QLatin1String(line)));
        EXPECT_EQ(text(pages, "DataBand3"), QString());
        pages->CancelUpdates();
    }));
}

// This computer's printers are kept in step with the ones installed: a row
// of a printer gone goes, the document writer and faxes are never offered.
TEST_F(PosWindows, ThePrinterRowsFollowTheInstalledPrinters)
{
    // The window finds this computer's printers by the name its session gives.
    larktest::ChangeLocale([&](TMyLocale &l) { l.ComputerName = QStringLiteral("TILLHOST"); });
    QmApplication->RenewSession();
    ExecSQL(QStringLiteral("INSERT INTO QmPrinter (HostName, PrinterName, PrintCount) VALUES ('TILLHOST', 'Gone', 2)"));
    TPosOptionSet::InstalledPrinters = [] {
        return QStringList{QStringLiteral("Epson TM-T88"), QStringLiteral("Microsoft XPS Document Writer"),
                           QStringLiteral("Office FAX"), QStringLiteral("Kitchen")};
    };
    billtest::BoxAnswers boxes(ui::IDOK);
    ASSERT_TRUE(WithCommandWindow<TPosOptionSet>("NPosOptionset", [](TPosOptionSet &options) {
        QStringList rows;
        for (options.SQLPrinter->First(); !options.SQLPrinter->Eof(); options.SQLPrinter->Next())
            rows << text(options.SQLPrinter, "PrinterName");
        rows.sort();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("Default"), QStringLiteral("Epson TM-T88"), QStringLiteral("Kitchen")}));
        options.QmBtnOkClick(&options);
    }));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmPrinter WHERE HostName='TILLHOST'")), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PrintCount AS V FROM QmPrinter WHERE HostName='TILLHOST' AND PrinterName='Default'")),
                     1);
}

// The receipt printer of this computer is chosen among the installed ones or
// typed as a file; the receipts printed next go there. The pages leave the
// OK and Cancel buttons their own room.
TEST_F(PosWindows, TheReceiptPrinterChosenHereTakesTheNextReceipt)
{
    const QString ini = dir.filePath(QStringLiteral("LarkLocal.Ini"));
    std::unique_ptr<io::IniFile> before = std::exchange(LocalIni, std::make_unique<io::IniFile>(ini));
    const auto restore = qScopeGuard([&] { LocalIni = std::move(before); });
    const QString file = dir.filePath(QStringLiteral("till.prn"));
    TPosOptionSet::InstalledPrinters = [] { return QStringList{QStringLiteral("Epson TM-T88")}; };
    billtest::BoxAnswers boxes(ui::IDOK);
    ASSERT_TRUE(WithCommandWindow<TPosOptionSet>("NPosOptionset", [&](TPosOptionSet &options) {
        EXPECT_EQ(options.ComboReceiptPrinter->findText(QStringLiteral("Epson TM-T88")), 1);
        options.layout()->activate();
        for (QWidget *w : {static_cast<QWidget *>(options.PageControl1), static_cast<QWidget *>(options.QmBtnSetAll)})
            for (QWidget *button : {static_cast<QWidget *>(options.QmBtnOk), static_cast<QWidget *>(options.QmBtnCancel)})
                EXPECT_FALSE(w->geometry().intersects(button->geometry())) << w->objectName().toStdString() << " over "
                                                                             << button->objectName().toStdString();
        options.ComboReceiptPrinter->setEditText(QStringLiteral("file:") + file);
        options.QmBtnOkClick(&options);
    }));
    EXPECT_EQ(io::IniFile(ini).readString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter")), QStringLiteral("file:") + file);
    RawReceiptPrinter.Target.clear();
    RawReceiptPrinter.StartPrinter();
    RawReceiptPrinter.PrintStr(QStringLiteral("谢谢惠顾"));
    RawReceiptPrinter.EndPrinter();
    RawReceiptPrinter.ClosePrinter();
    QFile printed(file);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(io::fromGbk(printed.readAll()).contains(QStringLiteral("谢谢惠顾")));
}

// The register list holds the registers, never the row of their defaults;
// the shift list is a list of its own over the shifts, and keeps a new one.
TEST_F(PosWindows, TheRegisterAndShiftListsShowTheirRows)
{
    auto names = [](TDataSetQm *list, const char *field) {
        QStringList out;
        for (list->First(); !list->Eof(); list->Next())
            out << text(list, field);
        return out;
    };
    EXPECT_TRUE(WithCommandWindow<Titem_PosPc>("NItem_PosPc", [&](Titem_PosPc &registers) {
        EXPECT_EQ(names(registers.SqlItem, "PsName"), (QStringList{QStringLiteral("POS01"), QStringLiteral("POS02")}));
    }));
    EXPECT_TRUE(WithCommandWindow<TItem_PosRuns>("NItem_PosRuns", [&](TItem_PosRuns &shifts) {
        EXPECT_EQ(shifts.windowTitle(), QStringLiteral("班次资料"));
        EXPECT_EQ(names(shifts.SqlItem, "RunsName"), (QStringList{QStringLiteral("早班"), QStringLiteral("晚班")}));
        shifts.SqlItem->Append();
        shifts.SqlItem->FieldByName(QStringLiteral("RunsName")).setValue(QStringLiteral("夜班"));
        shifts.SqlItem->Post();
        shifts.SqlItem->ApplyUpdatesEx();
    }));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PosRuns WHERE RunsName=:P1"), {QStringLiteral("夜班")}), 1);
}

// Declining "PosDayStat01" closes nothing.
TEST_F(PosWindows, ADeclinedDayClosingInsertsNothing)
{
    const double before = value(QStringLiteral("SELECT count(*) AS V FROM QmTriDaySum"));
    billtest::BoxAnswers boxes(ui::IDNO);
    EXPECT_TRUE(WithCommandWindow<TPosDayStat>("NPosDayStat", [](TPosDayStat &closing) { closing.Button1->click(); }));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], GetLangText(QStringLiteral("PosDayStat01")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmTriDaySum")), before);
}

}  // namespace
