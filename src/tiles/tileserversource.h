#pragma once

#include "tiles/tilesource.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

// A tile server's address with {z}, {x} and {y} in it.
class TileUrlTemplate
{
public:
    // Accepted: an http or https address with a host, holding each of {z},
    // {x} and {y} and no other braces. Nothing else is ever substituted.
    static std::optional<TileUrlTemplate> parse(const QString &text);
    QString text() const { return m_text; }
    QString host() const { return m_host; }
    QString urlOf(const TileKey &key) const;

private:
    QString m_text;
    QString m_host;
};

// Tiles kept on disk for one server: one file per tile, named from its three
// numbers only, written whole or not at all; above the size limit the
// oldest written go first. The limit counts every server's files under the
// cache folder.
class TileDiskCache
{
public:
    // `folder` is the cache's root, `serverFolder` the server's subfolder.
    TileDiskCache(const QString &folder, const QString &serverFolder, qint64 limitBytes);

    QByteArray read(const TileKey &key) const;
    bool write(const TileKey &key, const QByteArray &data);
    qint64 totalBytes();
    QString pathOf(const TileKey &key) const;

private:
    void scan();
    void evict();

    QString m_root;
    QString m_folder;
    qint64 m_limit;
    bool m_scanned = false;
    qint64 m_total = 0;
    // Oldest first: (write time in ms, sequence) -> (path, size).
    std::map<std::pair<qint64, qint64>, std::pair<QString, qint64>> m_files;
    QHash<QString, std::pair<qint64, qint64>> m_index;
    qint64 m_sequence = 0;
};

// Tiles from a tile server, over the disk cache. Two requests at a time, a
// 10 s limit each, bodies over 1 MiB cut off, no redirect to a less safe
// address. Only a 200 reply that decodes as a tile is drawn and cached. A
// server that cannot be reached is logged once and asked again after 60 s.
class TileServerSource : public TileSource
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;
    static constexpr int MaxRequests = 2;
    static constexpr int TimeoutMs = 10000;
    static constexpr qint64 MaxBody = 1024 * 1024;
    static constexpr int RetryMs = 60000;

    // An address refused is logged, and the source gives no tiles.
    TileServerSource(const QString &urlTemplate, const QString &cacheFolder, qint64 cacheLimitBytes,
                     Log log, QObject *parent = nullptr);
    ~TileServerSource() override;

    QImage tile(const TileKey &key, Fetch fetch = Fetch::Allowed) override;
    bool usable() const override { return m_template.has_value(); }
    void cancelPending() override;

    static QString userAgent();
    // The folder of a template's tiles below the cache folder.
    static QString serverFolderOf(const QString &urlTemplate);
    bool serverDown() const { return m_down; }
    // Waiting after an outage; when it ends, retry() asks the server again.
    const QTimer &retryTimer() const { return m_retry; }
    void retry();
    TileDiskCache *cache() { return m_cache.get(); }
    int requestsInFlight() const { return int(m_inFlight.size()); }
    int queued() const { return int(m_queue.size()); }

private:
    void startNext();
    void finished(QNetworkReply *reply);
    void outage(const QString &error);

    Log m_log;
    std::optional<TileUrlTemplate> m_template;
    std::unique_ptr<TileDiskCache> m_cache;
    QNetworkAccessManager *m_network = nullptr;
    QList<TileKey> m_queue;
    QHash<QNetworkReply *, TileKey> m_inFlight;
    QSet<QNetworkReply *> m_oversize;
    QSet<TileKey> m_failed;
    bool m_down = false;
    bool m_outageLogged = false;
    QTimer m_retry;
};

} // namespace velmo
