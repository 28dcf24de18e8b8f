#pragma once

#include <QByteArray>
#include <QList>

namespace velmo::skingen {

class OutputFolder;

// One sine voice of a sound: a tone with a short attack and an exponential decay.
struct Tone
{
    double startSeconds = 0;
    double lengthSeconds = 0;
    double frequency = 0;
    double level = 1.0;        // relative loudness before the whole sound is normalised
    double decayPerSecond = 6; // larger = shorter ring
    double overtone = 0.15;    // share of the octave partial, for a softer bell colour
};

// 16-bit PCM mono at 22050 Hz, RIFF header included; peak at `peak` of full scale.
QByteArray synthesiseWav(const QList<Tone> &tones, double totalSeconds, double peak = 0.6);

// Writes every sound file of the default program folder.
void writeSounds(OutputFolder &out);

} // namespace velmo::skingen
