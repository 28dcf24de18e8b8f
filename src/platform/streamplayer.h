#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace velmo {

// Plays one Internet radio stream at a time. play() returns at once: the
// connection, the answer and the first sound come later and are collected
// by tick() on the owner's thread, so nothing on that thread ever waits for
// the network. What was collected stands in status().
class StreamPlayer : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Stopped,
        Connecting, // asked, no answer yet
        Buffering,  // the station answered, no sound yet
        Playing,    // sound plays
        Failed,     // see Failure; nothing plays any more
    };
    enum class Failure {
        None,
        NoAnswer,   // refused, unknown host, time-out, an answer that is not HTTP
        HttpStatus, // an HTTP status outside 2xx (see httpStatus)
        NotAudio,   // the answer is no sound the player can decode
        Lost,       // the stream ended or broke after it had answered
    };
    struct Status
    {
        State state = State::Stopped;
        Failure failure = Failure::None;
        int httpStatus = 0;     // of the station's answer, 0 before it
        QString contentType;    // of the station's answer, without parameters, lower case
        int bufferPercent = 0;  // while Buffering
        QString title;          // the stream's title tag
        QString name;           // the stream's name tag (icy-name)
        int nominalBitrate = 0; // bit/s, as the stream announces it; 0 unknown
        int bitrate = 0;        // bit/s, as measured; 0 unknown
        int sampleRate = 0;     // Hz of the decoded sound; 0 unknown
        QString detail;         // what the library said about a failure
    };

    using QObject::QObject;

    // Stops whatever plays and starts on the address (http or https only;
    // anything else fails at once as NoAnswer).
    virtual void play(const QUrl &address) = 0;
    virtual void stop() = 0;
    // Collects what the library reported since the last call.
    virtual void tick() = 0;

    const Status &status() const { return m_status; }
    bool isPlaying() const
    {
        return m_status.state != State::Stopped && m_status.state != State::Failed;
    }

signals:
    // A line for the system log (a missing element, no sound device).
    void logLine(const QString &line);

protected:
    Status m_status;
};

} // namespace velmo
