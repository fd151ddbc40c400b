// Writes the search code ("py") of each line of UTF-8 text read from stdin,
// one per line, through the program's own pinyin initials, so that the demo
// firm's codes are the ones the program gives a name typed by a user.
//
//   pinyin_codes < names.txt > codes.txt

#include "core/QmPinyinUtils.h"

#include <QFile>
#include <QTextStream>

int main()
{
    QFile in, out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        out.write(GetPinyinShortOf(QString::fromUtf8(line)).toUtf8() + '\n');
    }
    return 0;
}
