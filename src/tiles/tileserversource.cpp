/*
 * Fetches map tiles from an HTTP tile server through a disk cache. TileUrlTemplate validates the
 * address pattern and fills in each tile's numbers. TileDiskCache stores one file per tile and
 * evicts the oldest files once every server's files together exceed the limit.
 * TileServerSource::tile() first reads the cache, then queues a fetch; startNext() keeps at most
 * two replies running, and finished() sorts each reply into a cached tile, a failed key or a
 * server outage. An outage pauses all fetching until the retry timer calls retry(), which emits
 * changed() so that views ask again.
 */
#include "tiles/tileserversource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace velmo {

namespace {
const QString kZ = QStringLiteral("{z}");
const QString kX = QStringLiteral("{x}");
const QString kY = QStringLiteral("{y}");
const QString kSuffix = QStringLiteral(".tile");
} // namespace

std::optional<TileUrlTemplate> TileUrlTemplate::parse(const QString &text)
{
    // Each placeholder must be present; without one, every tile of a level or row would map to the
    // same address.
    if (!text.contains(kZ) || !text.contains(kX) || !text.contains(kY))
        return std::nullopt;
    QString rest = text;
    rest.remove(kZ).remove(kX).remove(kY);
    // Once the three placeholders are removed, any brace left over would be a placeholder that
    // urlOf() never fills in.
    if (rest.contains(QLatin1Char('{')) || rest.contains(QLatin1Char('}')))
        return std::nullopt;
    TileUrlTemplate t;
    t.m_text = text;
    // The template is tested by filling in tile 0/0/0 and parsing the result strictly, so a
    // malformed address is refused before any request is made.
    const QUrl sample(t.urlOf({0, 0, 0}), QUrl::StrictMode);
    const QString scheme = sample.scheme().toLower();
    if (!sample.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        sample.host().isEmpty())
        return std::nullopt;
    t.m_host = sample.host();
    return t;
}

QString TileUrlTemplate::urlOf(const TileKey &key) const
{
    QString url = m_text;
    url.replace(kZ, QString::number(key.z));
    url.replace(kX, QString::number(key.x));
    url.replace(kY, QString::number(key.y));
    return url;
}

TileDiskCache::TileDiskCache(const QString &folder, const QString &serverFolder, qint64 limitBytes)
    : m_root(folder), m_folder(QDir(folder).filePath(serverFolder)), m_limit(limitBytes)
{}

QString TileDiskCache::pathOf(const TileKey &key) const
{
    // A tile at level 3, column 5, row 2 becomes "<server folder>/3-5-2.tile".
    return m_folder + QLatin1Char('/') + QString::number(key.z) + QLatin1Char('-') +
           QString::number(key.x) + QLatin1Char('-') + QString::number(key.y) + kSuffix;
}

