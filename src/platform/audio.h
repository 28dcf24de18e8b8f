#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velmo {

struct PcmFormat
{
    int sampleRate = 44100;
    int channels = 2;
    int bitsPerSample = 16; // 8 (unsigned) or 16 (signed little-endian)

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    bool operator==(const PcmFormat &) const = default;
};

struct WavData
{
    PcmFormat format;
    QByteArray pcm;
};

// Reads a RIFF/WAVE file holding 8- or 16-bit PCM. Returns nothing for any
// other content; a data chunk that claims more bytes than the file holds is
// cut to what is there.
std::optional<WavData> parseWav(const QByteArray &bytes);

// The short tone played where the file to play cannot be found, standing in
// for the default sound other systems play.
WavData defaultSound();

// One stream of PCM frames to the sound device. Music, speech and the shell's
// sounds all leave through this layer.
class PcmOutput
{
public:
    virtual ~PcmOutput() = default;
    // Blocks until the frames are queued; returns false when the device failed.
    virtual bool write(const char *data, qint64 frames) = 0;
    // Blocks until everything queued has been heard.
    virtual void drain() = 0;
    // Drops what is queued; safe to call from another thread.
    virtual void abort() = 0;
};

// The ALSA "default" device, or, where no device can be opened (a machine
// without sound), a silent sink that takes as long as the sound would. A
// missing device is reported once (one warning line); ALSA's own messages
// never reach standard error.
std::unique_ptr<PcmOutput> openPcmOutput(const PcmFormat &format);
std::unique_ptr<PcmOutput> openSilentOutput(const PcmFormat &format);
// The sound device only: nothing where there is none (speech is then
// skipped rather than timed in silence).
std::unique_ptr<PcmOutput> openPcmDevice(const PcmFormat &format);

// Plays WAV files: synchronously (returns when the sound has ended) or
// asynchronously (returns at once). A new sound ends the one playing.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void playSync(const QString &path) = 0;
    virtual void playAsync(const QString &path) = 0;
    virtual void stop() = 0;
};

class WavSoundPlayer final : public SoundPlayer
{
public:
    WavSoundPlayer() = default;
    ~WavSoundPlayer() override;
    void playSync(const QString &path) override;
    void playAsync(const QString &path) override;
    void stop() override;

    // What a path plays: the file's sound, or the default sound when the
    // file cannot be read or is no WAV file. The whole path is used, however
    // long.
    static WavData loadSound(const QString &path);

private:
    void play(const WavData &wav, const std::atomic<bool> &cancel);

    std::mutex m_mutex;
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    PcmOutput *m_current = nullptr;
};

} // namespace velmo
