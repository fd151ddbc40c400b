#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The PLU files of the two makes of label scales, as their loading programs
// read them: lines ended by CR LF in the Chinese ANSI code page, rows in
// ascending PLU number.
namespace scale {

struct Row {
    int pid = 0;          // UnitPID, 0 = no PLU number
    QString hpbh;
    QString unitBarcode;
    double unitRate = 0;
    QString hpmc;
    int bzDays = 0;       // shelf life for Ishida
    int bzDay2 = 0;       // shelf life for Dahua
    double price = 0;     // the promotion price when there is one, else the chosen list price
};

// The highest PLU number the Dahua file's four digits hold.
constexpr int kMaxPlu = 9999;

// The code the scale prints: the unit's own barcode when it is a unit of
// the goods (rate above 0) and has the scale's barcode length; else the
// goods code.
QString ScaleCode(const Row &row, int scaleBarLen);
// Dahua ("dhBZ5.txt"): one fixed-width line per row with a PLU number.
QStringList DahuaLines(std::vector<Row> rows, const QString &barcodeLead, int scaleBarLen);
// Ishida ("plu.txt"): a header, then one line per row; a row without a PLU
// number leaves an empty line.
QStringList IshidaLines(std::vector<Row> rows, int scaleBarLen);
// The file's bytes.
QByteArray FileBytes(const QStringList &lines);

}  // namespace scale
