// Turns a table of the server's seed data into the client's cached data file,
// so that a fresh program folder shows its messages before the first login.
#include "platform/db/DataPacket.h"
#include "platform/io/TabText.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: seedcds <table.txt> <out.cds>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "seedcds: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        const db::DataPacket packet = io::readTabText(QString::fromUtf8(in.readAll()));
        QSaveFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly) || out.write(db::encodePacket(packet)) < 0 || !out.commit()) {
            std::fprintf(stderr, "seedcds: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seedcds: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
