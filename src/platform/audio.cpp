/*
 * Turns WAV bytes into PCM frames and plays them through ALSA or, where no device opens, through a
 * silent sink that only waits as long as the sound would last. parseWav and loadSound produce a
 * WavData, with a generated tone as the fallback. WavSoundPlayer::play opens one output per sound
 * and writes it in chunks, checking a shared cancel flag between them. stop() reaches a playing
 * sound through that flag and the output pointer published under m_mutex, so it can end a sound on
 * the caller's thread or on the worker playAsync starts.
 */
#include "platform/audio.h"
#include "platform/textfile.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <mutex>

namespace velmo {

std::optional<WavData> parseWav(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData() + at));
    };
    const auto u32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData() + at));
    };
    std::optional<PcmFormat> format;
    qsizetype pos = 12;
    // Walks the chunks after the 12-byte RIFF header, each an 8-byte header (four-character id,
    // little-endian size) and its body; unknown chunks are skipped, and data before any fmt chunk
    // rejects the file.
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = u32(pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            // A short or truncated fmt chunk rejects the whole file; only the first 16 bytes of
            // its body are read, so an extensible header's extra fields are ignored.
            if (size < 16 || body + 16 > bytes.size())
                return std::nullopt;
            const quint16 tag = u16(body);
            PcmFormat f;
            f.channels = u16(body + 2);
            f.sampleRate = int(u32(body + 4));
            f.bitsPerSample = u16(body + 14);
            // 0xFFFE (extensible) carries plain PCM in the files sound editors write.
            if ((tag != 1 && tag != 0xFFFE) || f.channels < 1 || f.channels > 8 ||
                f.sampleRate < 1000 || f.sampleRate > 384000 ||
                (f.bitsPerSample != 8 && f.bitsPerSample != 16))
                return std::nullopt;
            format = f;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            const qsizetype available = bytes.size() - body;
            // Example: a data chunk claiming 1001 bytes of 16-bit stereo (4 bytes per frame) keeps
            // 1000; one claiming more than the file holds keeps what follows its header, also cut
            // to whole frames.
            qsizetype length = qMin<qsizetype>(qsizetype(size), available);
            length -= length % format->bytesPerFrame();
            return WavData{*format, bytes.mid(body, length)};
        }
        // Chunks are padded to even sizes.
        const qsizetype next = body + qsizetype(size) + (size & 1);
        // Stops the walk if the next offset would not move forward, so the loop always ends.
        if (next <= pos)
            break;
        pos = next;
    }
    return std::nullopt;
}

WavData defaultSound()
{
    WavData w;
    w.format = PcmFormat{22050, 1, 16};
    // 22050 / 6 = 3675 frames, about 0.17 s of an 880 Hz sine whose envelope exp(-18 t) has fallen
    // to exp(-3), roughly 5 %, by the last frame.
    const int frames = w.format.sampleRate / 6;
    w.pcm.resize(frames * 2);
    auto *out = reinterpret_cast<qint16 *>(w.pcm.data());
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / w.format.sampleRate;
        const double envelope = std::exp(-t * 18.0);
        out[i] =
            qToLittleEndian<qint16>(qint16(9000.0 * envelope * std::sin(2.0 * M_PI * 880.0 * t)));
    }
    return w;
}

namespace {

class AlsaOutput final : public PcmOutput
{
public:
    explicit AlsaOutput(snd_pcm_t *pcm) : m_pcm(pcm) {}
    ~AlsaOutput() override { snd_pcm_close(m_pcm); }

    // Loops because snd_pcm_writei may take fewer frames than offered; the abort flag is checked
    // before each call, so a stop takes effect within one device write.
    bool write(const char *data, qint64 frames) override
    {
        const int frameBytes = snd_pcm_frames_to_bytes(m_pcm, 1);
        while (frames > 0) {
            if (m_aborted) {
                snd_pcm_drop(m_pcm);
                return true;
            }
            const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, data, snd_pcm_uframes_t(frames));
            if (n < 0) {
                // The third argument asks for a silent recovery from an underrun or suspend;
                // anything ALSA cannot recover fails the write, and play() then ends the sound.
                if (snd_pcm_recover(m_pcm, int(n), 1) < 0)
                    return false;
                continue;
            }
            frames -= n;
            data += n * frameBytes;
        }
        return true;
    }
    void drain() override
    {
        if (m_aborted)
            snd_pcm_drop(m_pcm);
        else
            snd_pcm_drain(m_pcm);
    }
    // ALSA handles are not shared between threads: the writer drops the queue
    // itself when it sees the flag.
    void abort() override { m_aborted = true; }

private:
    snd_pcm_t *m_pcm;
    std::atomic<bool> m_aborted{false};
};

class SilentOutput final : public PcmOutput
{
public:
    explicit SilentOutput(const PcmFormat &f) : m_format(f) {}

