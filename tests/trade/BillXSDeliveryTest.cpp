// The sales delivery's own lookups, the filters of its browse page, the
// default customer of a new bill and the print that follows a save, on a
// real larksrv with the demo firm.

#include "SalesTestSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectFormFr.h"
#include "components/TestApp.h"
#include "platform/grid/GridModel.h"
#include "core/QmAccountOption.h"
#include "core/QmPrint.h"
#include "core/SysPublicReport.h"
#include "platform/io/Gbk.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace salestest;

namespace {

// The selection dialog that an unknown text opens is cancelled once it has read its rows.
void cancelNextSelection()
{
    // Registers a handler and returns, so it has to be called before the typing that opens the
    // dialog. The second function holds the click back until the dialog's row set is open.
    whenShown<TSelectForm>([](TSelectForm &dialog) { dialog.QmBtnCancel->click(); },
                           [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
}

// The cast gives null when the opened form is of another class, which is why the tests assert the
// result before using it. The tests delete the form themselves at their end.
TBillXS *openDelivery()
{
    return qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXS"), 6));
}

// The rows share one bill and run in order, so each starts from the value the row before left in
// that field. A refused text is therefore checked against a filled field, not an empty one.
TEST_F(SalesServer, TheOwnLookupsTakeOnlyTheirKindOfPartnerOrStaff)
{
    struct Row {
        const char *name;
        const char *edit;   // the header edit typed into; null: the line's salesman cell
        const char *field;
        const char *typed;
        const char *expected;  // null: refused, the field keeps its value
    };
    const Row rows[] = {
        {"transport company by code", "DBEditTransportItembh", "TransportItembh", "W001", "W001"},
        {"transport company by name", "DBEditTransportItembh", "TransportItembh", "德邦物流杭州营业部", "W002"},
        {"a supplier that carries no goods", "DBEditTransportItembh", "TransportItembh", "G001", nullptr},
        {"delivery man by code", "DBEditDeliverMan", "DeliverMan", "Y006", "Y006"},
        {"delivery man by name", "DBEditDeliverMan", "DeliverMan", "杨静", "Y006"},
        {"a salesman who delivers nothing", "DBEditDeliverMan", "DeliverMan", "Y002", nullptr},
        {"line salesman", nullptr, "Ywbh", "Y003", "Y003"},
        {"line salesman by name", nullptr, "Ywbh", "孙浩", "Y008"},
        {"staff who sell nothing on a line", nullptr, "Ywbh", "Y006", nullptr},
    };
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    // The line salesman rows edit the current record of SqlDetail, so a line has to exist before
    // the loop starts.
    enterLine(*form, QStringLiteral("HP001"), 1);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TDataSetQm *ds = r.edit ? form->SqlMaster : form->SqlDetail;
        db::Field &field = ds->FieldByName(QLatin1String(r.field));
        // Read before the typing, as the expected value of a refused row. For "G001" it is "W002",
        // left there by the row that typed the company's name; for the delivery man "Y002" it is
        // "Y006".
        const QString before = field.asString();
        if (r.edit) {
            // An edit offers its selection dialog for a text it cannot take.
            if (!r.expected)
                cancelNextSelection();
            salestest::typeInto(form->findChild<TDBEditQm *>(QLatin1String(r.edit)), QString::fromUtf8(r.typed));
        } else {
            // A grid cell has no edit to find by name, so the text goes to the field itself.
            // setText takes it as typed text, so a name such as 孙浩 can end up as the code Y008,
            // and Post closes the edit before the next row begins.
            ds->Edit();
            field.setText(QString::fromUtf8(r.typed));
            ds->Post();
        }
        // One comparison serves both kinds of row: an accepted text must give the expected code,
        // even where a name was typed, and a refused one must leave the earlier code.
        EXPECT_EQ(field.asString(), r.expected ? QString::fromLatin1(r.expected) : before);
    }
    delete form;
}

// Three bills are written straight into the table, then each filter is set by itself, searched
// with and cleared again. As the bills differ in the filtered columns, each filter has one bill to
// find.
TEST_F(SalesServer, BrowseFiltersFindTheBillsOfTheirValue)
{
    billtest::BoxAnswers boxes(ui::IDNO);
    // The transport types are offered where transport is used.
    SetOption(QStringLiteral("QmBillUseTransport"), QStringLiteral("1"));
    TBillXS *form = openDelivery();
    // The option has to be on while the form opens. It is reset before the assertion, because a
    // failing ASSERT leaves the test at once and would leave the option on for later tests.
    SetOption(QStringLiteral("QmBillUseTransport"), QString());
    ASSERT_NE(form, nullptr);
    // Three bills that differ in every filtered column.
    struct Bill {
        const char *no, *saleType, *transport, *carrier, *ywbh, *remark, *fkfs, *note2;
        int tax, state;
    };
    // The state and tax columns hold the stored numbers, while the filters below pick their
    // captions: 配货完毕 has to find state 5, 已经发货 state 6 and 4.价内计税 tax type 3.
    const Bill bills[] = {
        {"XSF0001", "02", "快递", "W001", "Y002", "月底对账", "现金", "李晓红", 0, 0},
        {"XSF0002", "01", "客户自提", "W002", "Y003", "加急送货", "银行卡", "", 1, 5},
        {"XSF0003", "", "", "", "Y004", "", "", "", 3, 6},
    };
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Plain inserts give the columns exact values without going through the entry page. BillNaID
    // is taken from the open form, so the rows carry the same bill kind as the form that searches
    // for them.
    for (const Bill &b : bills)
        ExecSQL(QStringLiteral("INSERT INTO XS (BillNo, NDate, BillNaID, ItemBh, Ckbh, SaleType, TransportType, TransportItembh, "
                               "Ywbh, BZ_XS, Fkfs, NoteCode2, TaxType, BillState) VALUES (:P1, :P2, :P3, 'K001', 'CK01', :P4, :P5, "
                               ":P6, :P7, :P8, :P9, :P10, :P11, :P12)"),
                {QString::fromLatin1(b.no), now, int(form->BillNaID), QString::fromUtf8(b.saleType),
                 QString::fromUtf8(b.transport), QString::fromLatin1(b.carrier), QString::fromLatin1(b.ywbh),
                 QString::fromUtf8(b.remark), QString::fromUtf8(b.fkfs), QString::fromUtf8(b.note2), b.tax, b.state});
    form->QmBtnTabSwitch->click();
    // Runs the search and walks the result in SqlMaster, which lists bills once the page is
    // switched. Numbers without the XSF prefix are skipped, so other bills in the table do not
    // disturb the comparison, and sorting makes it independent of the list's order.
    auto listed = [form] {
        form->QmBtnSearch->click();
        QStringList numbers;
        for (form->SqlMaster->First(); !form->SqlMaster->Eof(); form->SqlMaster->Next())
            if (const QString no = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(); no.startsWith(QLatin1String("XSF")))
                numbers << no;
        numbers.sort();
        return numbers;
    };
    // Without a filter all three must be listed. If one were missing here, a filter that leaves it
    // out would prove nothing, so the test stops.
    ASSERT_EQ(listed(), (QStringList{"XSF0001", "XSF0002", "XSF0003"}));

    // findText gives -1 for a text the combo does not offer, and index -1 means no choice. A
    // misspelt caption therefore sets no filter instead of raising an error.
    auto pick = [](TDBComboBoxQm *combo, const QString &text) { combo->setCurrentIndex(combo->findText(text)); };
    struct Filter {
        const char *name;
        // Both functions capture the form pointer and pick by reference, so they may run only
        // while this test's locals live and before the form is deleted.
        std::function<void()> set, clear;
        QStringList expected;
    };
    // Remark and second note number are searched by a part of the text: 加急 finds 加急送货 and 晓红 finds
    // 李晓红. The salesman is picked by name, and 刘芳 stands for the Y004 of the third bill.
    const std::vector<Filter> filters = {
        {"sale type", [&] { pick(form->DBComboBoxQrySaleType, QStringLiteral("02")); },
         [&] { form->DBComboBoxQrySaleType->setCurrentIndex(-1); }, {"XSF0001"}},
        {"transport type", [&] { pick(form->DBComboBoxQryTransportType, QStringLiteral("客户自提")); },
         [&] { pick(form->DBComboBoxQryTransportType, QString()); }, {"XSF0002"}},
        {"transport company", [&] { form->DBEditQryTransportItembh->setText(QStringLiteral("W001")); },
         [&] { form->DBEditQryTransportItembh->clear(); }, {"XSF0001"}},
        {"salesman", [&] { form->DBLookupComboboxQryYwbh->setCurrentIndex(form->DBLookupComboboxQryYwbh->findText(QStringLiteral("刘芳"))); },
         [&] { form->DBLookupComboboxQryYwbh->setCurrentIndex(-1); }, {"XSF0003"}},
        {"remark", [&] { form->DBEditQryBz->setText(QStringLiteral("加急")); }, [&] { form->DBEditQryBz->clear(); }, {"XSF0002"}},
        {"second note number", [&] { form->DBEditQryNoteCode->setText(QStringLiteral("晓红")); },
         [&] { form->DBEditQryNoteCode->clear(); }, {"XSF0001"}},
        {"settlement method", [&] { pick(form->DBComboBoxQryFkfs, QStringLiteral("银行卡")); },
         [&] { pick(form->DBComboBoxQryFkfs, QString()); }, {"XSF0002"}},
        {"tax type 4.价内计税 is stored as 3", [&] { pick(form->DBComboBoxQryTaxType, QStringLiteral("4.价内计税")); },
         [&] { pick(form->DBComboBoxQryTaxType, QStringLiteral("0.所有类型")); }, {"XSF0003"}},
        {"state 配货完毕", [&] { pick(form->DBComboBoxAuditing, QStringLiteral("配货完毕")); },
         [&] { form->DBComboBoxAuditing->setCurrentIndex(0); }, {"XSF0002"}},
        {"state 已经发货", [&] { pick(form->DBComboBoxAuditing, QStringLiteral("已经发货")); },
         [&] { form->DBComboBoxAuditing->setCurrentIndex(0); }, {"XSF0003"}},
    };
    for (const Filter &f : filters) {
        SCOPED_TRACE(f.name);
        f.set();
        EXPECT_EQ(listed(), f.expected);
        // The next filter must start from an unfiltered page, or two conditions would combine. The
        // check above is an EXPECT, so this line is reached even when the filter found the wrong
        // bills.
        f.clear();
    }
    // Each clear is followed by another search, and this is the one for the last filter: all three
    // bills have to be back.
    EXPECT_EQ(listed().size(), 3);
    ExecSQL(QStringLiteral("DELETE FROM XS WHERE BillNo LIKE 'XSF%'"));
    delete form;
}

// The form opens on a new bill, so the default is checked first without any typing, then once more
// after a bill for another customer has been saved.
TEST_F(SalesServer, ANewBillTakesTheDefaultCustomer)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->SItembhDefault, QStringLiteral("K022"));
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K022"));
    // The name has to come along with the default code, as it would for a typed customer.
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("Itemmc")).asString(), QStringLiteral("散客零售"));
    // Another customer typed over it; the next new bill has the default again.
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    enterLine(*form, QStringLiteral("HP001"), 1);
    form->QmBtnSave->click();
    // The number reads "NEW" until the bill is saved, so a different text shows that the save went
    // through. Without that, the new bill below would not follow a saved one.
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    form->QmBtnNewBill->click();
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K022"));
    delete form;
}

