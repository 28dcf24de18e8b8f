#pragma once

#include "platform/audioengine.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace velmo {

// An engine whose clock the test steps. Titles last `defaultLength` unless
// listed in `lengths`; paths in `broken` (or ending in "broken") fail.
class FakeAudioEngine final : public AudioEngine
{
    Q_OBJECT
public:
    using AudioEngine::AudioEngine;

    QHash<QString, double> lengths;
    QSet<QString> broken;
    double defaultLength = 10.0;
    QStringList played; // every path handed to play, in order
    int stops = 0;

    bool play(const QString &path, QString *reason) override
    {
        played << path;
        m_open = false;
        m_position = 0;
        if (broken.contains(path) || path.endsWith(QLatin1String("broken"))) {
            if (reason)
                *reason = QStringLiteral("not an audio file");
            return false;
        }
        m_path = path;
        m_length = lengths.value(path, defaultLength);
        m_open = true;
        m_paused = false;
        return true;
    }
    void pause() override { m_paused = m_open; }
    void resume() override { m_paused = false; }
    void stop() override
    {
        ++stops;
        m_open = false;
        m_paused = false;
        m_frame = QImage();
        m_aspect = 0;
    }
    void seek(double seconds) override
    {
        if (!m_open)
            return;
        m_position = std::max(0.0, seconds);
        if (m_position >= m_length) {
            m_position = m_length;
            m_endPending = true;
        }
    }
    bool isPlaying() const override { return m_open; }
    bool isPaused() const override { return m_open && m_paused; }
    double length() const override { return m_open ? m_length : 0; }
    double position() const override { return m_open ? m_position : 0; }
    int frequency() const override { return m_open ? 44100 : 0; }
    QVector<float> spectrum() const override { return m_spectrum; }
    void tick() override
    {
        if (m_endPending && m_open) {
            m_endPending = false;
            emit endOfStream();
        }
    }

    // Films: the same clock; `dvds` lists the folders played as DVDs.
    QStringList dvds;
    bool picturesWanted = true;
    bool playFilm(const QString &path, bool dvd, QString *reason) override
    {
        m_frame = QImage();
        m_aspect = 0;
        if (dvd)
            dvds << path;
        return play(path, reason);
    }
    QImage frame() const override { return m_frame; }
    double displayAspect() const override { return m_aspect; }
    void setPicturesWanted(bool wanted) override { picturesWanted = wanted; }
    QString versionText() const override { return QStringLiteral("FakeStreamer 1.0"); }
    // A picture of the playing film, as the real engine hands it over.
    void showPicture(const QImage &picture, double aspect)
    {
        if (!m_open || !picturesWanted)
            return;
        m_frame = picture;
        m_aspect = aspect;
        emit frameReady();
    }
    // The stream reports its end before the clock reached the length (a
    // length that was only an estimate).
    void streamEnds()
    {
        if (m_open)
            emit endOfStream();
    }
    // The film fails while playing.
    void fail(const QString &reason)
    {
        m_open = false;
        m_frame = QImage();
        emit failed(reason);
    }

    QString current() const { return m_open ? m_path : QString(); }
    // Moves the clock of a playing title; its end is reported by the next tick.
    void advance(double seconds)
    {
        if (!m_open || m_paused)
            return;
        seek(m_position + seconds);
    }
    void setSpectrum(const QVector<float> &frame)
    {
        m_spectrum = frame;
        emit spectrumChanged();
    }

private:
    QString m_path;
    double m_length = 0;
    double m_position = 0;
    bool m_open = false;
    bool m_paused = false;
    bool m_endPending = false;
    QVector<float> m_spectrum;
    QImage m_frame;
    double m_aspect = 0;
};

} // namespace velmo