    bool write(const char *, qint64 frames) override
    {
        // Sleep in small slices so an abort ends the wait quickly.
        auto remaining = std::chrono::microseconds(frames * 1000000 / m_format.sampleRate);
        // Example: 1102 frames at 22050 Hz wait 49977 µs, slept as 20000, 20000 and 9977.
        while (remaining.count() > 0 && !m_aborted) {
            const auto slice = std::min(remaining, std::chrono::microseconds(20000));
            std::this_thread::sleep_for(slice);
            remaining -= slice;
        }
        return true;
    }
    void drain() override {}
    void abort() override { m_aborted = true; }

private:
    PcmFormat m_format;
    std::atomic<bool> m_aborted{false};
};

} // namespace

std::unique_ptr<PcmOutput> openSilentOutput(const PcmFormat &format)
{
    return std::make_unique<SilentOutput>(format);
}

namespace {

// ALSA writes its own lines to standard error for every failed open (eight
// of them per sound on a machine without a sound card). Its messages are
// taken here instead, and a missing device is reported once.
void quietAlsaErrors(const char *, int, const char *, int, const char *, ...) {}

void silenceAlsa()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&quietAlsaErrors); });
}

void reportNoDevice(int error)
{
    static std::atomic<bool> reported{false};
    // exchange returns the previous value, so only the first failed open in the process warns,
    // even when two threads fail at once.
    if (reported.exchange(true))
        return;
    qWarning().noquote() << QStringLiteral("No sound device (%1): sounds are not heard")
                                .arg(QString::fromLocal8Bit(snd_strerror(error)));
}

} // namespace

std::unique_ptr<PcmOutput> openPcmOutput(const PcmFormat &format)
{
    if (std::unique_ptr<PcmOutput> device = openPcmDevice(format))
        return device;
    return openSilentOutput(format);
}

std::unique_ptr<PcmOutput> openPcmDevice(const PcmFormat &format)
{
    silenceAlsa();
    snd_pcm_t *pcm = nullptr;
    const int opened = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (opened != 0) {
        reportNoDevice(opened);
    } else {
        const snd_pcm_format_t f =
            format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        // Lets ALSA resample and asks for 200000 µs of latency; a device that refuses the format
        // is closed and treated like a missing one.
        if (snd_pcm_set_params(pcm, f, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(format.channels),
                               unsigned(format.sampleRate), 1, 200000) == 0)
            return std::make_unique<AlsaOutput>(pcm);
        snd_pcm_close(pcm);
    }
    return nullptr;
}

WavSoundPlayer::~WavSoundPlayer()
{
    stop();
}

WavData WavSoundPlayer::loadSound(const QString &path)
{
    // A chosen sound is an outside file: a FIFO in its place would stall the
    // player for good, and a huge one would be read whole into memory.
    constexpr qint64 kLongestSound = 32 * 1024 * 1024;
    QFile file(path);
    if (openRegularFile(path, &file) == OpenResult::Opened && file.size() <= kLongestSound) {
        if (auto wav = parseWav(file.read(kLongestSound)))
            return *wav;
    }
    return defaultSound();
}

void WavSoundPlayer::play(const WavData &wav, const std::atomic<bool> &cancel)
{
    std::unique_ptr<PcmOutput> out = openPcmOutput(wav.format);
    {
        std::lock_guard lock(m_mutex);
        // A stop() that set this sound's flag before the output was published is seen here; after
        // publishing, stop() finds m_current and aborts it instead.
        if (cancel)
            return;
        m_current = out.get();
    }
    const qint64 frames = wav.pcm.size() / wav.format.bytesPerFrame();
    // sampleRate / 20 is 50 ms per write, so the cancel flag is checked that often; every rate
    // here is at least 1000, so a chunk is at least 50 frames (22050 Hz gives 1102).
    const qint64 chunk = wav.format.sampleRate / 20;
    for (qint64 done = 0; done < frames && !cancel; done += chunk) {
        const qint64 n = qMin(chunk, frames - done);
        if (!out->write(wav.pcm.constData() + done * wav.format.bytesPerFrame(), n))
            break;
    }
    if (!cancel)
        out->drain();
    // m_current is cleared under the lock before out is destroyed at the end of the scope, so
    // stop() never aborts a freed output.
    std::lock_guard lock(m_mutex);
    m_current = nullptr;
}

void WavSoundPlayer::stop()
{
    // Cancels and aborts under the lock but joins outside it: the worker's play() takes m_mutex
    // before it returns, so joining while holding the lock would deadlock.
    std::thread worker;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancel)
            *m_cancel = true;
        if (m_current)
            m_current->abort();
        worker = std::move(m_worker);
    }
    if (worker.joinable())
        worker.join();
}

void WavSoundPlayer::playSync(const QString &path)
{
    stop();
    const WavData wav = loadSound(path);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(m_mutex);
        m_cancel = cancel;
    }
    play(wav, *cancel);
}

void WavSoundPlayer::playAsync(const QString &path)
{
    stop();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    m_cancel = cancel;
    // The lambda keeps its own share of the cancel flag, valid after a later call replaces
    // m_cancel; the lock held here makes play() wait until m_worker is assigned, so stop() can
    // always join it.
    m_worker = std::thread([this, path, cancel] { play(loadSound(path), *cancel); });
}

} // namespace velmo
