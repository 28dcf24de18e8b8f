#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

// One GET of a feed or a picture: asynchronous, http(s) only, at most five
// redirects and never from https down to http, cut off when the answer
// grows past its limit or when nothing arrives for a while.
class HttpFetch : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kStallMs = 15000;
    // The User-Agent the servers see.
    static const char *const kUserAgent;

    struct Result
    {
        bool ok = false;
        QByteArray body;
        QUrl finalUrl;
        // Why it failed: "HTTP 404 Not Found", the network's text,
        // "Download timed out", the size text.
        QString error;
    };

    // tooLarge: the text of an answer past maxBytes.
    HttpFetch(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, QString tooLarge,
              int stallMs, QObject *parent = nullptr);
    ~HttpFetch() override;

    // Ends the transfer without a result.
    void cancel();
    const Result &result() const { return m_result; }

signals:
    // The server has begun to answer.
    void started();
    void finished(const velmo::HttpFetch::Result &result);

private:
    void fail(const QString &reason);
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    qint64 m_maxBytes;
    QString m_tooLarge;
    QTimer m_stall;
    Result m_result;
    bool m_started = false;
    bool m_done = false;
};

// The network the feed reader shares: cookies in memory, the system's proxy.
QNetworkAccessManager *newsNetwork(QObject *parent);

} // namespace velmo
