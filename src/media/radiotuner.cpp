/*
 * Drives a StreamPlayer toward one station. start() checks the address, then either plays it
 * directly or downloads it as a playlist through a QNetworkAccessManager made on first use, and
 * plays the playlist's first stream entry. A failure of its own is kept in m_failure and outranks
 * whatever the player reports, while m_fetching makes the phase read as Connecting during a
 * download. tick() must be called regularly: it lets the player refresh its status and, if a
 * station answered with a playlist content type, starts that download once. stop() and failWith()
 * both go through dropFetch(), so no pending reply outlives a new start.
 */
#include "media/radiotuner.h"

#include "media/radiologic.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmo {

RadioTuner::RadioTuner(StreamPlayer &player, QObject *parent) : QObject(parent), m_player(player)
{
    // One shot, restarted by each fetchPlaylist(); dropFetch() stops it, so it fires only while a
    // download is pending.
    m_fetchTimer.setSingleShot(true);
    connect(&m_fetchTimer, &QTimer::timeout, this, [this] {
        // Too slow: a station that never answered does not answer; one that
        // answered but does not finish sends no playlist we take.
        failWith(QString::fromLatin1(m_fetchAnswered ? radio::kUnsupported : radio::kNoAnswer));
    });
}

// m_fetch is cleared and the reply disconnected before abort(), because aborting makes the reply
// emit finished and playlistDone() must not run for it; deleteLater() is used since this can run
// inside one of that reply's own signals.
void RadioTuner::dropFetch()
{
    m_fetchTimer.stop();
    m_fetching = false;
    if (m_fetch) {
        QNetworkReply *reply = m_fetch;
        m_fetch = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_body.clear();
    m_fetchAnswered = false;
}

void RadioTuner::stop()
{
    dropFetch();
    m_player.stop();
    m_failure.clear();
    m_fromPlaylist = false;
    m_playing.clear();
}

// Unlike stop(), this keeps m_playing, so the failed address is still what playingAddress()
// returns.
void RadioTuner::failWith(const QString &text)
{
    dropFetch();
    m_player.stop();
    m_failure = text;
}

void RadioTuner::start(const QString &address)
{
    // Clears the previous station's failure, playlist flag and address, so each start begins from
    // Stopped.
    stop();
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    m_playing = url;
    // m_playing is already set, so a refused address is still reported by playingAddress() next to
    // the failure text.
    if (!radio::isStreamAddress(url)) {
        m_failure = QString::fromLatin1(radio::kUnsupported);
        return;
    }
    if (radio::looksLikePlaylist(url)) {
        fetchPlaylist(url);
        return;
    }
    m_player.play(url);
}

void RadioTuner::fetchPlaylist(const QUrl &address)
{
    // Also reached from tick() after the player has connected to the station address, so that
    // playback is stopped; m_fromPlaylist then keeps tick() from fetching a second time.
    m_player.stop();
    m_fromPlaylist = true;
    m_fetching = true;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Redirects are followed up to five times, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmo/B7-V 2.8.7 (Linux)"));
    m_fetch = m_network->get(request);
    // Any headers or data mark the station as answered, which chooses the timeout's text.
    connect(m_fetch, &QNetworkReply::metaDataChanged, this, [this] { m_fetchAnswered = true; });
    connect(m_fetch, &QNetworkReply::readyRead, this, &RadioTuner::playlistData);
    connect(m_fetch, &QNetworkReply::finished, this, &RadioTuner::playlistDone);
    m_fetchTimer.start(playlistTimeoutMs);
}

void RadioTuner::playlistData()
{
    if (!m_fetch)
        return;
    m_fetchAnswered = true;
    // Each chunk is appended and checked at once, so an oversized playlist fails before it
    // finishes.
    m_body += m_fetch->readAll();
    if (m_body.size() > playlistMaxBytes)
        failWith(QString::fromLatin1(radio::kUnsupported));
}

void RadioTuner::playlistDone()
{
    if (!m_fetch)
        return;
    QNetworkReply *reply = m_fetch;
    m_body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Copied before dropFetch(), which clears m_body.
    const QByteArray body = m_body;
    dropFetch();
    // An HTTP status of 300 or more wins over the network error, so a 404 reads as
    // httpStatusText(404) rather than no answer; status 0 means no HTTP reply came at all.
    if (status >= 300) {
        failWith(radio::httpStatusText(status));
        return;
    }
    if (error != QNetworkReply::NoError || status == 0) {
        failWith(QString::fromLatin1(radio::kNoAnswer));
        return;
    }
    // The last readAll() can push the body past the cap without playlistData() having seen it.
    if (body.size() > playlistMaxBytes) {
        failWith(QString::fromLatin1(radio::kUnsupported));
        return;
    }
    const QUrl entry = radio::firstStreamEntry(body);
    if (entry.isEmpty()) {
        failWith(QString::fromLatin1(radio::kUnsupported));
        return;
    }
    // The entry replaces m_playing, so the title fallback shows the stream actually played.
    m_playing = entry;
    m_player.play(entry);
}

void RadioTuner::tick()
{
    // The player's status is refreshed first, so the content-type check below sees this tick's
    // news.
    m_player.tick();
    // A station address that answers with a playlist: fetch it once; a
    // playlist entry that is a playlist again is not followed.
    if (!m_fromPlaylist && !m_fetching && m_failure.isEmpty() &&
        radio::isPlaylistType(m_player.status().contentType))
        fetchPlaylist(m_playing);
}

RadioTuner::Phase RadioTuner::phase() const
{
    // Order matters: our own failure first, then a pending download, then the player's state.
    if (!m_failure.isEmpty())
        return Phase::Failed;
    if (m_fetching)
        return Phase::Connecting;
    switch (m_player.status().state) {
    case StreamPlayer::State::Stopped:
        return Phase::Stopped;
    case StreamPlayer::State::Connecting:
        return Phase::Connecting;
    case StreamPlayer::State::Buffering:
        return Phase::Buffering;
    case StreamPlayer::State::Playing:
        return Phase::Playing;
    case StreamPlayer::State::Failed:
        return Phase::Failed;
    }
    // Reached only for a value outside the enum.
    return Phase::Stopped;
}

bool RadioTuner::playing() const
{
    const Phase p = phase();
    return p == Phase::Connecting || p == Phase::Buffering || p == Phase::Playing;
}

QString RadioTuner::failureText() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    const StreamPlayer::Status &s = m_player.status();
    if (s.state != StreamPlayer::State::Failed)
        return {};
    // NoAnswer and None both fall through to the generic no-answer text.
    switch (s.failure) {
    case StreamPlayer::Failure::HttpStatus:
        return radio::httpStatusText(s.httpStatus);
    case StreamPlayer::Failure::NotAudio:
        return QString::fromLatin1(radio::kNotAudio);
    case StreamPlayer::Failure::Lost:
        return QString::fromLatin1(radio::kLost);
    case StreamPlayer::Failure::NoAnswer:
    case StreamPlayer::Failure::None:
        break;
    }
    return QString::fromLatin1(radio::kNoAnswer);
}

QString RadioTuner::title() const
{
    const StreamPlayer::Status &s = m_player.status();
    if (!s.title.trimmed().isEmpty())
        return s.title;
    if (!s.name.trimmed().isEmpty())
        return s.name;
    return m_playing.toString();
}

bool RadioTuner::hasTitleTag() const
{
    return !m_player.status().title.trimmed().isEmpty();
}

int RadioTuner::kbits() const
{
    return radio::kilobits(m_player.status().nominalBitrate, m_player.status().bitrate);
}

int RadioTuner::khz() const
{
    return radio::kilohertz(m_player.status().sampleRate);
}

} // namespace velmo
