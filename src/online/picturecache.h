#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QNetworkAccessManager;

namespace velmo {

class Diagnostics;
class HttpFetch;

// The download cache of the feeds' logos and photos: one file per picture
// address, named by CacheFileName, in "temporary internet files/". Only a
// complete answer that decodes as a picture is kept, the folder stays under
// its cap (the least recently used go first), and an address that failed
// is not asked again until the failures are forgotten (a new feed).
class PictureCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCapBytes = 100LL * 1024 * 1024;

    PictureCache(QString folder, QNetworkAccessManager *network, Diagnostics *debug,
                 QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    void setCapBytes(qint64 cap) { m_cap = cap; }
    void setStallMs(int ms) { m_stallMs = ms; }

    // The cached file of the address, or an empty text. A hit counts as use.
    QString lookup(const QString &url);
    // The cached file at once when there is one (and true); otherwise starts
    // fetching it and calls `done` with the file, or an empty text, later.
    // An empty address, a failed one or a non-web one gives nothing at once.
    bool fetch(const QString &url, std::function<void(const QString &path)> done, QString *path);
    // Stops waiting for every running download; they still fill the cache.
    void dropWaiters();
    void forgetFailures() { m_failed.clear(); }
    bool hasFailed(const QString &url) const { return m_failed.contains(url); }

    // Puts a complete answer into the cache when it decodes; false otherwise.
    bool store(const QString &url, const QByteArray &bytes);
    qint64 sizeOnDisk() const { return m_total; }

private:
    void scan();
    void evict(const QString &keep);

    struct Entry
    {
        qint64 size = 0;
        qint64 used = 0; // ordering of use; larger is more recent
    };

    QString m_folder;
    QNetworkAccessManager *m_network;
    Diagnostics *m_debug;
    qint64 m_cap = kDefaultCapBytes;
    int m_stallMs;
    bool m_scanned = false;
    qint64 m_total = 0;
    qint64 m_clock = 0;
    QHash<QString, Entry> m_entries; // by file name
    QSet<QString> m_failed;
    QHash<QString, HttpFetch *> m_running; // by address
    QHash<QString, QList<std::function<void(const QString &)>>> m_waiters;
};

} // namespace velmo
