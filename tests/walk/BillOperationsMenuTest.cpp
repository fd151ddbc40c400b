// Items of a bill window's operations menu that act on their own, chosen by
// keyboard from the menu Alt+O opens, in the whole program against its
// server: the import from the account's default file (the lines read back
// from the server after the save), the volume of the lines, and the export
// of the browse page's list (the workbook read back).

#include "support/Workbook.h"
#include "WalkSupport.h"

#include "core/QmAccountOption.h"
#include "documents/QmBillDataFx.h"
#include "platform/io/TableSource.h"

#include <QDesktopServices>
#include <QMdiSubWindow>
#include <QMenu>
#include <QUrl>


using namespace walk;

namespace {

// The rows go as given to a sheet named 明细. The caller puts the field names in the first row, as
// no heading is added here.
void writeBook(const QString &path, const QList<QStringList> &rows)
{
    testbook::writeBook(path, rows, "明细");
}

// The files the program hands to the desktop's opener.
class Opened : public QObject
{
    Q_OBJECT
public:
    // Local paths in the order they were opened. The list is not cleared, so its size also shows
    // that a later command opened nothing more.
    QStringList files;
    // The handler is called by the slot's name, so "open" must stay a slot of a Q_OBJECT class.
    // While this object lives, file links end up here and start no desktop program.
    Opened() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration holds for the whole process and points at this object, so it must be gone
    // before the object is.
    ~Opened() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

// openNew() must succeed before the other helpers are used, as they all work on the bill it leaves
// in the window. choose() and save() first bring the keyboard back into that window.
class BillOperationsMenu : public ProgramSuite
{
protected:
    // Turns null by itself if the window is deleted. Each openNew() sets it anew.
    QPointer<TQmBillData> bill;
    QTemporaryDir dir;

    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The bill window of a main-window command with a new bill, its partner typed.
    bool openNew(const char *item, const char *partner)
    {
        command(QLatin1String(item));
        if (!WaitUntil([&] { return qobject_cast<TQmBillData *>(front()) != nullptr; }))
            return false;
        bill = qobject_cast<TQmBillData *>(front());
        // The result is not looked at here: a dataset that stays closed shows in the wait for the
        // number NEW below.
        WaitUntil([&] { return bill->SqlMaster->Active(); });
        // Keys go to the widget with the focus. With the focus outside the bill, F5 would not
        // reach its window, so the lines' grid takes it first.
        if (!QApplication::focusWidget() || !bill->isAncestorOf(QApplication::focusWidget()))
            bill->DBGridQm1->setFocus();
        Press(Qt::Key_F5);
        // NEW stands in the number until the bill is saved; save() relies on that to see that a
        // real number came.
        if (!WaitUntil([&] { return bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("NEW"); }))
            return false;
        // A null partner leaves the header as it is. Ctrl+A selects what the editor holds, so that
        // the typed code replaces it instead of being added to it.
        if (partner) {
            auto *editor = bill->findChild<QWidget *>(QStringLiteral("DBEditItembh"));
            QTest::mouseClick(editor, Qt::LeftButton);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(partner));
            Press(Qt::Key_Return);
        }
        return true;
    }

    // A message box closed hands the activation back, as the window manager does.
    void backInFront()
    {
        auto inBill = [&] { return QApplication::focusWidget() && bill->isAncestorOf(QApplication::focusWidget()); };
        if (inBill())
            return;
        main->activateWindow();
        QApplication::setActiveWindow(main);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(bill->parentWidget()))
            main->MdiArea->setActiveSubWindow(sub);
        WaitUntil(inBill, 3000);
    }

