/*
 * Builds a small valid WAV in memory and derives from it, and from plain text and no bytes at all,
 * the files that sound code must cope with.
 */
#include "support/damaged_sounds.h"

#include <QtEndian>

QByteArray waveFile(const QByteArray& samples)
{
    QByteArray out;
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF");
    // The size counts what follows its own field: 44 header bytes less 8, plus the samples. For
    // 4410 sample bytes it is 4446.
    u32(quint32(36 + samples.size()));
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second: 22050 samples of 2 bytes on one channel, 44100.
    u32(22050 * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(quint32(samples.size()));
    out.append(samples);
    return out;
}

std::vector<DamagedSound> damagedSounds()
{
    // 4410 bytes are 2205 samples, a tenth of a second. The format chunk ends at byte 36, so a cut
    // at 30 falls inside it, and a cut at 44 keeps the header alone.
    const QByteArray wave = waveFile(QByteArray(4410, '\x01'));
    return {
        {"a file of text named .mp3", QStringLiteral("st1.mp3"),
            QByteArray("<html><body>404 Not Found</body></html>\n").repeated(40)},
        {"a WAV cut off in its format chunk", QStringLiteral("cut.wav"), wave.left(30)},
        {"a WAV cut off before its first sample", QStringLiteral("no-samples.wav"), wave.left(44)},
        {"an empty file", QStringLiteral("empty.mp3"), QByteArray()},
    };
}