// With the option the two note numbers name staff picked in the staff
// dialog: the names of the marked salesmen, joined by ";".
TEST_F(SalesServer, NoteNumbersNameTheStaffMarkedInTheirDialog)
{
    // Set before the form opens and reset before the first assertion, so that a failing one cannot
    // leave it on for other tests.
    SetOption(QStringLiteral("QmBillXSNoteCodeSelectYwbh"), QStringLiteral("1"));
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    SetOption(QStringLiteral("QmBillXSNoteCodeSelectYwbh"), QString());
    ASSERT_NE(form, nullptr);
    // Guards the access to EditButtons[0] further down.
    ASSERT_FALSE(form->DBEditNoteCode2->EditButtons.empty());
    QStringList offered;
    // Has to be registered before the button is clicked. Once the rows are open it notes each
    // name, marks all staff but Y003 and confirms with OK.
    whenShown<TSelectForm>(
        [&offered](TSelectForm &dialog) {
            TDataSetQm *rows = dialog.SqlItem;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                offered << rows->GetFieldValue(QStringLiteral("Rymc")).toString();
                // Y003, 张伟, stays unmarked on purpose: the field must then hold three of the four
                // offered names, which tells marked rows from listed ones. The bookmark ties the
                // mark to the row the dataset stands on.
                if (rows->GetFieldValue(QStringLiteral("Rybh")).toString() != QLatin1String("Y003"))
                    dialog.DBGridQm1->gridModel()->setMarked(rows->GetBookmark(), true);
            }
            dialog.QmBtnOk->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    form->DBEditNoteCode2->EditButtons[0].OnClick(form->DBEditNoteCode2);
    // Sorting goes by character code, so the expected lists are written in that order: 刘 (5218), 孙
    // (5B59), 张 (5F20), 李 (674E).
    offered.sort();
    // Salesmen only: Y002, Y003, Y004 and Y008.
    EXPECT_EQ(offered, (QStringList{"刘芳", "孙浩", "张伟", "李晓红"}));
    // The order in which the names are joined is left open; splitting at ";" and sorting compares
    // just the set of names.
    QStringList named = form->SqlMaster->FieldByName(QStringLiteral("NoteCode2")).asString().split(u';');
    named.sort();
    EXPECT_EQ(named, (QStringList{"刘芳", "孙浩", "李晓红"}));
    delete form;
}

// The colour/size rows of a delivery are saved to and read back from the
// delivery's own table, with the dictionary's columns.
TEST_F(SalesServer, ColourSizeRowsOfADeliveryComeBackWithTheBill)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->SqlRag->Active());
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    enterLine(*form, QStringLiteral("HP089"), 3);
    // The two sizes add up to the quantity of the line above, 2 + 1 = 3. Each row repeats the
    // line's article and its Ckbh, with one colour for both.
    for (const auto &[size, qty] : std::vector<std::pair<const char *, double>>{{"S", 2}, {"M", 1}}) {
        form->SqlRag->Append();
        form->SqlRag->FieldByName(QStringLiteral("Hpbh")).setValue(QStringLiteral("HP089"));
        form->SqlRag->FieldByName(QStringLiteral("Ckbh")).setValue(form->SqlDetail->FieldByName(QStringLiteral("Ckbh")).value());
        form->SqlRag->FieldByName(QStringLiteral("ColorBh")).setValue(QStringLiteral("01"));
        form->SqlRag->FieldByName(QStringLiteral("SizeBh")).setValue(QString::fromLatin1(size));
        form->SqlRag->FieldByName(QStringLiteral("S_SL")).setValue(qty);
        form->SqlRag->Post();
    }
    form->QmBtnSave->click();
    const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    ASSERT_NE(billNo, QStringLiteral("NEW"));
    // The bill's IdenGuid is what its rows in XSRag carry as BillGuid. It is read after the save
    // and used to ask the server for the sum, 3.
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_EQ(value(QStringLiteral("SELECT sum(S_SL) AS V FROM XSRag WHERE BillGuid=:P1"), {guid}), 3);
    delete form;

    // A second form is opened after the first is deleted, so the rows checked below have to be
    // loaded again and cannot be leftovers of the entry.
    TBillXS *again = openDelivery();
    ASSERT_NE(again, nullptr);
    again->BillEventBillGoto(billNo);
    ASSERT_EQ(again->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), billNo);
    ASSERT_TRUE(again->SqlRag->Active());
    EXPECT_EQ(again->SqlRag->QmAlias(), QStringLiteral("XSRag"));
    QStringList sizes;
    for (again->SqlRag->First(); !again->SqlRag->Eof(); again->SqlRag->Next())
        sizes << again->SqlRag->FieldByName(QStringLiteral("SizeBh")).asString();
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList{"M", "S"}));
    TDataSetQm *columns = again->SqlRag->StruField();
    ASSERT_NE(columns, nullptr);
    // Locate also moves the dataset to the row that describes SizeBh; the caption on the next line
    // is read from that row.
    EXPECT_TRUE(columns->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("SizeBh"))));
    EXPECT_EQ(columns->GetFieldValue(QStringLiteral("Col_Caption")).toString(), QStringLiteral("尺码编号"));
    delete again;
}

