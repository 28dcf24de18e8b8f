#pragma once

#include "platform/audioengine.h"

#include <QByteArray>
#include <QTimer>

#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstAppSink GstAppSink;

namespace velmo {

// GStreamer's playbin, audio only, with the spectrum element as its audio
// filter. Output goes to ALSA's "default" device; without one the music
// plays into a sink paced by the clock, so time, spectrum and title ends go
// on as with sound. Bus messages are popped on the owner's thread by tick(),
// which a timer of the engine calls while a title is open. Everything is set
// up with the first title.
//
// Films use the same playbin with pictures on: an appsink takes them as
// BGRx, keeps at most two and drops the older, and the newest is converted
// into a QImage on the owner's thread (a queued call per new picture, so a
// busy thread skips pictures, never falls behind). A DVD folder plays as
// "dvd://" with the folder given to the DVD source as its device.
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

    bool playFilm(const QString &path, bool dvd, QString *reason) override;
    QImage frame() const override { return m_frame; }
    double displayAspect() const override { return m_aspect; }
    void setPicturesWanted(bool wanted) override { m_picturesWanted = wanted; }
    QString versionText() const override;

    // The folder the DVD source opens for a chosen DVD folder: the path up
    // to and including the component holding "VIDEO_TS"; the path itself
    // when none does.
    static QString dvdDevice(const QString &folder);

    // Whether the output is the clock-paced silent sink.
    bool silent() const { return m_silent; }

private:
    bool build();
    bool start(const QByteArray &uri, int prerollSeconds, QString *reason);
    void handle(GstMessage *message);
    void close();
    void takeFrame();
    static int onNewSample(GstAppSink *sink, void *self);
    static void onSourceSetup(GstElement *playbin, GstElement *source, void *self);

    GstElement *m_playbin = nullptr;
    QTimer m_timer;
    bool m_open = false;
    bool m_paused = false;
    bool m_silent = false;
    bool m_ended = false;
    double m_length = 0;
    int m_frequency = 0;
    QVector<float> m_spectrum;

    GstElement *m_videoSink = nullptr;
    QByteArray m_dvdDevice; // set while a DVD opens; read by the source set-up
    std::atomic<bool> m_framePending{false};
    bool m_picturesWanted = true;
    QImage m_frame;
    double m_aspect = 0;
};

} // namespace velmo