    // Alt+O, then the item chosen in the opened menu by Return; what the
    // clerk was told on the way.
    QStringList choose(const char *name)
    {
        backInFront();
        // Counted before anything is pressed, so that the result holds only the messages of this
        // choice: with 2 boxes already there, the list returned starts at the third.
        const int boxes = shown->boxes.size();
        QAction *item = bill->PopupOperation->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(item, nullptr) << name;
        bool chosen = false, handled = false;
        shown->expected = [](QWidget *w) { return qobject_cast<QMenu *>(w) != nullptr; };
        // The menu is served from a timer because showing it may block in an event loop of its
        // own, where the lines after the key press would not run until it closes. The timer still
        // fires there.
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the key is sent: the chosen command may run an event loop itself, and
            // another tick would then press keys in whatever popup is open.
            timer.stop();
            chosen = item && menu->actions().contains(item) && item->isEnabled() && item->isVisible();
            if (chosen)
                menu->setActiveAction(item);
            // An item that is not on offer ends in Escape, so the menu closes anyway and the test
            // fails with a message instead of hanging on an open popup.
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
            handled = true;
        });
        timer.start();
        // Alt+O may only put the keyboard on the button without opening the menu; Space then
        // presses it. After three rounds without a menu the expectation below reports the state.
        for (int i = 0; i < 3 && !handled; ++i) {
            Press(Qt::Key_O, Qt::AltModifier);
            WaitUntil([&] { return handled; }, 1500);
            if (!handled && QApplication::focusWidget() == bill->QmBtnOperation) {
                Press(Qt::Key_Space);
                WaitUntil([&] { return handled; }, 3000);
            }
        }
        WaitUntil([] { return !QApplication::activePopupWidget(); }, 10000);
        WaitForServer();
        QTest::qWait(50);
        shown->expected = {};
        EXPECT_TRUE(chosen) << name << " was not offered (menu " << (handled ? "opened" : "not opened") << ", item enabled "
                            << (item && item->isEnabled()) << ", visible " << (item && item->isVisible()) << ", keyboard on "
                            << Describe(QApplication::focusWidget()).toStdString() << ")";
        return shown->boxes.mid(boxes);
    }

    // Walks the dataset itself, so its cursor is left past the last line.
    QStringList codes() const
    {
        QStringList out;
        TDataSetQm *D = bill->SqlDetail;
        for (D->First(); !D->Eof(); D->Next())
            out << D->FieldByName(QStringLiteral("Hpbh")).asString();
        return out;
    }

    bool save()
    {
        backInFront();
        Press(Qt::Key_S, Qt::AltModifier);
        // Both conditions are needed: a number other than NEW shows that one was given, no pending
        // changes that the header is written.
        const bool saved = WaitUntil([&] {
            const QString no = bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
            return no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        });
        if (!saved)
            ADD_FAILURE() << "not saved: keyboard on " << Describe(QApplication::focusWidget()).toStdString() << ", number "
                          << bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().toStdString() << ", changes "
                          << bill->SqlMaster->ChangeCount() << ", save enabled " << bill->QmBtnSave->isEnabled();
        return saved;
    }
};

TEST_F(BillOperationsMenu, TheDefaultFileImportsLinesWhoseVolumeIsToldAndTheSaveStoresThem)
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(openNew("NBillXsOrder", "K001"));

    // No file named, then a file that is not there: the clerk is told, no line comes.
    SetOption(QStringLiteral("QmBillImportDefaultFile"), QString());
    EXPECT_EQ(choose("NBillImport2"), QStringList{QStringLiteral("没有设置导入默认文件，请在帐套选项的“导入默认文件”中指定。")});
    SetOption(QStringLiteral("QmBillImportDefaultFile"), file("gone.xlsx"));
    EXPECT_EQ(choose("NBillImport2"), QStringList{QStringLiteral("导入默认文件不存在：") + QDir::toNativeSeparators(file("gone.xlsx"))});
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 0);

    // Length in metres, width and height in millimetres.
    writeBook(file("default.xlsx"), {{"Hpbh", "S_SLUnit", "HpLen", "HpWidth", "HpHeight", "HpDensity"},
                                     {"HP001", "2", "2", "500", "10", "7.85"},
                                     {"HP031", "3", "1", "1000", "20", "0"}});
    SetOption(QStringLiteral("QmBillImportDefaultFile"), file("default.xlsx"));
    EXPECT_EQ(choose("NBillImport2"), QStringList());
    ASSERT_EQ(codes(), QStringList({"HP001", "HP031"}));

    // 2 x 0.5 x 0.01 and 1 x 1 x 0.02; only the first line has a density.
    EXPECT_EQ(choose("NBillCalcSl"), QStringList{QStringLiteral("2行明细，体积合计：0.03 立方米，重量合计：0.0785")});
    // The calculation only tells and adds no line. The quantities 2 and 3 do not enter it: the
    // volume is 0.01 + 0.02 = 0.03, where counting them would give 0.08. The weight is 0.01 x 7.85
    // = 0.0785, the second line's density being 0.
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 2);

    ASSERT_TRUE(save()) << shown->boxes.join(u'|').toStdString();
    // Read from the database file and not from the window's dataset, which would show the lines
    // even if they had not been stored.
    StoredRows db(dbFile());
    const QList<StoredRows::Row> stored = db.rows(
        QStringLiteral("SELECT Hpbh, S_SLUnit FROM XSOrderMx WHERE BillGuid=? ORDER BY Hpbh"),
        {bill->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString()});
    ASSERT_EQ(stored.size(), 2) << db.error().toStdString();
    EXPECT_EQ(stored[0].value(QStringLiteral("hpbh")), QStringLiteral("HP001"));
    EXPECT_DOUBLE_EQ(stored[0].value(QStringLiteral("s_slunit")).toDouble(), 2);
    EXPECT_EQ(stored[1].value(QStringLiteral("hpbh")), QStringLiteral("HP031"));
    EXPECT_DOUBLE_EQ(stored[1].value(QStringLiteral("s_slunit")).toDouble(), 3);
    SetOption(QStringLiteral("QmBillImportDefaultFile"), QString());
}

