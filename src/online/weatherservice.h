#pragma once

#include "online/forecast.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

// Where the forecast comes from, as the settings file names it.
struct WeatherSource
{
    WeatherFormat format = WeatherFormat::OpenMeteo;
    QString placeUrl; // open-meteo only: place -> coordinates
    QString url;      // the forecast
};

// Scheme, host and port of `override` ("http://127.0.0.1:47811") put into
// an address template, its path and query kept; an empty override changes
// nothing.
QString withServiceOverride(const QString &urlTemplate, const QString &override);

// The forecast for a place, asked for and answered later. Only the newest
// request answers: asking again drops the one still under way.
class WeatherService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void fetch(const QString &location, const QString &language) = 0;
    // Drops the request under way, if any; it never answers.
    virtual void abort() = 0;

signals:
    void replied(const velmo::ForecastResult &result);
};

// Over HTTP(S), never waited for: a request that has not finished after the
// time-out, a body above 1 MiB or a status outside 2xx counts as not
// downloaded. Open-Meteo's own error replies are read.
class HttpWeatherService final : public WeatherService
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 1024 * 1024;

    HttpWeatherService(QNetworkAccessManager *network, WeatherSource source,
                       QObject *parent = nullptr);
    ~HttpWeatherService() override;

    void setSource(const WeatherSource &source) { m_source = source; }
    const WeatherSource &source() const { return m_source; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // The time-out's action, for tests that step it.
    void expire();
    bool busy() const { return !m_reply.isNull(); }

    void fetch(const QString &location, const QString &language) override;
    void abort() override;

private:
    enum class Stage { Place, Forecast };
    void get(const QUrl &url, Stage stage);
    void finished(QNetworkReply *reply);
    void fail(const QString &status);

    QNetworkAccessManager *m_network;
    WeatherSource m_source;
    int m_timeoutMs = 15000;
    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Stage::Place;
    QString m_location;
    QString m_language;
    QString m_shownName;
    QString m_address;        // as sent
    quint64 m_generation = 0; // a refused template's answer belongs to one request
};

} // namespace velmo
