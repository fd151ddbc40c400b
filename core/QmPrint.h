#pragma once

#include <QString>

#include <QHash>

#include <memory>

namespace db {
class DataSet;
class ClientDataSet;
}
namespace io {
class RawPrintJob;
}

// Point-of-sale receipts as plain text lines with a few ESC/POS codes, sent
// as one raw job to the receipt printer. The layout is data: header, line and
// sum bands whose "@" tokens name fields and whose "#" characters set columns.
class TQmPrint
{
public:
    TQmPrint();
    ~TQmPrint();
    TQmPrint(const TQmPrint &) = delete;
    TQmPrint &operator=(const TQmPrint &) = delete;

    QString Itemmc;
    bool IsPrintHeader = false;
    bool FPrintBillNo = false;
    QString FPageHeader1, FPageHeader2, FPageHeader3, FDataBand1, FDataBand2, FDataBand3, FDataBandColor, FDataSum1,
        FDataSum2, FDataSum3;
    int FPageType = 0;
    int FLineCharNum = 32;
    // The POS options row: titles, footers, blank lines.
    db::DataSet *SqlPosOption = nullptr;
    // Where the job goes: "" for the printer of the local setting [Local]
    // ReceiptPrinter, else the system's default printer; a CUPS printer name;
    // "file:PATH" appends the receipt to a file.
    QString Target;

    void QmDirectPrintPosBill(db::DataSet &DataSet, db::ClientDataSet &DataSetMx, db::DataSet *DataSetRag,
                              const QString &Itemmc, double JF, double vSaveJe, bool vKnife);
    void QmDirectPrintHeader(db::DataSet &DataSet);
    void QmDirectPrintRow(db::DataSet &DataSetMx, db::DataSet *DataSetRag, bool FPrintRag);
    void QmDirectPrintFooter(db::DataSet &DataSet, double JF, double vSaveJe);
    QString QmDirectPrintExpString(const QString &S, db::DataSet &DataSet);

    bool PrintStr(const QString &S);
    void StartPrinter();
    void EndPrinter();
    void ClosePrinter();

    // A layout line taken apart once per layout: its text, its "@" tokens
    // and its "#" columns.
    struct Token;
    struct Band;

private:
    QString option(const char *name) const;
    const Band &band(const QString &S);
    void resolve(const Token &t, db::DataSet &DataSet);
    QString tokenValue(const Token &t, const QString &result, db::DataSet &DataSet);
    std::unique_ptr<io::RawPrintJob> m_job;
    QString m_jobText;
    QHash<QString, std::shared_ptr<const Band>> m_bands;
    // The printer's log is looked for once per receipt, not once per line.
    QString m_logPath;
    bool m_logChecked = false;
};

// The program's one receipt printer.
extern TQmPrint RawReceiptPrinter;

// Bytes of a text in the Chinese ANSI code page: a character outside ASCII counts two.
int AnsiLength(const QString &text);
