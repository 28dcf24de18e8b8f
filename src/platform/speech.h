#pragma once

#include "platform/audio.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo {

// The text-to-speech service: the installed voices, one of them selected,
// texts spoken in the background. Calls come from the UI thread; stopped()
// arrives there too, once for each text that was spoken to its end (a text
// stopped or replaced by a newer one raises none).
class Speech : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The installed voices in the engine's order; empty without an engine.
    virtual QStringList voiceNames() = 0;
    virtual bool initialised() = 0;
    virtual bool selected() const = 0;
    // Finds the name without regard to case. Returns the failure's text
    // ("Speech Engine not initialized", "Specified Speech Engine not found")
    // or an empty text; a failure keeps the voice selected before. A new
    // voice starts at the engine's default speed and pitch.
    virtual QString SelectVoice(const QString &name) = 0;
    // Starts speaking the lines and returns at once; the failure's text
    // ("Speech Engine not initialized", "Speech Engine not selected") or an
    // empty text.
    virtual QString Speak(const QStringList &lines) = 0;
    virtual void StopSpeech() = 0;
    // Words per minute.
    virtual void SetSpeechRate(int wordsPerMinute) = 0;
    virtual int GetSpeechRate() const = 0;
    // Base pitch in Hz, as the engine holds it.
    virtual void SetSpeechPitch(int hertz) = 0;
    virtual int GetSpeechPitch() const = 0;
    // Engine, voice, speed, pitch and sound device, for the options box.
    virtual QString optionsText() const = 0;

signals:
    void stopped();
    // Lines for the system log.
    void systemLog(const QString &text);
};

// The engine's pitch scale (0..100) from and to Hz: its male voices span
// 55 Hz to 158 Hz.
int pitchScaleFromHertz(int hertz);
int hertzFromPitchScale(int scale);

// espeak-ng: synthesis on a worker thread of its own, a sentence at a time,
// played through the sound layer. The library is one per process and not
// thread-safe; every call into it holds one lock.
class EspeakSpeech final : public Speech
{
    Q_OBJECT
public:
    using OutputFactory = std::function<std::unique_ptr<PcmOutput>(const PcmFormat &)>;
    // openOutput gives nothing where there is no sound device.
    explicit EspeakSpeech(OutputFactory openOutput = openPcmDevice, QObject *parent = nullptr);
    ~EspeakSpeech() override;

    QStringList voiceNames() override;
    bool initialised() override;
    bool selected() const override { return m_selected; }
    QString SelectVoice(const QString &name) override;
    QString Speak(const QStringList &lines) override;
    void StopSpeech() override;
    void SetSpeechRate(int wordsPerMinute) override;
    int GetSpeechRate() const override { return m_rate; }
    void SetSpeechPitch(int hertz) override;
    int GetSpeechPitch() const override { return hertzFromPitchScale(m_pitch); }
    QString optionsText() const override;

    static constexpr int kSampleRate = 22050;

private:
    struct Job
    {
        quint64 generation = 0;
        QString text;
        int rate = 175;
        int pitch = 50;
    };
    void run();
    void speakJob(const Job &job);
    void finish(quint64 generation);

    OutputFactory m_openOutput;
    QString m_voice;
    bool m_selected = false;
    int m_rate = 175;
    int m_pitch = 50;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<Job> m_pending;
    std::atomic<quint64> m_generation{0};
    PcmOutput *m_playing = nullptr; // guarded by m_mutex
    bool m_quit = false;
    std::thread m_worker;
};

} // namespace velmo