// With the option to print at save the bill goes straight to the printer
// (here a PDF file) or, as a receipt, to the receipt printer (here a file):
// no print menu, no preview.
TEST_F(SalesServer, ASavedBillPrintsAtOnceWhenTheOptionSaysSo)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    const QString receipt = dir.filePath(QStringLiteral("receipt.prn"));
    // The "file:" prefix sends the receipt's bytes into a file. The target is global, so it is
    // cleared at the end of the test.
    RawReceiptPrinter.Target = QStringLiteral("file:") + receipt;
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PiQmBillSaveAutoPrint = true; });
    struct Row {
        const char *name;
        const char *directPrint;
        bool ask;
        int answer;
        bool pdf, receipt;
    };
    // The three outcomes are a PDF alone, nothing at all and a receipt alone. The answer matters
    // in the second row, where the question is asked and IDNO has to stop the print.
    const Row rows[] = {
        {"report to the printer", "", false, ui::IDYES, true, false},
        {"asked first and declined", "", true, ui::IDNO, false, false},
        {"raw receipt", "1", false, ui::IDYES, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Both files are removed first, because the checks below go by existence and a file from
        // the row before would count as printed.
        QFile::remove(pdf);
        QFile::remove(receipt);
        SetOption(QStringLiteral("QmBillXsDirectPrint"), QLatin1String(r.directPrint));
        larktest::ChangeSettings([&r](TQmAppSettings &s) { s.PiQmBillSaveAutoPrintAsk = r.ask; });
        // Made anew for each row, so that texts holds the questions of this row alone.
        billtest::BoxAnswers boxes(r.answer);
        TBillXS *form = openDelivery();
        ASSERT_NE(form, nullptr);
        // The session's report object, made with the first form.
        QmApplication->Services().CreateReport(SysPublic)->RMReportQm1.PrintFileName = pdf;
        salestest::typeInto(form->DBEditItembh, QStringLiteral("K002"));
        enterLine(*form, QStringLiteral("HP003"), 2);
        form->QmBtnSave->click();
        const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        ASSERT_NE(billNo, QStringLiteral("NEW"));
        // The question has to appear exactly when the setting asks for it; a print without the
        // question and a question without the setting both fail.
        EXPECT_EQ(boxes.texts.contains(QStringLiteral("是否立即打印？")), r.ask);
        EXPECT_EQ(QFile::exists(pdf), r.pdf);
        EXPECT_EQ(QFile::exists(receipt), r.receipt);
        if (r.pdf) {
            QProcess text;
            // Needs the pdftotext program on the machine. The "-" makes it write to standard
            // output, and waitForFinished gives false when it cannot be started or takes longer
            // than 20 seconds.
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            ASSERT_TRUE(text.waitForFinished(20000));
            EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(billNo));
            // The print at save has to be counted on the server, and once.
            EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT PrintCount AS N FROM XS WHERE BillNo=:P1"), {billNo}, QStringLiteral("N")).toInt(),
                      1);
        }
        if (r.receipt) {
            QFile f(receipt);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The receipt is written in GBK, so the bytes are decoded before the bill number is
            // looked for.
            EXPECT_TRUE(io::fromGbk(f.readAll()).contains(billNo));
        }
        delete form;
    }
    SetOption(QStringLiteral("QmBillXsDirectPrint"), QString());
    larktest::ChangeSettings([](TQmAppSettings &s) {
        s.PiQmBillSaveAutoPrint = false;
        s.PiQmBillSaveAutoPrintAsk = false;
    });
    RawReceiptPrinter.Target.clear();
    // The report object reads through this session: the next one makes its own.
    delete QmApplication->Services().Report();
}