QByteArray TileDiskCache::read(const TileKey &key) const
{
    QFile file(pathOf(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most one byte more than a network body may have. The read stays bounded, and a file
    // that is too large cannot pass as a whole tile.
    return file.read(TileServerSource::MaxBody + 1);
}

void TileDiskCache::scan()
{
    m_scanned = true;
    // Each entry holds (modification time in ms, (path, size)). Sorting the pairs orders files by
    // time and, on equal times, by path.
    QList<std::pair<qint64, std::pair<QString, qint64>>> found;
    // The walk starts at the cache root rather than this server's folder, so files of every server
    // count toward the limit and can be evicted.
    QDirIterator it(m_root, {QStringLiteral("*") + kSuffix}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        found.append({info.lastModified().toMSecsSinceEpoch(), {info.filePath(), info.size()}});
    }
    std::sort(found.begin(), found.end());
    for (const auto &f : found) {
        // The running sequence number makes each map key unique even when two files share a
        // modification time.
        const std::pair<qint64, qint64> order{f.first, m_sequence++};
        m_files[order] = f.second;
        m_index.insert(f.second.first, order);
        m_total += f.second.second;
    }
}

qint64 TileDiskCache::totalBytes()
{
    // The scan is deferred until the first size query or write, so that constructing a cache does
    // not walk the disk.
    if (!m_scanned)
        scan();
    return m_total;
}

bool TileDiskCache::write(const TileKey &key, const QByteArray &data)
{
    if (!m_scanned)
        scan();
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves
    // the previous tile file, or none, in place.
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = pathOf(key);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    // Rewriting a tile that is already recorded would otherwise count its bytes twice; the old
    // entry's size is taken off and its ordering key dropped.
    if (auto old = m_index.find(path); old != m_index.end()) {
        auto entry = m_files.find(old.value());
        if (entry != m_files.end()) {
            m_total -= entry->second.second;
            m_files.erase(entry);
        }
        m_index.erase(old);
    }
    // The new entry gets the current time and the next sequence number, so it sorts after every
    // other entry and is evicted last.
    const std::pair<qint64, qint64> order{QDateTime::currentMSecsSinceEpoch(), m_sequence++};
    m_files[order] = {path, data.size()};
    m_index.insert(path, order);
    m_total += data.size();
    evict();
    return true;
}

void TileDiskCache::evict()
{
    // m_files is ordered by (time, sequence), so begin() is always the oldest write. Entries are
    // removed until the total fits or nothing is left.
    while (m_total > m_limit && !m_files.empty()) {
        auto oldest = m_files.begin();
        QFile::remove(oldest->second.first);
        m_total -= oldest->second.second;
        m_index.remove(oldest->second.first);
        m_files.erase(oldest);
    }
}

TileServerSource::TileServerSource(const QString &urlTemplate, const QString &cacheFolder,
                                   qint64 cacheLimitBytes, Log log, QObject *parent)
    : TileSource(parent), m_log(std::move(log)), m_template(TileUrlTemplate::parse(urlTemplate))
{
    // The timer is set up even for a refused template; a refused source never reaches outage(), so
    // the timer never starts.
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &TileServerSource::retry);
    if (!m_template) {
        if (m_log)
            m_log(QStringLiteral("Tile server address refused: ") + urlTemplate);
        return;
    }
    // Cache and network exist only for an accepted template. tile() checks m_template first, so it
    // never dereferences them while they are missing.
    m_cache =
        std::make_unique<TileDiskCache>(cacheFolder, serverFolderOf(urlTemplate), cacheLimitBytes);
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(TimeoutMs);
}

TileServerSource::~TileServerSource()
{
    // The keys are copied and the map cleared first. A finished() call that still arrives then
    // finds no entry and returns at once.
    const auto replies = m_inFlight.keys();
    m_inFlight.clear();
    for (QNetworkReply *reply : replies) {
        // Disconnecting before abort() keeps the reply's finished signal from reaching this
        // half-destroyed object.
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

QString TileServerSource::userAgent()
{
    return QStringLiteral(VELMO_VERSION_TEXT " (Linux)");
}

QString TileServerSource::serverFolderOf(const QString &urlTemplate)
{
    // The first 16 hex characters of the template's SHA-1 give each template a fixed folder name
    // that is safe on any file system.
    return QString::fromLatin1(
        QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

QImage TileServerSource::tile(const TileKey &key, Fetch fetch)
{
    if (!m_template || key.z < 0 || key.z > kMaxTileLevel || key.x < 0 || key.y < 0 ||
        key.x >= (1 << key.z) || key.y >= (1 << key.z))
        return {};
    const QByteArray cached = m_cache->read(key);
    if (!cached.isEmpty()) {
        // A cached file that fails to decode is treated as missing, so it is fetched again and
        // overwritten.
        QImage image = decodeTile(cached);
        if (!image.isNull())
            return image;
    }
    // A key is queued only once. Keys that already failed, keys waiting in the queue or in flight,
    // and every key while the server is down are not asked for again. Nothing in this class
    // empties m_failed.
    if (fetch == Fetch::Allowed && !m_down && !m_failed.contains(key) && !m_queue.contains(key) &&
        !std::any_of(m_inFlight.cbegin(), m_inFlight.cend(),
                     [&](const TileKey &k) { return k == key; })) {
        m_queue.append(key);
        startNext();
    }
    return {};
}

void TileServerSource::retry()
{
    // When retry() is called directly, stopping the timer keeps it from firing a second time
    // later.
    m_retry.stop();
    m_down = false;
    emit changed();
}

void TileServerSource::cancelPending()
{
    // Replies already in flight continue and still fill the cache when they finish.
    m_queue.clear();
}

void TileServerSource::startNext()
{
    // Each finished reply calls startNext() again, so the queue drains with at most MaxRequests
    // replies open at any moment.
    while (!m_down && m_inFlight.size() < MaxRequests && !m_queue.isEmpty()) {
        const TileKey key = m_queue.takeFirst();
        QNetworkRequest request{QUrl(m_template->urlOf(key), QUrl::StrictMode)};
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(TimeoutMs);
        QNetworkReply *reply = m_network->get(request);
        m_inFlight.insert(reply, key);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, reply](qint64 received, qint64 total) {
                    // total is -1 when the server sends no length, so an unannounced size is
                    // caught only once the received byte count grows past MaxBody.
                    if (received > MaxBody || total > MaxBody) {
                        m_oversize.insert(reply);
                        reply->abort();
                    }
                });
        // finished() receives the reply pointer so it can find the key and forget the reply in a
        // single lookup.
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    }
}

void TileServerSource::finished(QNetworkReply *reply)
{
    // This guards against replies the destructor already aborted and cleared from the map.
    if (!m_inFlight.contains(reply))
        return;
    const TileKey key = m_inFlight.take(reply);
    // deleteLater() defers deletion, so the reply can still be read until control returns to the
    // event loop.
    reply->deleteLater();
    const bool oversize = m_oversize.remove(reply);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (oversize) {
        m_failed.insert(key);
    } else if (error == QNetworkReply::NoError && status.toInt() == 200) {
        m_outageLogged = false;
        // Reading MaxBody + 1 bytes lets a body that reached exactly one byte too many be detected
        // and refused.
        const QByteArray body = reply->read(MaxBody + 1);
        const QImage image = body.size() > MaxBody ? QImage() : decodeTile(body);
        if (image.isNull()) {
            m_failed.insert(key);
        } else {
            m_cache->write(key, body);
            emit tileReady(key);
        }
    } else if (status.isValid()) {
        // The server answered: this tile is not to be had, the server is fine.
        m_outageLogged = false;
        m_failed.insert(key);
    } else if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        outage(reply->errorString());
    } else {
        m_failed.insert(key);
    }
    startNext();
}

void TileServerSource::outage(const QString &error)
{
    // The outage is logged once. m_outageLogged is cleared only by a later successful reply or by
    // any HTTP answer from the server.
    if (!m_outageLogged && m_log)
        m_log(QStringLiteral("Tile server not reachable: ") + m_template->host() +
              QStringLiteral(" (") + error + QStringLiteral(")"));
    m_outageLogged = true;
    m_down = true;
    // Dropping the queue means tiles are asked for again through tile() after retry() emits
    // changed().
    m_queue.clear();
    m_retry.start();
}

} // namespace velmo
