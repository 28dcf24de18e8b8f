/*
 * Keeps downloaded pictures as files in one folder, with an in-memory index of file name, size and
 * a use counter. scan fills the index from the disk lazily, once, on the first lookup or store,
 * and lookup marks each hit as used. fetch starts at most one HttpFetch per address and queues the
 * callers' callbacks on it. When a download ends, store checks that the bytes are a picture and
 * writes them through a temporary file. evict then removes the least recently used files until the
 * total is under the cap. Addresses that failed are kept in m_failed so they are not asked for
 * again.
 */
#include "online/picturecache.h"

#include "core/diagnostics.h"
#include "online/httpfetch.h"
#include "online/rssfeed.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <algorithm>

namespace velmo {

// Ensures the folder ends in "/", so every path can be built as m_folder + name.
PictureCache::PictureCache(QString folder, QNetworkAccessManager *network, Diagnostics *debug,
                           QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_network(network), m_debug(debug),
      m_stallMs(HttpFetch::kStallMs)
{
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

// Runs only once per cache; later calls return at once. It creates the folder if it is missing.
void PictureCache::scan()
{
    if (m_scanned)
        return;
    m_scanned = true;
    QDir().mkpath(m_folder);
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden);
    // The oldest first, so the clock gives recent files the higher marks.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo &info : std::as_const(files)) {
        // Files whose names start with "." can only be temporaries of an interrupted store, since
        // store names its temporaries that way.
        if (info.fileName().startsWith(u'.'))
            QFile::remove(info.filePath()); // a temporary file a crash left
        else {
            // Files modified at t1 < t2 < t3 get use marks 1, 2 and 3, so the file from t1 is
            // evicted first.
            m_entries.insert(info.fileName(), Entry{info.size(), ++m_clock});
            m_total += info.size();
        }
    }
}

QString PictureCache::lookup(const QString &url)
{
    if (url.isEmpty())
        return {};
    scan();
    const QString name = CacheFileName(url);
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return {};
    const QString path = m_folder + name;
    // The file was removed from outside. Its entry and size are dropped, so m_total keeps matching
    // the index.
    if (!QFileInfo::exists(path)) {
        m_total -= it->size;
        m_entries.erase(it);
        return {};
    }
    it->used = ++m_clock;
    // Touching the modification time lets the next program run's scan order this file as recently
    // used.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return path;
}

// Returns true when the answer is final now (a path, or an empty one), and false when it will come
// later through done.
bool PictureCache::fetch(const QString &url, std::function<void(const QString &)> done,
                         QString *path)
{
    path->clear();
    // An early true with an empty path: nothing is fetched and done is not called.
    if (url.isEmpty() || m_failed.contains(url) || !isWebAddress(QUrl(url)))
        return true;
    const QString found = lookup(url);
    if (!found.isEmpty()) {
        *path = found;
        return true;
    }
    // The callback is queued even when a download is already running, so several callers for one
    // address share one download.
    if (done)
        m_waiters[url] << std::move(done);
    if (m_running.contains(url))
        return false;
    auto *job = new HttpFetch(*m_network, QUrl(url), HttpFetch::kMaxBytes,
                              QStringLiteral("Picture larger than 8 MB"), m_stallMs, this);
    m_running.insert(url, job);
    connect(job, &HttpFetch::finished, this, [this, url, job](const HttpFetch::Result &r) {
        m_running.remove(url);
        job->deleteLater();
        // A body that does not decode as a picture counts as a failure just like a network error,
        // and the address is not asked again until forgetFailures.
        const bool kept = r.ok && store(url, r.body);
        if (!kept) {
            m_failed.insert(url);
            debugLine(*m_debug, QStringLiteral("Picture not cached: ") + url +
                                    QStringLiteral(": ") +
                                    (r.ok ? QStringLiteral("not a picture") : r.error));
        }
        // The waiters are taken only after the store, so each gets the final path, or an empty
        // one. After dropWaiters the list is empty, but the file is still kept.
        const auto waiters = m_waiters.take(url);
        const QString file = kept ? m_folder + CacheFileName(url) : QString();
        for (const auto &w : waiters)
            w(file);
    });
    return false;
}

void PictureCache::dropWaiters()
{
    m_waiters.clear();
}

bool PictureCache::store(const QString &url, const QByteArray &bytes)
{
    // Only the header is checked: the format must be readable and the size valid. The image is not
    // fully decoded.
    if (bytes.isEmpty())
        return false;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead() || !reader.size().isValid())
            return false;
    }
    scan();
    const QString name = CacheFileName(url);
    // A temporary name of our own: the cache names may already be as long
    // as a file name can be.
    QTemporaryFile file(m_folder + QStringLiteral(".part-XXXXXX"));
    // A short write or a failed flush abandons the temporary file, which QTemporaryFile removes
    // when it goes out of scope.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    const QString target = m_folder + name;
    // Removed first, because QFile::rename does not overwrite an existing file.
    QFile::remove(target);
    if (!file.rename(target))
        return false;
    // After the rename the file is the cache file; auto-remove is turned off so the QTemporaryFile
    // destructor does not delete it.
    file.setAutoRemove(false);
    // When a picture replaces an older copy, the old size is subtracted, so m_total counts the
    // file only once.
    const auto old = m_entries.constFind(name);
    if (old != m_entries.constEnd())
        m_total -= old->size;
    m_entries.insert(name, Entry{bytes.size(), ++m_clock});
    m_total += bytes.size();
    // The new picture is passed as keep, so its own store never evicts it. A single picture larger
    // than the cap therefore leaves m_total above the cap.
    evict(name);
    return true;
}

void PictureCache::evict(const QString &keep)
{
    if (m_total <= m_cap)
        return;
    QList<std::pair<qint64, QString>> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        order << std::make_pair(it->used, it.key());
    // The pairs sort by use mark first, so the oldest come first; equal marks fall back to the
    // name.
    std::sort(order.begin(), order.end());
    for (const auto &[used, name] : std::as_const(order)) {
        if (m_total <= m_cap)
            break;
        if (name == keep)
            continue;
        QFile::remove(m_folder + name);
        m_total -= m_entries.value(name).size;
        m_entries.remove(name);
    }
}

} // namespace velmo
