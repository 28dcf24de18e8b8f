#pragma once

#include "platform/streamplayer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

// Tunes the stream player to a station's address: only http and https; a
// playlist (by its name, or by the content type the station answers with)
// is fetched without waiting, within a size and a time cap, and its first
// stream entry played. The screen asks it each tick what to show.
class RadioTuner : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Stopped, Connecting, Buffering, Playing, Failed };

    explicit RadioTuner(StreamPlayer &player, QObject *parent = nullptr);

    void start(const QString &address);
    void stop();
    // Pops the player's news and follows a playlist the station answered with.
    void tick();

    Phase phase() const;
    // Connecting, buffering or playing: what the player "reports playing" means.
    bool playing() const;
    int bufferPercent() const { return m_player.status().bufferPercent; }
    // The text of a failure ("Station answered HTTP 404", ...); empty otherwise.
    QString failureText() const;
    // The stream's title tag, else its name tag, else the address played.
    QString title() const;
    // Whether title() is the stream's own title tag (not its name or address).
    bool hasTitleTag() const;
    int kbits() const;
    int khz() const;
    QUrl playingAddress() const { return m_playing; }

    StreamPlayer &player() { return m_player; }

    // Caps of a playlist download.
    qint64 playlistMaxBytes = 64 * 1024;
    int playlistTimeoutMs = 10000;

private:
    void fetchPlaylist(const QUrl &address);
    void playlistData();
    void playlistDone();
    void failWith(const QString &text);
    void dropFetch();

    StreamPlayer &m_player;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_fetch;
    QByteArray m_body;
    bool m_fetchAnswered = false;
    QTimer m_fetchTimer;
    bool m_fetching = false;
    bool m_fromPlaylist = false;
    QUrl m_playing;
    QString m_failure; // our own failure (before or instead of the player)
};

} // namespace velmo
