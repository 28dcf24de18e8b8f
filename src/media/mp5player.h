#pragma once

#include <QObject>
#include <QString>

namespace velmo {

class AudioEngine;

// The music player as the shell sees it: whole seconds, a title that ends
// when its whole-second position reaches its whole-second length (a title of
// 227.6 s ends at 227), or when the stream runs out first. A title that
// cannot be opened is reported as such and never counts as playing.
class TMP5Player : public QObject
{
    Q_OBJECT
public:
    explicit TMP5Player(AudioEngine &engine, QObject *parent = nullptr);

    QString Filename() const { return m_filename; }
    void setFilename(const QString &path) { m_filename = path; }

    // Starts Filename from the beginning; false (and not playing) when it
    // cannot be played, `reason` saying why.
    bool Play(QString *reason = nullptr);
    void Stop();
    void Pause();
    void Resume();
    void SeekForward(int seconds);
    void SeekBack(int seconds);
    // Position and length update and the end rule; the engine's reports are
    // collected first.
    void Tick();

    int Length() const { return m_length; }
    int Position() const { return m_position; }
    unsigned Frequency() const { return m_frequency; }
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }

    AudioEngine &engine() { return m_engine; }

signals:
    // The title ended by itself (Length and Position are 0 again).
    void ended();
    void spectrumFrame();

private:
    void seekTo(double seconds);

    AudioEngine &m_engine;
    QString m_filename;
    int m_length = 0;
    int m_position = 0;
    unsigned m_frequency = 0;
    bool m_playing = false;
    bool m_paused = false;
};

// Time text of the now-playing view: " 01:05..03:47".
QString timeLabel(int position, int length);

} // namespace velmo
