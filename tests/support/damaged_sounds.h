#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// What a damaged download or a bad export leaves in the content: bytes that are no sound, under
// a sound's name.
struct DamagedSound {
    const char* description;
    QString fileName;
    QByteArray bytes;
};

// A file of text named .mp3, a WAV cut off in its format chunk, a WAV cut off before its first
// sample, an empty file.
std::vector<DamagedSound> damagedSounds();

// A RIFF/WAVE file of 16 bit mono samples at 22050 Hz.
QByteArray waveFile(const QByteArray& samples);
