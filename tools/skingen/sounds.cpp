/*
 * Synthesises short chimes and beeps as 16-bit mono WAV bytes. synthesiseWav adds every Tone into
 * one floating-point mix, scales the mix so its loudest sample reaches the requested peak, then
 * writes the samples behind a RIFF header. writeSounds calls it once per file with fixed tone
 * lists, so tone levels only matter relative to each other within one sound.
 */
#include "sounds.h"

#include "outputfolder.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velmo::skingen {

namespace {

// Used both to turn seconds into sample positions and in the header's rate fields, so the two
// agree.
constexpr int sampleRate = 22050;

// RIFF fields are little-endian, so the bytes go out in that order on any host.
void appendLE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendLE16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// Note frequencies, equal temperament around A4 = 440 Hz.
double note(int semitonesFromA4)
{
    // Example: note(10) = 440 × 2^(10/12) ≈ 784 Hz; note(-7) ≈ 293.7 Hz.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

} // namespace

QByteArray synthesiseWav(const QList<Tone> &tones, double totalSeconds, double peak)
{
    // Example: 0.60 s gives 13230 samples; a negative length is clamped to an empty mix.
    const int count = int(std::lround(totalSeconds * sampleRate));
    std::vector<double> mix(size_t(std::max(count, 0)), 0.0);
    const double attack = 0.006;
    const double release = 0.025;
    for (const Tone &t : tones) {
        const int first = int(std::lround(t.startSeconds * sampleRate));
        const int length = int(std::lround(t.lengthSeconds * sampleRate));
        for (int i = 0; i < length; ++i) {
            const int at = first + i;
            // Samples before zero or past totalSeconds are dropped, so a tone longer than the
            // sound is cut off rather than lengthening it.
            if (at < 0 || at >= count)
                continue;
            const double s = double(i) / sampleRate;
            double envelope = std::exp(-t.decayPerSecond * s);
            // Linear fade-in over the first 6 ms: at 3 ms the envelope is halved.
            if (s < attack)
                envelope *= s / attack;
            const double left = t.lengthSeconds - s;
            // Linear fade-out over the tone's last 25 ms, reaching about zero at its final sample.
            if (left < release)
                envelope *= std::max(0.0, left / release);
            const double phase = 2 * std::numbers::pi * t.frequency * s;
            // The overtone term adds a partial one octave up.
            const double wave = std::sin(phase) + t.overtone * std::sin(2 * phase);
            mix[size_t(at)] += t.level * envelope * wave;
        }
    }
    double loudest = 0;
    for (double v : mix)
        loudest = std::max(loudest, std::abs(v));
    // A silent mix keeps gain 0 and yields zero samples instead of dividing by zero.
    const double gain = loudest > 0 ? peak / loudest : 0;

    QByteArray pcm;
    pcm.reserve(int(mix.size() * 2));
    for (double v : mix) {
        // Clamping to ±1 keeps the product within ±32767, so the cast to qint16 cannot wrap.
        const long sample = std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0);
        appendLE16(pcm, quint16(qint16(sample)));
    }

    // The RIFF size counts everything after its own field: 36 header bytes plus the data. For
    // example, 0.60 s gives 26460 data bytes and a RIFF size of 26496. The byte rate is 44100
    // because each sample takes two bytes.
    QByteArray wav("RIFF");
    appendLE32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    appendLE32(wav, 16);
    appendLE16(wav, 1); // PCM
    appendLE16(wav, 1); // mono
    appendLE32(wav, sampleRate);
    appendLE32(wav, sampleRate * 2);
    appendLE16(wav, 2);
    appendLE16(wav, 16);
    wav.append("data");
    appendLE32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

// Each brace list fills Tone in member order: start, length, frequency, level, decay, overtone.
// After the list come the total length and, where given, the peak.
void writeSounds(OutputFolder &out)
{
    // Leaving the shell: a soft descending chime, G5 then C5.
    out.writeBytes("exit.wav", synthesiseWav({{0.00, 0.60, note(10), 1.0, 5.0, 0.25},
                                              {0.22, 0.38, note(3), 1.0, 6.0, 0.25}},
                                             0.60));
    // Speed camera ahead: two clear beeps that cut through road noise without startling.
    out.writeBytes("warning.wav", synthesiseWav({{0.00, 0.14, note(19), 1.0, 3.0, 0.05},
                                                 {0.22, 0.14, note(19), 1.0, 3.0, 0.05},
                                                 {0.00, 0.14, note(7), 0.35, 3.0, 0.0},
                                                 {0.22, 0.14, note(7), 0.35, 3.0, 0.0}},
                                                0.40, 0.7));
    // A film starts: a gentle rising fifth over a low pad.
    out.writeBytes("movie.wav", synthesiseWav({{0.00, 0.70, note(-9), 0.45, 3.0, 0.1},
                                               {0.00, 0.30, note(3), 0.8, 7.0, 0.2},
                                               {0.18, 0.52, note(10), 0.8, 5.0, 0.2}},
                                              0.70));
    // Snapshot: two quick bright ticks like a soft shutter.
    out.writeBytes("camera.wav", synthesiseWav({{0.00, 0.08, note(27), 1.0, 30.0, 0.3},
                                                {0.09, 0.16, note(22), 0.9, 22.0, 0.3}},
                                               0.26));
    // Network type: one to four rising blips, so the faster the network the longer the run.
    const auto ladder = [](int steps) {
        QList<Tone> tones;
        // Steps use semitones 3, 7, 10 and 15 above A4, 0.11 s apart. Each file leaves 0.04 s
        // after the last blip, e.g. four steps end at 0.49 s of 0.53 s.
        const int pitches[] = {0, 4, 7, 12};
        for (int i = 0; i < steps; ++i)
            tones.append({0.11 * i, 0.16, note(pitches[i] + 3), 1.0, 12.0, 0.15});
        return tones;
    };
    out.writeBytes("GPRS.wav", synthesiseWav(ladder(1), 0.20));
    out.writeBytes("EDGE.wav", synthesiseWav(ladder(2), 0.31));
    out.writeBytes("UMTS.wav", synthesiseWav(ladder(3), 0.42));
    out.writeBytes("HSDPA.wav", synthesiseWav(ladder(4), 0.53));
    // Online: bright major sixth upwards; offline: a low falling fourth.
    out.writeBytes("connected.wav", synthesiseWav({{0.00, 0.25, note(-2), 1.0, 8.0, 0.2},
                                                   {0.13, 0.42, note(7), 1.0, 6.0, 0.2}},
                                                  0.55));
    // Peak 0.5 makes this quieter than the 0.6 default.
    out.writeBytes("disconnected.wav", synthesiseWav({{0.00, 0.25, note(-2), 1.0, 8.0, 0.1},
                                                      {0.15, 0.45, note(-7), 1.0, 6.0, 0.1}},
                                                     0.60, 0.5));
}

} // namespace velmo::skingen
