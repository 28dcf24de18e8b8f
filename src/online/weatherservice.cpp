/*
 * Fetches forecasts over HTTP(S) with at most one reply under way, kept in m_reply. For Open-Meteo
 * a request runs in two stages, a place lookup whose coordinates feed a second forecast request;
 * other formats take one request whose body is parsed as XML. A single-shot timer bounds each
 * stage. abort bumps m_generation and drops the reply, so nothing from a dropped request answers.
 * Every failure goes through fail, which aborts first and then emits a result carrying only a
 * status text.
 */
#include "online/weatherservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmo {

QString withServiceOverride(const QString &urlTemplate, const QString &override)
{
    if (override.isEmpty())
        return urlTemplate;
    // A template without "://" is returned unchanged even when an override is given.
    const qsizetype scheme = urlTemplate.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return urlTemplate;
    const qsizetype pathStart = urlTemplate.indexOf(QLatin1Char('/'), scheme + 3);
    const QString rest = pathStart < 0 ? QString() : urlTemplate.mid(pathStart);
    QString base = override;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + rest;
}

HttpWeatherService::HttpWeatherService(QNetworkAccessManager *network, WeatherSource source,
                                       QObject *parent)
    : WeatherService(parent), m_network(network), m_source(std::move(source))
{
    // Single-shot, restarted by each get, so the place and forecast stages each get the full
    // m_timeoutMs.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpWeatherService::expire);
}

HttpWeatherService::~HttpWeatherService()
{
    // Aborting cuts the reply's connections to this object before it is destroyed.
    abort();
}

void HttpWeatherService::fetch(const QString &location, const QString &language)
{
    abort();
    ++m_generation;
    m_location = location;
    m_language = language;
    m_shownName.clear();
    const bool openMeteo = m_source.format == WeatherFormat::OpenMeteo;
    // Only Open-Meteo substitutes "en" for an empty language; the substituted value is what is
    // stored and later passed to the forecast parser.
    const QString lang = language.isEmpty() && openMeteo ? QStringLiteral("en") : language;
    m_language = lang;
    const std::optional<QUrl> url =
        requestUrl(openMeteo ? m_source.placeUrl : m_source.url, location, lang);
    if (!url) {
        // A template that is no http(s) address is never asked; it answers
        // as a failed download, but only once the caller's turn is over.
        m_address = openMeteo ? m_source.placeUrl : m_source.url;
        // The captured generation ties this answer to this request: any fetch or abort before it
        // runs bumps m_generation and the failure is dropped. m_reply stays null, so busy() is
        // false meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_generation, address = m_address] {
                if (generation == m_generation)
                    fail(address + QStringLiteral(" could not be downloaded"));
            },
            Qt::QueuedConnection);
        return;
    }
    get(*url, openMeteo ? Stage::Place : Stage::Forecast);
}

void HttpWeatherService::get(const QUrl &url, Stage stage)
{
    m_stage = stage;
    m_address = url.toString(QUrl::FullyEncoded);
    QNetworkRequest request(url);
    // Redirects may not go to a less safe scheme, and at most 3 are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) {
                // The download fails early once the bytes received or the announced total exceed
                // kMaxBody; the m_reply check drops progress from a reply already replaced.
                if (received > kMaxBody || total > kMaxBody) {
                    if (m_reply == reply)
                        fail(m_address + QStringLiteral(" could not be downloaded"));
                }
            });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    m_timer.start(m_timeoutMs);
}

void HttpWeatherService::abort()
{
    ++m_generation;
    m_timer.stop();
    // The reply is disconnected before abort, so the finished signal that abort causes never
    // reaches finished().
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpWeatherService::expire()
{
    // After finished has run, m_reply is clear, so a late time-out does nothing.
    if (m_reply)
        fail(m_address + QStringLiteral(" could not be downloaded"));
}

void HttpWeatherService::fail(const QString &status)
{
    // Aborting first stops any later finished or time-out from answering the same request a second
    // time.
    abort();
    ForecastResult result;
    result.Statusmsg = outsideText(status);
    emit replied(result);
}

void HttpWeatherService::finished(QNetworkReply *reply)
{
    // A reply that is no longer the current one is ignored.
    if (reply != m_reply)
        return;
    m_timer.stop();
    m_reply.clear();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reading kMaxBody + 1 bytes exposes an oversized body: 1 MiB + 1 bytes read makes body.size()
    // exceed kMaxBody, so it counts as not downloaded.
    const QByteArray body = reply->read(kMaxBody + 1);
    const bool downloaded = reply->error() == QNetworkReply::NoError && status >= 200 &&
                            status < 300 && body.size() <= kMaxBody;
    const bool openMeteo = m_source.format == WeatherFormat::OpenMeteo;
    // Open-Meteo says what was wrong in a JSON body beside its 400.
    const bool errorBody = openMeteo && status >= 400 && body.size() <= kMaxBody &&
                           body.trimmed().startsWith('{') && body.contains("\"error\"");
    // An Open-Meteo error body is passed on to the parsers, which read its message.
    if (!downloaded && !errorBody) {
        fail(m_address + QStringLiteral(" could not be downloaded"));
        return;
    }
    if (!openMeteo) {
        emit replied(parseXmlApiReply(body, m_location));
        return;
    }
    if (m_stage == Stage::Place) {
        const PlaceResult place = parseOpenMeteoPlace(body, m_location);
        // A place not found answers with the parser's status text; no abort is needed since
        // m_reply is already clear.
        if (!place.found) {
            ForecastResult result;
            result.Statusmsg = place.Statusmsg;
            emit replied(result);
            return;
        }
        // The place's shown name is kept for the forecast stage's parser.
        m_shownName = place.shownName;
        const std::optional<QUrl> url =
            requestUrl(m_source.url, m_location, m_language, place.latitude, place.longitude);
        if (!url) {
            fail(m_source.url + QStringLiteral(" could not be downloaded"));
            return;
        }
        get(*url, Stage::Forecast);
        return;
    }
    emit replied(parseOpenMeteoForecast(body, m_shownName, m_language));
}

} // namespace velmo
