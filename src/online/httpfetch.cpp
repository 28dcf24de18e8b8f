/*
 * Performs one GET through a shared QNetworkAccessManager and reports through a single finished
 * signal, guarded by m_done. The body is gathered on readyRead and checked against the limit three
 * times: on the declared length, before each chunk and at the end. A single-shot stall timer
 * restarts on every header or data event and fails the fetch after stallMs of silence. newsNetwork
 * builds the manager that fetches share.
 */
#include "online/httpfetch.h"

#include "online/rssfeed.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmo {

// Servers turn away the old library's agent string as a robot's.
const char *const HttpFetch::kUserAgent = "Velmo/B7-V 2.8.7 (Linux)";

QNetworkAccessManager *newsNetwork(QObject *parent)
{
    auto *network = new QNetworkAccessManager(parent);
    network->setCookieJar(new QNetworkCookieJar(network));
    network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Replies stay alive until HttpFetch itself schedules their deletion in cancel or onFinished.
    network->setAutoDeleteReplies(false);
    return network;
}

HttpFetch::HttpFetch(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes,
                     QString tooLarge, int stallMs, QObject *parent)
    : QObject(parent), m_maxBytes(maxBytes), m_tooLarge(std::move(tooLarge))
{
    m_stall.setSingleShot(true);
    m_stall.setInterval(stallMs);
    connect(&m_stall, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("Download timed out")); });
    // A non-web address fails from the event loop, so a caller can still connect finished after
    // constructing.
    if (!isWebAddress(url)) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("Unsupported feed address")); });
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", kUserAgent);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = network.get(request);
    m_stall.start();
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_stall.start();
        // A missing length header reads as 0 and passes; a declared 9 MiB against an 8 MiB limit
        // fails before any body arrives.
        const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > m_maxBytes) {
            fail(m_tooLarge);
            return;
        }
        // started fires at most once, on the first status that is not a redirect.
        if (!m_started && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
            !m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
            m_started = true;
            emit started();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_stall.start();
        // Checked before reading, so with 8,000,000 bytes held and 400,000 waiting against
        // 8,388,608 the fetch fails without growing the body.
        if (m_reply->bytesAvailable() + m_result.body.size() > m_maxBytes) {
            fail(m_tooLarge);
            return;
        }
        m_result.body += m_reply->readAll();
    });
    connect(m_reply, &QNetworkReply::finished, this, &HttpFetch::onFinished);
}

HttpFetch::~HttpFetch()
{
    cancel();
}

void HttpFetch::cancel()
{
    // Marking done and disconnecting before abort keeps the reply's own finished signal from
    // reaching onFinished.
    m_done = true;
    m_stall.stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpFetch::fail(const QString &reason)
{
    // Once done, later failures are dropped, so finished is emitted at most once.
    if (m_done)
        return;
    cancel();
    m_result.ok = false;
    m_result.body.clear();
    m_result.error = reason;
    emit finished(m_result);
}

void HttpFetch::onFinished()
{
    if (m_done || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    // Any HTTP status counts as an answer even when the network also reports an error, so a 404
    // becomes "HTTP 404 Not Found" rather than the network's text.
    if (reply->error() == QNetworkReply::NoError || status != 0) {
        if (status < 200 || status > 299) {
            fail(phrase.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                  : QStringLiteral("HTTP %1 %2").arg(status).arg(phrase));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            // A 2xx answer cut short.
            fail(reply->errorString());
            return;
        }
        // Bytes not yet taken by readyRead are read here and checked against the limit once more.
        m_result.body += reply->readAll();
        if (m_result.body.size() > m_maxBytes) {
            fail(m_tooLarge);
            return;
        }
        m_result.ok = true;
        m_result.finalUrl = reply->url();
        m_done = true;
        m_stall.stop();
        m_reply = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
        emit finished(m_result);
        return;
    }
    // With no status at all, the network's own error text is reported.
    fail(reply->errorString());
}

} // namespace velmo
