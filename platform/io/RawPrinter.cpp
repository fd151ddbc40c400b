#include "platform/io/RawPrinter.h"

#include <QFile>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace io {

QString RawPrintJob::defaultPrinter()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    if (cups_dest_t *d = cupsGetDest(nullptr, nullptr, n, dests))
        name = QString::fromUtf8(d->name);
    cupsFreeDests(n, dests);
    return name;
}

RawPrintJob::RawPrintJob(const QString &target, const QString &title) : m_target(target), m_title(title)
{
    if (m_target.startsWith(QStringLiteral("file:")))
        return;
    if (m_target.isEmpty())
        m_target = defaultPrinter();
    if (m_target.isEmpty())
        // The program's settings file names the receipt printer on a machine
        // without a default one, or a file that stands for it.
        throw RawPrintError(QStringLiteral("本机没有安装打印机：请在设置文件的 [Local] ReceiptPrinter= 中指定小票打印机，"
                                           "或以 file:路径 打印到文件"));
}

void RawPrintJob::finish()
{
    if (m_target.startsWith(QStringLiteral("file:"))) {
        // One append of the whole job by the system's own calls: a buffered
        // file object costs more to open and close than the receipt's bytes
        // take to write, and a till prints after every sale.
        const QString path = m_target.mid(5);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        qsizetype written = 0;
        int error = 0;
        if (fd < 0) {
            error = errno;
        } else {
            while (written < m_data.size()) {
                const ssize_t n = ::write(fd, m_data.constData() + written, size_t(m_data.size() - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    error = n < 0 ? errno : EIO;
                    break;
                }
                written += n;
            }
            if (::close(fd) != 0 && !error && errno != EINTR)
                error = errno;
        }
        if (error)
            throw RawPrintError(QStringLiteral("无法写入打印文件 %1：%2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    const QByteArray printer = m_target.toUtf8();
    const QByteArray title = m_title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0, nullptr);
    if (job <= 0)
        throw RawPrintError(QStringLiteral("打印机 %1 拒绝了打印任务：%2").arg(m_target, QString::fromUtf8(cupsLastErrorString())));
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(CUPS_HTTP_DEFAULT, m_data.constData(), size_t(m_data.size())) != HTTP_STATUS_CONTINUE
        || cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) != IPP_STATUS_OK) {
        const QString error = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        throw RawPrintError(QStringLiteral("打印机 %1 拒绝了打印任务：%2").arg(m_target, error));
    }
}

} // namespace io
