#pragma once

#include "platform/audioengine.h"

#include <QTimer>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace velmo {

// GStreamer's playbin, audio only, with the spectrum element as its audio
// filter. Output goes to ALSA's "default" device; without one the music
// plays into a sink paced by the clock, so time, spectrum and title ends go
// on as with sound. Bus messages are popped on the owner's thread by tick(),
// which a timer of the engine calls while a title is open. Everything is set
// up with the first title.
class GstAudioEngine final : public AudioEngine
{
    Q_OBJECT
public:
    static constexpr int kBands = 512;
    static constexpr int kIntervalMs = 35;
    static constexpr int kThresholdDb = -90;
    // What the spectrum element reports for a full-scale sine in its band.
    static constexpr double kFullScaleDb = -11.6;

    enum class Output { Automatic, Silent };
    explicit GstAudioEngine(Output output = Output::Automatic, QObject *parent = nullptr);
    ~GstAudioEngine() override;

    bool play(const QString &path, QString *reason) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(double seconds) override;
    bool isPlaying() const override { return m_open; }
    bool isPaused() const override { return m_open && m_paused; }
    double length() const override { return m_length; }
    double position() const override;
    int frequency() const override { return m_frequency; }
    QVector<float> spectrum() const override { return m_spectrum; }
    void tick() override;

    // Whether the output is the clock-paced silent sink.
    bool silent() const { return m_silent; }

private:
    bool build();
    void handle(GstMessage *message);
    void close();

    GstElement *m_playbin = nullptr;
    QTimer m_timer;
    bool m_open = false;
    bool m_paused = false;
    bool m_silent = false;
    bool m_ended = false;
    double m_length = 0;
    int m_frequency = 0;
    QVector<float> m_spectrum;
};

} // namespace velmo