TEST_F(BillOperationsMenu, ABillWhoseLinesHaveNoDensityHasNoVolume)
{
    ASSERT_TRUE(openNew("NBillJH", "G001"));
    // No line was typed or imported, so there is nothing to add up and the clerk gets this text
    // instead of totals of zero.
    EXPECT_EQ(choose("NBillCalcSl"), QStringList{QStringLiteral("本单据的明细没有长、宽、高和密度，不能计算体积。")});
}

TEST_F(BillOperationsMenu, TheListOfTheBrowsePageGoesToAWorkbookThatIsOpened)
{
    ASSERT_TRUE(dir.isValid());
    QStringList saved;
    // Two bills, so that the list has more than one row to compare.
    for (const char *qty : {"2", "3"}) {
        ASSERT_TRUE(openNew("NBillXs", "K001"));
        Press(Qt::Key_F2);
        Type(QStringLiteral("HP001"));
        Press(Qt::Key_Return);
        Type(QLatin1String(qty));
        Press(Qt::Key_Return);
        ASSERT_TRUE(save()) << shown->boxes.join(u'|').toStdString();
        saved << bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    }

    // The browse page by its key.
    Press(Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return bill->DBGridQm2->isVisible(); })) << Describe(QApplication::focusWidget()).toStdString();
    // On the browse page the master dataset holds the list of bills. It may fill after the grid
    // shows, hence the wait for rows before they are counted.
    ASSERT_TRUE(WaitUntil([&] { return bill->SqlMaster->Active() && bill->SqlMaster->RecordCount() > 0; }));
    const int listed = bill->SqlMaster->RecordCount();

    QString proposed;
    // Answers the choice of a file in place of a dialog. It refers to a local variable, so it is
    // taken away again after the export.
    bill->FileChoice.save = [&](const QString &p) {
        proposed = p;
        return file("list.xls");
    };
    // Lives to the end of the test, so it also covers the cancelled choice.
    Opened opened;
    EXPECT_EQ(choose("NBillListExp"), QStringList());
    bill->FileChoice.save = {};
    EXPECT_EQ(proposed, bill->windowTitle() + QStringLiteral(".xls"));
    // Our writer makes a workbook of today's format, and names it so.
    ASSERT_EQ(opened.files, QStringList{file("list.xlsx")});

    // Every bill of the list is a row of the sheet (title and footer rows aside).
    QStringList numbers;
    TDataSetQm *M = bill->SqlMaster;
    for (M->First(); !M->Eof(); M->Next())
        numbers << M->FieldByName(QStringLiteral("BillNo")).asString();
    EXPECT_EQ(numbers.size(), listed);
    for (const QString &no : saved)
        EXPECT_TRUE(numbers.contains(no)) << no.toStdString();
    auto book = io::openTableSource(file("list.xlsx"));
    const db::DataPacket rows = book->readTable(book->tableNames().value(0));
    // The sheet is headed by the grid's titles, not by field names: the BillNo column is found in
    // the grid, then the part of its title before the first | is looked up in the sheet. The check
    // below must come before the index is used, as -1 cast to size_t would be far out of range.
    int numberColumn = -1;
    for (int i = 0; i < bill->DBGridQm2->columnCountEx() && numberColumn < 0; ++i)
        if (bill->DBGridQm2->column(i).fieldName.compare(QStringLiteral("BillNo"), Qt::CaseInsensitive) == 0)
            numberColumn = rows.fieldIndex(bill->DBGridQm2->column(i).title.section(u'|', 0, 0));
    ASSERT_GE(numberColumn, 0);
    QStringList written;
    // Only rows with a listed number are kept, which drops title and footer. A bill written twice
    // is kept twice and fails the comparison.
    for (const auto &row : rows.rows)
        if (numbers.contains(row[size_t(numberColumn)].toString()))
            written << row[size_t(numberColumn)].toString();
    // Sorted on both sides, as the order of the rows is not tested.
    numbers.sort();
    written.sort();
    EXPECT_EQ(written, numbers);

    // A cancelled choice writes and opens nothing.
    bill->FileChoice.save = [](const QString &) { return QString(); };
    EXPECT_EQ(choose("NBillListExp"), QStringList());
    bill->FileChoice.save = {};
    EXPECT_EQ(opened.files.size(), 1);
}

}  // namespace

#include "BillOperationsMenuTest.moc"
