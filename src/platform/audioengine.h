#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

namespace velmo {

// Plays one music title at a time. Everything happens on the thread that
// owns the engine: whatever the sound library reports is collected and
// handed out by tick(), never from the library's own threads.
class AudioEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the title, waits until its length is known (a bounded wait) and
    // starts it. False when it cannot be played; `reason` says why.
    virtual bool play(const QString &path, QString *reason) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the title and lets the sound device go.
    virtual void stop() = 0;
    // Seconds; a seek below 0 goes to 0, one past the end ends the title.
    virtual void seek(double seconds) = 0;

    virtual bool isPlaying() const = 0; // playing or paused: a title is open
    virtual bool isPaused() const = 0;
    virtual double length() const = 0;   // seconds, 0 when unknown
    virtual double position() const = 0; // seconds
    virtual int frequency() const = 0;   // sample rate, 0 when unknown
    // The newest spectrum frame: amplitudes, 1.0 for a full-scale sine in
    // its strongest band.
    virtual QVector<float> spectrum() const = 0;

    // Hands out what the sound library reported since the last call.
    virtual void tick() = 0;

    // --- films: pictures as well as sound ---
    // Opens a film file, or with `dvd` the DVD folder (a VIDEO_TS folder or
    // one below it), waits a bounded time for its first picture and starts
    // it. An engine without pictures plays no films.
    virtual bool playFilm(const QString &path, bool dvd, QString *reason)
    {
        (void)path;
        (void)dvd;
        if (reason)
            *reason = QStringLiteral("no picture output");
        return false;
    }
    // The newest picture of the film; null before its first picture and
    // after it stopped, never a picture of the film before.
    virtual QImage frame() const { return {}; }
    // Width over height of the picture as it is meant to be seen (its
    // pixels' aspect applied); 0 before the first picture.
    virtual double displayAspect() const { return 0; }
    // While nobody looks, pictures are dropped without being converted.
    virtual void setPicturesWanted(bool wanted) { (void)wanted; }
    // The library's name and version, for a panel before the first picture.
    virtual QString versionText() const { return {}; }

signals:
    void endOfStream();
    void spectrumChanged();
    // The title failed while playing.
    void failed(const QString &reason);
    // A line for the system log.
    void logLine(const QString &line);
    // A new picture of the film can be had from frame().
    void frameReady();
};

} // namespace velmo
