/*
 * Wraps an AudioEngine as a whole-second player. Play resets and starts the engine, Tick pulls
 * position and length and applies the end rule, and an end of stream or engine failure while
 * playing stops the player and emits ended. Pause, Resume and seeks do nothing unless a title is
 * playing.
 */
#include "media/mp5player.h"

#include "platform/audioengine.h"

namespace velmo {

TMP5Player::TMP5Player(AudioEngine &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    // The m_playing check stops an end of stream reported after Stop, or after a failed Play, from
    // emitting ended a second time.
    connect(&m_engine, &AudioEngine::endOfStream, this, [this] {
        if (!m_playing)
            return;
        Stop();
        emit ended();
    });
    connect(&m_engine, &AudioEngine::failed, this, [this](const QString &) {
        if (!m_playing)
            return;
        Stop();
        emit ended();
    });
    connect(&m_engine, &AudioEngine::spectrumChanged, this, &TMP5Player::spectrumFrame);
}

bool TMP5Player::Play(QString *reason)
{
    // Stopping first means a failed start leaves Length, Position and both flags at zero rather
    // than at the previous title's values.
    Stop();
    if (!m_engine.play(m_filename, reason))
        return false;
    // A negative rate from the engine becomes 0 instead of wrapping to a huge unsigned value.
    m_frequency = unsigned(qMax(0, m_engine.frequency()));
    m_playing = true;
    m_paused = false;
    m_length = int(m_engine.length());
    m_position = 0;
    return true;
}

void TMP5Player::Stop()
{
    m_engine.stop();
    m_length = 0;
    m_position = 0;
    m_playing = false;
    m_paused = false;
}

void TMP5Player::Pause()
{
    if (!m_playing)
        return;
    m_engine.pause();
    m_paused = true;
}

void TMP5Player::Resume()
{
    if (!m_playing)
        return;
    m_engine.resume();
    m_paused = false;
}

void TMP5Player::seekTo(double seconds)
{
    if (!m_playing)
        return;
    // A seek before the start clamps to 0, and Tick refreshes Position at once rather than at the
    // next timer beat.
    m_engine.seek(qMax(0.0, seconds));
    Tick();
}

void TMP5Player::SeekForward(int seconds)
{
    seekTo(double(m_position) + seconds);
}

void TMP5Player::SeekBack(int seconds)
{
    seekTo(double(m_position) - seconds);
}

void TMP5Player::Tick()
{
    m_engine.tick();
    if (!m_playing || m_paused)
        return;
    m_position = int(m_engine.position());
    m_length = int(m_engine.length());
    if (m_length == m_position) {
        Stop();
        emit ended();
    }
}

QString timeLabel(int position, int length)
{
    const auto mmss = [](int s) {
        s = qMax(0, s);
        return QStringLiteral("%1:%2")
            .arg(s / 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    };
    // Each part is padded to two digits: position 65 and length 227 give " 01:05..03:47", and
    // negative values show as 00:00.
    return QLatin1Char(' ') + mmss(position) + QStringLiteral("..") + mmss(length);
}

} // namespace velmo
