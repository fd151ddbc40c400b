/*
 * Prints a receipt as plain text and ESC/POS commands on a raw printer. QmDirectPrintPosBill runs
 * the order: StartPrinter, header, rows, footer, EndPrinter, ClosePrinter. PrintStr only collects
 * lines in m_jobText, and EndPrinter encodes and sends them together. Layout lines pass through
 * QmDirectPrintExpString, which takes a parsed Band from the cache and fills its "@" tokens from
 * the data set through resolve and tokenValue. IsPrintHeader and FPrintBillNo carry state from the
 * header to the footer.
 */
#include "core/QmPrint.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "platform/db/ClientDataSet.h"
#include "platform/io/Gbk.h"
#include "platform/io/IniFile.h"
#include "platform/io/RawPrinter.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QScopeGuard>
#include <QDir>
#include <QFile>

using fields::num;
using fields::same;

TQmPrint RawReceiptPrinter;

namespace {

const QString kEsc = QStringLiteral("\x1B");

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// Only these types get number formatting and alignment in tokenValue; integers print as their
// field text.
bool isFloatField(const db::Field &f)
{
    switch (f.dataType()) {
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Width in printer columns: ASCII takes one and anything else two, so "NO:单" is 5. Padding must
// use this and not size().
int AnsiLength(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

TQmPrint::TQmPrint() = default;
TQmPrint::~TQmPrint() = default;

QString TQmPrint::option(const char *name) const
{
    // A closed option table, a missing field and an empty value all give an empty text, which
    // callers take as "print no line".
    if (!SqlPosOption || !SqlPosOption->Active())
        return {};
    const db::Field *f = SqlPosOption->FindField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

void TQmPrint::StartPrinter()
{
    // An open job is kept, so lines already collected for it are not lost.
    if (m_job)
        return;
    QString target = Target;
    // The printer set in Target goes first; the local ini file is asked only when it is empty.
    if (target.isEmpty() && LocalIni)
        target = LocalIni->readString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"));
    m_job = std::make_unique<io::RawPrintJob>(target, QStringLiteral("POS"));
    m_jobText.truncate(0);
}

void TQmPrint::EndPrinter()
{
    if (!m_job)
        return;
    // The job is moved out first, so m_job is empty even when writing or finishing throws, and the
    // next StartPrinter opens a new one.
    std::unique_ptr<io::RawPrintJob> job = std::move(m_job);
    // The code page has no state between characters: the job's lines are
    // converted at once, as a receipt's score of lines each opening the
    // converter would cost more than the printing.
    job->write(io::toGb18030(m_jobText));
    // Emptied, not released: the next receipt is about as long.
    m_jobText.truncate(0);
    job->finish();
}

void TQmPrint::ClosePrinter()
{
    // Drops a job that is still open without writing its text. Clearing m_logChecked makes the
    // next line printed look for the log file again.
    m_job.reset();
    m_jobText.truncate(0);
    m_logChecked = false;
}

bool TQmPrint::PrintStr(const QString &S)
{
    try {
        // Without an open job the line goes to the log alone.
        if (m_job) {
            m_jobText += S;
            m_jobText += QLatin1String("\r\n");
        }
        // The file is looked for once until ClosePrinter, not for each line. It is never created
        // here: logging is on exactly when PrnLog.Txt already exists in the program's folder.
        if (!m_logChecked) {
            m_logChecked = true;
            const QString path = QDir(MyLocale.AppPath).filePath(QStringLiteral("PrnLog.Txt"));
            m_logPath = !MyLocale.AppPath.isEmpty() && QFile::exists(path) ? path : QString();
        }
        if (m_logPath.isEmpty())
            return true;
        QFile log(m_logPath);
        if (log.open(QIODevice::Append))
            log.write(io::toGb18030(S) + "\r\n");
    } catch (...) {
    }
    return true;
}

void TQmPrint::QmDirectPrintPosBill(db::DataSet &DataSet, db::ClientDataSet &DataSetMx, db::DataSet *DataSetRag,
                                    const QString &vItemmc, double JF, double vSaveJe, bool vKnife)
{
    Itemmc = vItemmc;
    QString error;
    try {
        // An exception in this block is kept in error and does not skip the closing steps: the
        // lines collected so far are still sent.
        StartPrinter();
        if (!IsPrintHeader)
            QmDirectPrintHeader(DataSet);
        // Printed as it stands, without expansion, so "@" and "#" have no meaning in this line.
        PrintStr(FPageHeader3);
        PrintStr(QString(FLineCharNum, u'-'));
        const QString filter = DataSetMx.Filter();
        const bool filtered = DataSetMx.Filtered();
        // Runs on leaving the block, also by an exception, so the bill's lines get their filter
        // back.
        const auto restore = qScopeGuard([&DataSetMx, filter, filtered] {
            if (!filter.isEmpty()) {
                DataSetMx.setFilter(filter);
                DataSetMx.setFiltered(filtered);
            }
        });
        // A filter set in the grid must not leave lines off the receipt.
        DataSetMx.setFiltered(false);
        // The walk is the printer's: the bill's grid and its per-line
        // handlers (the stock panel asks the server) do not follow it.
        const db::ControlsDisabler quiet(DataSetMx);
        for (DataSetMx.First(); !DataSetMx.Eof(); DataSetMx.Next())
            QmDirectPrintRow(DataSetMx, DataSetRag, true);
        QmDirectPrintFooter(DataSet, JF, vSaveJe);
        if (vKnife) {
            // ESC @ resets the printer, then GS V 1 makes a partial cut.
            PrintStr(kEsc + u'@');
            PrintStr(QStringLiteral("\x1DV") + QChar(1));
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    try {
        EndPrinter();
    } catch (const std::exception &e) {
        // The first error is the one reported; a later one from closing is usually its
        // consequence.
        if (error.isEmpty())
            error = QString::fromUtf8(e.what());
    }
    ClosePrinter();
    // A failed receipt may have stopped before the footer cleared the flag; left set, it would
    // make the next receipt start without a header.
    IsPrintHeader = IsPrintHeader && error.isEmpty();
    if (!error.isEmpty())
        MsgBox(QStringLiteral("硬字库打印失败!") + u'\n' + error, ui::MB_ICONERROR);
}

void TQmPrint::QmDirectPrintHeader(db::DataSet &DataSet)
{
    IsPrintHeader = true;
    // Cleared here and set when a BillNo token is printed; the footer reads it, so the header has
    // to come before the lines that may hold that token.
    FPrintBillNo = false;
    PrintStr(kEsc + u'@');
    QString title = option("BillTitle1");
    if (!title.isEmpty()) {
        if (title.size() < FLineCharNum)
            title = QString((FLineCharNum - int(title.size())) / 2, u' ') + title;
        const db::Field *zoom = SqlPosOption ? SqlPosOption->FindField(QStringLiteral("IsZoomTitle")) : nullptr;
        // ESC ! 16 doubles the height but not the width, so the blanks put in front for centring
        // still fit; ESC ! 0 goes back to normal. The commands are added after the centring, which
        // therefore does not count them.
        if (zoom && zoom->asBoolean())
            title = kEsc + QStringLiteral("!") + QChar(16) + title + QStringLiteral("\r\n") + kEsc + QStringLiteral("!") + QChar(0);
        PrintStr(title);
    }
    for (const char *name : {"BillTitle2", "BillTitle3"})
        if (const QString t = option(name); !t.isEmpty())
            PrintStr(t);
    for (const QString *band : {&FPageHeader1, &FPageHeader2})
        if (!band->isEmpty())
            PrintStr(QmDirectPrintExpString(*band, DataSet));
}

void TQmPrint::QmDirectPrintRow(db::DataSet &DataSetMx, db::DataSet *DataSetRag, bool)
{
    // The first band is printed even when empty, giving a blank line; the other two are left out
    // when empty.
    PrintStr(QmDirectPrintExpString(FDataBand1, DataSetMx));
    for (const QString *band : {&FDataBand2, &FDataBand3})
        if (!band->isEmpty())
            PrintStr(QmDirectPrintExpString(*band, DataSetMx));
    if (!DataSetRag || !DataSetRag->Active())
        return;
    for (DataSetRag->First(); !DataSetRag->Eof(); DataSetRag->Next()) {
        const double qty = num(*DataSetRag, "S_SL");
        if (qty == 0)
            continue;
        // The quantity is set right in five columns: "12" behind 20 blanks, cut to its last five
        // characters, is three blanks and "12".
        const QString q = QString(20, u' ') + FormatFloatHashes(qty, 2);
        PrintStr(QStringLiteral("  颜色:") + DataSetRag->FieldByName(QStringLiteral("ColorName")).asString().trimmed()
                 + QStringLiteral(" 尺码:") + DataSetRag->FieldByName(QStringLiteral("SizeName")).asString().trimmed()
                 + q.right(5));
    }
}

void TQmPrint::QmDirectPrintFooter(db::DataSet &DataSet, double JF, double vSaveJe)
{
    PrintStr(QString(FLineCharNum, u'-'));
    for (const QString *band : {&FDataSum1, &FDataSum2, &FDataSum3})
        if (!band->isEmpty())
            PrintStr(QmDirectPrintExpString(*band, DataSet));
    // Without a JF field the bill has no points, and this whole part, the total in the argument JF
    // included, is left out.
    if (DataSet.FindField(QStringLiteral("JF"))) {
        if (DataSet.FindField(QStringLiteral("JFDec9")) && num(DataSet, "JFDec9") != 0)
            PrintStr(QStringLiteral("本单积分冲减:") + FloatToStr(num(DataSet, "JFDec9")) + QStringLiteral("  优惠:")
                     + FloatToStr(num(DataSet, "J_JFDis9")));
        QString line;
        if (num(DataSet, "jF") != 0)
            line = QStringLiteral("本单积分增加:") + FloatToStr(num(DataSet, "Jf"));
        if (num(DataSet, "jFDec") != 0)
            line += QStringLiteral("  减少:") + FloatToStr(num(DataSet, "JfDec"));
        // Gain and loss share one line, which appears when at least one of them is not zero.
        if (!line.isEmpty())
            PrintStr(line);
        if (JF != 0)
            PrintStr(QStringLiteral("累积积分:") + FloatToStr(JF));
    }
    const std::pair<const char *, QString> payments[] = {{"J_Bank", QStringLiteral("银行卡支付:")},
                                                         {"J_IDCard", QStringLiteral("一卡通支付:")},
                                                         {"J_WXPay", QStringLiteral("微信支付:")},
                                                         {"J_Card", QStringLiteral("会员卡支付:")}};
    for (const auto &[field, label] : payments)
        if (const double v = num(DataSet, field); v != 0)
            PrintStr(label + money(v));
    // A balance of -1 means there is none to show, while 0 is printed as 0.00.
    if (vSaveJe > -1)
        PrintStr(QStringLiteral("会员卡余额:") + money(vSaveJe));
    // The number is added only when no layout line since the header has shown it, so it does not
    // appear twice.
    if (!FPrintBillNo)
        PrintStr(QStringLiteral("NO:") + (DataSet.FindField(QStringLiteral("BillNo")) ? DataSet.FieldByName(QStringLiteral("BillNo")).asString() : QString()));
    for (const char *name : {"BillFoot1", "BillFoot2", "BillFoot3", "BillFoot4"})
        if (const QString t = option(name); !t.isEmpty())
            PrintStr(t);
    const int blank = SqlPosOption && SqlPosOption->Active() && SqlPosOption->FindField(QStringLiteral("PrintBlankBrow"))
                          ? SqlPosOption->FieldByName(QStringLiteral("PrintBlankBrow")).asInteger()
                          : 0;
    for (int i = 0; i < blank; ++i)
        PrintStr(QString());
    // The next receipt prints its own header again.
    IsPrintHeader = false;
}

// One "@" name of a layout, with its special cases worked out once at parsing so that printing a
// row compares no names. The found fields are a cache filled by resolve, mutable because the
// parsed Band is handed out const.
struct TQmPrint::Token
{
    enum Kind { Field, Id, Unit, Machine, ItemName } kind = Field;
    QString name;
    // Only blanks follow on the line: the value is set against its right edge.
    bool restBlank = false;
    // The fields the token reads, for the fields they were found among: a
    // receipt's lines are printed by the same few tokens over and over.
    mutable quint64 foundIn = 0;
    // These pointers belong to the data set and may be used only while foundIn equals its
    // fieldsGeneration().
    mutable db::Field *found = nullptr;
    // The second field a token needs, which depends on its kind: a unit name, the machine, the
    // amount to subtract or the discount rate. aux2 serves the price token alone.
    mutable db::Field *aux = nullptr;
    mutable db::Field *aux2 = nullptr;
    bool unitQty = false, barcode = false, money = false, billNo = false, netTotal = false, los = false, withUnit = false,
         price = false, discount = false;
};

// A layout line after parsing: its pieces in printing order, with the tokens kept apart and
// referred to by index.
struct TQmPrint::Band
{
    struct Piece
    {
        enum Kind { Text, Value, Column } kind;
        QString text;
        int at = 0;  // the token of a value, the column of a "#"
    };
    std::vector<Piece> pieces;
    std::vector<Token> tokens;
};

// Parses a layout line once and keeps it under its full text, so a changed layout is simply a new
// entry. The reference returned holds until the cache is emptied, which a later call may do.
const TQmPrint::Band &TQmPrint::band(const QString &S)
{
    if (const auto found = m_bands.constFind(S); found != m_bands.constEnd())
        return **found;
    auto b = std::make_shared<Band>();
    // A name ends at a blank, "#", "@" or the end of the line, so two tokens may stand side by
    // side.
    auto isStop = [&](qsizetype i) { return i >= S.size() || S[i] == u' ' || S[i] == u'#' || S[i] == u'@'; };
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (c == u'@') {
            qsizetype end = i + 1;
            while (!isStop(end))
                ++end;
            Token t;
            t.name = S.mid(i + 1, end - i - 1);
            t.restBlank = S.mid(end).trimmed().isEmpty();
            const QString &n = t.name;
            t.kind = same(n, "ID") ? Token::Id
                     : same(n, "UN") ? Token::Unit
                     : same(n, "MACH") ? Token::Machine
                     : same(n, "itemmc") ? Token::ItemName
                                         : Token::Field;
            t.unitQty = same(n, "S_SLUN") || same(n, "S_HPUN");
            t.barcode = same(n, "Barcode");
            t.money = n.startsWith(QStringLiteral("J_"), Qt::CaseInsensitive);
            t.billNo = same(n, "BillNo");
            t.netTotal = same(n, "j_jehssum");
            t.los = same(n, "J_FkLos");
            t.withUnit = same(n, "S_HPUN");
            t.price = same(n, "D_DJ");
            t.discount = same(n, "j_jezkesum");
            b->pieces.push_back({Band::Piece::Value, {}, int(b->tokens.size())});
            b->tokens.push_back(std::move(t));
            // Steps back by one because the loop adds one, so the character that ended the name is
            // handled next: in "@BillNo #" the name ends at index 7 and i becomes 6.
            i = end - 1;
        } else if (c == u'#') {
            // In a plain ASCII layout this is the index of the "#": in "@S_SL    #" it is 9, so
            // the text before it is brought to 9 columns.
            b->pieces.push_back({Band::Piece::Column, {}, AnsiLength(S.mid(1, i))});
        } else if (!b->pieces.empty() && b->pieces.back().kind == Band::Piece::Text) {
            // Neighbouring characters are joined into one piece, so a caption is appended in one
            // go.
            b->pieces.back().text += c;
        } else {
            b->pieces.push_back({Band::Piece::Text, QString(c), 0});
        }
    }
    // A register has a handful of layouts; a cache grown past them is of
    // texts that were never layouts.
    if (m_bands.size() >= 256)
        m_bands.clear();
    return **m_bands.insert(S, std::move(b));
}

void TQmPrint::resolve(const Token &t, db::DataSet &DataSet)
{
    // The generation number alone decides whether the pointers still hold, so one layout can serve
    // several data sets as long as their numbers differ.
    if (t.foundIn == DataSet.fieldsGeneration())
        return;
    auto field = [&DataSet](const QString &name) { return DataSet.FindField(name); };
    db::Field *f = nullptr;
    t.aux = t.aux2 = nullptr;
    switch (t.kind) {
    case Token::Unit:
        t.aux = field(QStringLiteral("HPUNITNAME"));
        break;
    case Token::Machine:
        t.aux = field(QStringLiteral("MachineID"));
        break;
    case Token::Id:
    case Token::ItemName:
        break;
    case Token::Field:
        f = field(t.name);
        if (!f) {
            // Fallbacks under other names let one layout work on data sets that name their fields
            // differently; a token J_JE, for one, also finds J_JESUM.
            if (t.unitQty) {
                f = field(QStringLiteral("S_SLUnit"));
                if (!f)
                    f = field(QStringLiteral("S_SLUnitSUM"));
            } else if (t.barcode) {
                f = field(QStringLiteral("UnitBarcode"));
            } else if (t.money) {
                f = field(t.name + QStringLiteral("SUM"));
            }
        }
        if (t.netTotal)
            t.aux = field(QStringLiteral("J_FkLos"));
        else if (t.withUnit)
            t.aux = field(QStringLiteral("HpUnitName"));
        else if (t.price) {
            t.aux = field(QStringLiteral("ZK"));
            t.aux2 = field(QStringLiteral("IsSpecial"));
        }
        break;
    }
    // A field that was not found is remembered as null too, so it is not searched for again on
    // each row.
    t.found = f;
    t.foundIn = DataSet.fieldsGeneration();
}

// The value of one token as text. result is what the line holds so far; it is only read, to work
// out the alignment.
QString TQmPrint::tokenValue(const Token &t, const QString &result, db::DataSet &DataSet)
{
    resolve(t, DataSet);
    switch (t.kind) {
    case Token::Id:
        return QString::number(DataSet.RecNo()) + u'>';
    case Token::Unit:
        return t.aux ? t.aux->asString() : QString();
    case Token::Machine:
        return t.aux ? t.aux->asString().right(6) : QString();
    case Token::ItemName:
        return Itemmc;
    case Token::Field:
        break;
    }
    db::Field *f = t.found;
    if (!f)
        return {};
    // Texts and integers return here and are never set against the right edge.
    if (!isFloatField(*f)) {
        QString text = f->asString();
        if (t.billNo) {
            text.remove(QStringLiteral("0000-"));
            FPrintBillNo = true;
        }
        return text;
    }
    double v = f->asFloat();
    // The total is shown less the whole-bill reduction: 100 with a J_FkLos of 5 prints as 95.00.
    if (t.netTotal && t.aux)
        v -= t.aux->asFloat();
    if (t.los && v < 0)
        v = 0;
    QString text = t.money ? money(v) : FormatFloatHashes(v, 2);
    if (t.withUnit) {
        // A unit that starts with a digit needs the slash, or it would run into the quantity: 2
        // and "10包" give "2/10包", while "包" gives "2包".
        if (const db::Field *u = t.aux; u && !u->asString().isEmpty())
            text += (u->asString().at(0).isDigit() ? QStringLiteral("/") : QString()) + u->asString();
    }
    if (t.price) {
        // A discount rate above zero goes before the special-price mark; the two are not shown
        // together.
        if (t.aux && t.aux->asFloat() > 0)
            text += u'/' + t.aux->asString();
        else if (t.aux2 && t.aux2->asBoolean())
            text += QStringLiteral("特价");
    }
    // A zero amount loses its label as well, so the receipt shows no empty discount.
    if (t.discount)
        text = v == 0 ? QString() : QStringLiteral("折扣优惠:") + text;
    if (t.los)
        text = v <= 0 ? QString() : QStringLiteral("整单优惠:") + text;
    // Only the last value of a line moves to the right edge, and not when a caption ending in ":"
    // precedes it or it carries a label itself. On a line of 32 columns with 10 used, a value of 5
    // gets 17 blanks.
    if (!result.endsWith(u':') && t.restBlank && !text.contains(u':')) {
        const int pad = FLineCharNum - AnsiLength(result) - AnsiLength(text);
        if (pad > 0)
            text = QString(pad, u' ') + text;
    }
    return text;
}

QString TQmPrint::QmDirectPrintExpString(const QString &S, db::DataSet &DataSet)
{
    const Band &b = band(S);
    QString result;
    result.reserve(FLineCharNum + 8);
    for (const Band::Piece &p : b.pieces) {
        switch (p.kind) {
        case Band::Piece::Text:
            result += p.text;
            break;
        case Band::Piece::Value:
            // The unfinished line is passed along, so the pieces must be handled in order.
            result += tokenValue(b.tokens[size_t(p.at)], result, DataSet);
            break;
        case Band::Piece::Column: {
            const QString trimmed = result.trimmed();
            const int len = AnsiLength(trimmed);
            // With the column at 9, "12.00" takes 5 and gets 4 blanks behind it; a longer text is
            // cut so that the next value can start at its place.
            if (len < p.at)
                result = trimmed + QString(p.at - len, u' ');
            else if (len > p.at)
                result = result.left(p.at);
            break;
        }
        }
    }
    return result;
}
