// Writes the short signals the bill windows play into the program's Resource
// folder: plain 16-bit mono PCM tones, one pattern per event, so that a clerk
// who scans without looking hears whether a scan went in, changed article or
// was refused.
#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Tone
{
    double hertz;  // 0: silence
    int ms;
};

struct Sound
{
    const char *file;
    std::vector<Tone> tones;
};

// A scan taken, another article, nothing found, not on the bill, refused,
// beyond the quantity.
const Sound kSounds[] = {
    {"EventOk.wav", {{1320, 70}}},
    {"EventHint01.wav", {{880, 70}, {0, 40}, {1320, 90}}},
    {"EventHint10.wav", {{330, 350}}},
    {"EventHint11.wav", {{330, 120}, {0, 60}, {330, 120}}},
    {"EventError.wav", {{220, 150}, {0, 50}, {220, 300}}},
    {"EventQtyOver.wav", {{990, 60}, {0, 40}, {990, 60}, {0, 40}, {990, 60}}},
};

void put16(QByteArray &b, quint16 v)
{
    v = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&v), 2);
}

void put32(QByteArray &b, quint32 v)
{
    v = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&v), 4);
}

QByteArray wave(const std::vector<Tone> &tones)
{
    QByteArray samples;
    for (const Tone &t : tones) {
        const int n = kRate * t.ms / 1000;
        for (int i = 0; i < n; ++i) {
            // Short fades at both ends keep the speaker from clicking.
            const double fade = std::min({1.0, i / 200.0, (n - i) / 200.0});
            const double v = t.hertz > 0 ? std::sin(2 * M_PI * t.hertz * i / kRate) * fade * 0.5 : 0;
            put16(samples, quint16(qint16(std::lround(v * 32767))));
        }
    }
    QByteArray out("RIFF");
    put32(out, quint32(36 + samples.size()));
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data");
    put32(out, quint32(samples.size()));
    return out + samples;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesounds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "makesounds: cannot make %s\n", argv[1]);
        return 1;
    }
    for (const Sound &s : kSounds) {
        QSaveFile out(folder.filePath(QString::fromLatin1(s.file)));
        if (!out.open(QIODevice::WriteOnly) || out.write(wave(s.tones)) < 0 || !out.commit()) {
            std::fprintf(stderr, "makesounds: cannot write %s\n", s.file);
            return 1;
        }
    }
    return 0;
}
