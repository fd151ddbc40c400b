#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace io {

class RawPrintError : public std::runtime_error {
public:
    explicit RawPrintError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// One raw job for a receipt printer: the bytes go to the printer as they are,
// without a driver's filters. The target is "" for the system's default
// printer, a CUPS printer name, or "file:PATH" to append the bytes to a file
// (a printer for tests and for users without a receipt printer).
class RawPrintJob {
public:
    // Throws RawPrintError when the target is not there (no printer installed,
    // an unknown printer name).
    RawPrintJob(const QString &target, const QString &title);
    ~RawPrintJob() = default;
    RawPrintJob(const RawPrintJob &) = delete;
    RawPrintJob &operator=(const RawPrintJob &) = delete;

    void write(const QByteArray &bytes) { m_data += bytes; }
    // Sends the job; throws RawPrintError when the printer or file refuses it.
    // Nothing is sent before.
    void finish();

    // The printer a "" target names: the default destination of CUPS, '' when
    // none is installed.
    static QString defaultPrinter();

private:
    QString m_target;
    QString m_title;
    QByteArray m_data;
};

} // namespace io