// Audit and print move a delivery along the picking flow only where the firm
// uses it; without it the state stays one the state combo can show.
TEST_F(SalesServer, AuditAndPrintMoveTheStateOnlyWithThePickingFlow)
{
    struct Row {
        const char *option;
        int audited, printed;
        const char *shown;
    };
    // Without the option the state stays 0 through both steps. With "1" the audit moves it from 0
    // to 3 and the print from 3 to 4, which the combo shows as 4.正在配货.
    const Row rows[] = {{"", 0, 0, "0.未出货"}, {"1", 3, 4, "4.正在配货"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.option);
        SetOption(QStringLiteral("BillXSUseBillState"), QLatin1String(r.option));
        billtest::BoxAnswers boxes(ui::IDYES);
        TBillXS *form = openDelivery();
        ASSERT_NE(form, nullptr);
        salestest::typeInto(form->DBEditItembh, QStringLiteral("K002"));
        enterLine(*form, QStringLiteral("HP003"), 1);
        form->QmBtnSave->click();
        const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        // Asks the server each time instead of the form's dataset, so a state changed on the
        // screen alone would not pass. The guid is read after the save, when the row exists.
        auto stored = [&guid] { return value(QStringLiteral("SELECT BillState AS V FROM XS WHERE IdenGuid=:P1"), {guid}); };
        form->QmBtnAuditing->click();
        EXPECT_EQ(stored(), r.audited);
        // The handler is called directly, without the print button, and after the audit, since the
        // expected 4 follows on the audited 3.
        form->QmEventReportPrintEvent(nullptr);
        EXPECT_EQ(stored(), r.printed);
        EXPECT_EQ(form->DBComboBoxBillState->currentText(), QString::fromUtf8(r.shown));
        delete form;
    }
    SetOption(QStringLiteral("BillXSUseBillState"), QString());
}

// The delivery's header carries the salesman's name, which the firm's
// delivery note prints beside "业务员".
TEST_F(SalesServer, ThePrintedDeliveryNamesItsSalesman)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K002"));
    form->SqlMaster->Edit();
    // Only the salesman's code is set; the name checked after the save, 李晓红, has to be filled in
    // from it.
    form->SqlMaster->FieldByName(QStringLiteral("Ywbh")).setValue(QStringLiteral("Y002"));
    enterLine(*form, QStringLiteral("HP003"), 1);
    form->QmBtnSave->click();
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("YwName")).asString(), QStringLiteral("李晓红"));
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PiQmBillF9Print = true; });
    QmApplication->Services().CreateReport(SysPublic)->RMReportQm1.PrintFileName = pdf;
    form->QmBtnPrintClick(nullptr);
    // Switched off right after the print and before the assertions, so that a failing one does not
    // leave it on for other tests.
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PiQmBillF9Print = false; });
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("业务员:李晓红"))) << printed.toStdString();
    delete form;
    delete QmApplication->Services().Report();
}

}  // namespace
