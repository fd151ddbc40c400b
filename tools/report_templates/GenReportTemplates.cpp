// Writes the demo report templates as the data rows of the catalogue's
// QmSysReport: GenReportTemplates <data file>.
#include "DemoTemplates.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <QmSysReport.txt>\n", argv[0]);
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    f.write(demotemplates::seedText(demotemplates::buildAll()).toUtf8());
    return 0;
}
