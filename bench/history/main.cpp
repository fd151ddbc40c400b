// Every step a clerk waits for, on account sets of 1,000 to 1,000,000 stored
// bills made by the server's demo-volume generator: a sales delivery opened,
// its customer taken, lines entered by barcode, by goods code and by a
// colour/size barcode, the bill saved and audited, another saved and voided,
// the first opened again by its number, and the browse page searching one
// day's bills. Each size runs
// in a child process of its own on a real larksrv over loopback, as a user
// would meet it; the sizes take turns in three passes, so a drift of the
// machine's load meets them alike. Printed: each step's median time per size and its time at
// the largest size over its time at the smallest; the last line is the worst
// of those ratios. Listing every bill grows with the bills by nature: it is
// timed up to 100,000 bills to show that it answers, not counted in the ratio.
//
// The account sets are kept under /var/tmp/lark-history between runs (the
// million takes minutes to make); a kept one is brought up to the current
// schema by larksrv --init. The quick run (LARK_BENCH_QUICK) takes two small
// sizes and two rounds, for CI.

#include "../BenchQuick.h"
#include "../SalesClerk.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataLayer.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"
#include "trade/BillXSFr.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Bumped when the generator's account set changes, so kept ones are made anew.
const char *const kVolumeVersion = "v2";
constexpr int kListAllUpTo = 100000;

const char *const kSteps[] = {"open a new delivery", "take its customer", "line by barcode", "line by goods code",
                              "line by colour/size barcode", "save the delivery", "audit it", "void it",
                              "open a bill by its number", "browse one day's bills"};

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QStringList column(const QString &sql, const QString &field)
{
    TDataSetQm rows;
    OpenSQL(sql, &rows);
    QStringList out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out << rows.FieldByName(field).asString();
    return out;
}

void say(const char *step, double t)
{
    std::printf("STEP\t%s\t%.3f\n", step, t);
    std::fflush(stdout);
}

// One delivery walked through: opened, customer, lines, saved, audited; a
// second one saved and voided; the first opened by its number, and the
// browse page searched for one day.
QString walk(const QStringList &barcodes, const QStringList &codes, const QString &colourSize, int round)
{
    QElapsedTimer t;
    t.start();
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    say("open a new delivery", ms(t));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->BillEvent->QmAllowmultiHpbh = true;
    t.restart();
    form->DBEditItembh->setText(QStringLiteral("K001"));
    form->DBEditItembh->setModified(true);
    form->DBEditItembh->UpdateData();
    say("take its customer", ms(t));
    for (int i = 0; i < 4; ++i) {
        t.restart();
        form->EditBar->setText(barcodes.at((round * 4 + i) % barcodes.size()));
        form->QmBillEditBarEnter();
        say("line by barcode", ms(t));
    }
    for (int i = 0; i < 2; ++i) {
        t.restart();
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(codes.at((round * 2 + i) % codes.size()));
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1.0);
        form->SqlDetail->Post();
        say("line by goods code", ms(t));
    }
    if (!colourSize.isEmpty()) {
        t.restart();
        form->EditBar->setText(colourSize);
        form->QmBillEditBarEnter();
        say("line by colour/size barcode", ms(t));
        // Its colour/size rows are not filled in here: the line goes again.
        form->SqlDetail->Delete();
    }
    t.restart();
    form->QmBtnSave->click();
    say("save the delivery", ms(t));
    const QString number = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    if (number == QStringLiteral("NEW") || form->QmBillCheckChang()) {
        delete form;
        return QStringLiteral("the delivery did not save");
    }
    t.restart();
    form->QmBtnAuditing->click();
    say("audit it", ms(t));
    delete form;

    // A second delivery of one line, saved and voided.
    form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->BillEvent->QmAllowmultiHpbh = true;
    form->EditBar->setText(barcodes.at(round % barcodes.size()));
    form->QmBillEditBarEnter();
    t.restart();
    form->QmBtnSave->click();
    say("save the delivery", ms(t));
    if (form->QmBillCheckChang()) {
        delete form;
        return QStringLiteral("the one-line delivery did not save");
    }
    QAction *voidItem = form->PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid"));
    t.restart();
    form->QmBillVoidClick(voidItem);
    say("void it", ms(t));
    delete form;

    t.restart();
    PendingBillNo = number;
    form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    say("open a bill by its number", ms(t));
    if (!form || form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != number) {
        delete form;
        return QStringLiteral("the saved delivery did not open by its number");
    }

    // The browse page searching the bills of one stored day: the volume's
    // days hold a hundred bills each at every size.
    form->QmBtnTabSwitch->click();
    const QString day = QDate::currentDate().addDays(-1 - round).toString(Qt::ISODate);
    form->DBDateTimeEditBegin->setText(day);
    form->DBDATETimeEditEnd->setText(day + QStringLiteral(" 23:59:59"));
    t.restart();
    form->QmBtnSearch->click();
    say("browse one day's bills", ms(t));
    delete form;
    return {};
}

// Every bill of the browse page: no dates, no state.
QString listAll()
{
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->QmBtnTabSwitch->click();
    form->DBDateTimeEditBegin->setText(QString());
    form->DBDATETimeEditEnd->setText(QString());
    QElapsedTimer t;
    t.start();
    form->QmBtnSearch->click();
    const double time = ms(t);
    std::printf("ROWS\t%d\n", form->SqlMaster->RecordCount());
    say("list all bills", time);
    delete form;
    return {};
}

int runChild(const QString &dataDir, int rounds, bool all)
{
    larktest::LarkServerProcess server(dataDir);
    if (const QString error = server.start(); !error.isEmpty()) {
        std::printf("ERROR\t%s\n", qPrintable(error));
        return 1;
    }
    const auto layer = std::make_unique<TQmDataLayer>();
    TSysData *session = LoginSalesClerk(server.tcpPort());
    // The volume's goods, each in stock in CK01.
    const QStringList barcodes = column(
        QStringLiteral("SELECT TOP 40 UnitBarcode FROM Hpdan WHERE Hpbh LIKE 'V%' ORDER BY Hpbh"), QStringLiteral("UnitBarcode"));
    const QStringList codes = column(
        QStringLiteral("SELECT TOP 40 Hpbh FROM Hpdan WHERE Hpbh LIKE 'V%' ORDER BY Hpbh DESC"), QStringLiteral("Hpbh"));
    const QStringList colourSize = column(
        QStringLiteral("SELECT TOP 1 b.Barcode FROM HpdanBarcode b JOIN Hpdan h ON h.Hpbh=b.Hpbh WHERE b.ColorBh<>'' "
                       "and h.IsSil=0 and h.IsScpc=0 and h.StopUse=0 ORDER BY b.Barcode"),
        QStringLiteral("Barcode"));
    QString error = barcodes.isEmpty() || codes.isEmpty() ? QStringLiteral("the account set has no volume goods") : QString();
    for (int round = 0; round < rounds && error.isEmpty(); ++round) {
        try {
            error = walk(barcodes, codes, colourSize.value(0), round);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (error.isEmpty() && all) {
        try {
            error = listAll();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty())
        std::printf("ERROR\t%s\n", qPrintable(error));
    larktest::CloseClientSession(session);
    server.stop();
    return error.isEmpty() ? 0 : 1;
}

// The kept account set of the size, made or brought up to date; empty on
// failure with the reason in *error.
QString accountSetOf(int bills, QString *error)
{
    const QString dir = QStringLiteral("/var/tmp/lark-history/%1-%2").arg(QLatin1String(kVolumeVersion)).arg(bills);
    const bool kept = QFileInfo::exists(dir + QStringLiteral("/.complete"));
    if (!kept)
        QDir(dir).removeRecursively();
    QDir().mkpath(QFileInfo(dir).path());
    QElapsedTimer t;
    t.start();
    QProcess p;
    QStringList args{QStringLiteral("--init"), dir};
    if (!kept)
        args << QStringLiteral("--demo-volume") << QString::number(bills);
    p.start(QStringLiteral(LARKSRV_PATH), args);
    if (!p.waitForFinished(3 * 3600 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("larksrv --init %1 failed: %2").arg(dir, QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    if (!kept) {
        QFile stamp(dir + QStringLiteral("/.complete"));
        stamp.open(QIODevice::WriteOnly);
        std::printf("made the account set of %d bills in %.1f s\n", bills, double(t.elapsed()) / 1000);
    }
    return dir;
}

struct SizeResult {
    std::map<QString, std::vector<double>> times;
    std::map<QString, double> median;
    QByteArray listedRows;
    QString error;
};

// One pass of a size in its own process; its times join those of the
// size's earlier passes.
void measure(const QString &program, const QString &dir, int rounds, bool all, SizeResult &r)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--child"), dir, QString::number(rounds), all ? QStringLiteral("1") : QStringLiteral("0")});
    if (!child.waitForFinished(3600 * 1000)) {
        child.kill();
        child.waitForFinished();
        r.error = QStringLiteral("the measuring process did not finish");
        return;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.value(0) == "STEP" && parts.size() == 3)
            r.times[QString::fromUtf8(parts[1])].push_back(parts[2].toDouble());
        else if (parts.value(0) == "ERROR")
            r.error = QString::fromUtf8(parts.value(1));
        else if (parts.value(0) == "ROWS")
            r.listedRows = parts.value(1);
    }
    for (auto &[step, v] : r.times) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        r.median[step] = sorted[sorted.size() / 2];
    }
    if (r.error.isEmpty() && child.exitCode() != 0)
        r.error = QStringLiteral("the measuring process failed");
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("--child"))
        return runChild(args.value(2), args.value(3).toInt(), args.value(4) == QStringLiteral("1"));
    const bool quick = BenchQuick();
    const std::vector<int> sizes = quick ? std::vector<int>{200, 2000} : std::vector<int>{1000, 10000, 100000, 1000000};
    const int rounds = quick ? 2 : 7;
    // The machine's load drifts over a run: the sizes take turns, pass after
    // pass, so that each size meets the same load.
    const int passes = quick ? 1 : 3;
    std::vector<QString> dirs;
    for (int bills : sizes) {
        QString error;
        dirs.push_back(accountSetOf(bills, &error));
        if (dirs.back().isEmpty()) {
            std::printf("%s\n", qPrintable(error));
            return 1;
        }
    }
    std::vector<SizeResult> results(sizes.size());
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < sizes.size(); ++i) {
            measure(args.value(0), dirs[i], rounds, pass == 0 && sizes[i] <= kListAllUpTo, results[i]);
            if (!results[i].error.isEmpty()) {
                std::printf("%d bills: %s\n", sizes[i], qPrintable(results[i].error));
                return 1;
            }
        }
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::printf("%d bills:\n", sizes[i]);
        if (!results[i].listedRows.isEmpty())
            std::printf("  list all bills: %s rows\n", results[i].listedRows.constData());
        for (const auto &[step, t] : results[i].median)
            std::printf("  %s: %.1f ms\n", qPrintable(step), t);
    }
    std::fflush(stdout);
    std::printf("median ms per step at %d", sizes.front());
    for (size_t i = 1; i < sizes.size(); ++i)
        std::printf(" / %d", sizes[i]);
    std::printf(" bills, and the last over the first:\n");
    double worst = 0;
    for (const char *step : kSteps) {
        const QString name = QLatin1String(step);
        if (!results.front().median.count(name) || !results.back().median.count(name))
            continue;
        std::printf("  %s:", step);
        for (const SizeResult &r : results)
            std::printf(" %.1f", r.median.count(name) ? r.median.at(name) : 0.0);
        const double ratio = results.back().median.at(name) / results.front().median.at(name);
        std::printf("  ratio %.2f\n", ratio);
        worst = std::max(worst, ratio);
    }
    std::printf("ratio: %.2f\n", worst);
    return 0;
}
