// The demo's weather service on 127.0.0.1:47811: made-up weather for the
// places of the bundled list, in both reply formats, derived from the name
// and the date so every day differs. No outside data.
#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <cstdio>

namespace {

// One entry of the fixed place list; the search reply returns name, region and coordinates as
// given, and near() matches forecast requests against lat and lon.
struct Place
{
    const char *name;
    const char *region;
    double lat;
    double lon;
};
// find() and near() scan these six in order and return the first match.
const Place kPlaces[] = {
    {"Munich", "Bavaria", 48.1374, 11.5755}, {"Berlin", "Land Berlin", 52.5244, 13.4105},
    {"Hamburg", "Hamburg", 53.5507, 9.9930}, {"Vienna", "Vienna", 48.2085, 16.3721},
    {"Zurich", "Zurich", 47.3667, 8.5500},   {"London", "England", 51.5085, -0.1257}};

// Every WMO code the shell draws, so a week of places shows every picture.
const int kCodes[] = {0,  1,  2,  3,  45, 48, 51, 55, 56, 61, 63,
                      66, 67, 71, 73, 77, 80, 85, 86, 95, 96, 99};
// With 23 entries, xml() picks an icon by a seed taken modulo 23.
const char *const kXmlIcons[] = {"sunny",
                                 "mostly_sunny",
                                 "partly_cloudy",
                                 "mostly_cloudy",
                                 "cloudy",
                                 "chance_of_rain",
                                 "rain",
                                 "showers",
                                 "chance_of_storm",
                                 "chance_of_tstorm",
                                 "storm",
                                 "thunderstorm",
                                 "chance_of_snow",
                                 "snow",
                                 "flurries",
                                 "sleet",
                                 "rain_snow",
                                 "icy",
                                 "fog",
                                 "mist",
                                 "haze",
                                 "smoke",
                                 "dust"};

// Compares the whole name ignoring case, so "munich" finds Munich but "Munich, Bavaria" finds
// nothing and yields null.
const Place *find(const QString &name)
{
    for (const Place &p : kPlaces)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}
// Accepts a point within 0.01 degrees of a place on both axes; a missing or non-numeric coordinate
// reads as 0, far from every place, so the result is null.
const Place *near(double lat, double lon)
{
    for (const Place &p : kPlaces)
        if (qAbs(p.lat - lat) < 0.01 && qAbs(p.lon - lon) < 0.01)
            return &p;
    return nullptr;
}

// A number from the place and the day, the same all day long.
uint seed(const Place &p, const QDate &day, int salt)
{
    // Mixes the name's hash, the day's Julian number and a salt; salt 0 feeds the current
    // conditions and salt 1 the per-day forecast, so the two differ for the same day, and a new
    // date changes both.
    return qHash(QString::fromLatin1(p.name)) ^ uint(day.toJulianDay() * 2654435761u) ^
           uint(salt * 40503);
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray search(const QUrlQuery &q)
{
    // FullyDecoded turns percent escapes back into characters before the lookup.
    const Place *p = find(q.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded));
    // An unknown name gets a reply without any "results" key, still with status 200.
    if (!p)
        return json({{"generationtime_ms", 0.1}});
    return json({{"results", QJsonArray{QJsonObject{{"name", p->name},
                                                    {"admin1", p->region},
                                                    {"latitude", p->lat},
                                                    {"longitude", p->lon}}}}});
}

QByteArray forecast(const QUrlQuery &q)
{
    const Place *p = near(q.queryItemValue(QStringLiteral("latitude")).toDouble(),
                          q.queryItemValue(QStringLiteral("longitude")).toDouble());
    // The "error" key in this body is what answer() looks for to send status 400.
    if (!p)
        return json({{"error", true}, {"reason", "No data for these coordinates"}});
    const QDate today = QDate::currentDate();
    const uint s = seed(*p, today, 0);
    QJsonArray times, codes, highs, lows;
    // Four days from today. Each base temperature is (k mod 200 − 60)/10, so −6.0 to 13.9; high
    // and low add 4.5 and subtract 3.5, so every day spans exactly 8 degrees. The code index adds
    // i·5 before the modulo 22: k = 20 on day 2 gives entry 30 mod 22 = 8, the value 56.
    for (int i = 0; i < 4; ++i) {
        const QDate d = today.addDays(i);
        const uint k = seed(*p, d, 1);
        times << d.toString(Qt::ISODate);
        codes << kCodes[(k + uint(i) * 5u) % (sizeof kCodes / sizeof *kCodes)];
        const double base = double(int(k % 200) - 60) / 10.0;
        highs << base + 4.5;
        lows << base - 3.5;
    }
    // All current values come from one seed s: the hour is s mod 24 padded to two digits (7 gives
    // "T07:00"), temperature −7.0 to 17.9, humidity 40 to 94, wind 0.0 to 39.9, direction 0 to
    // 359.
    const QJsonObject current{
        {"time", today.toString(Qt::ISODate) +
                     QStringLiteral("T%1:00").arg(s % 24, 2, 10, QLatin1Char('0'))},
        {"temperature_2m", double(int(s % 250) - 70) / 10.0},
        {"relative_humidity_2m", int(40 + s % 55)},
        {"weather_code", kCodes[s % (sizeof kCodes / sizeof *kCodes)]},
        {"wind_speed_10m", double(s % 400) / 10.0},
        {"wind_direction_10m", int(s % 360)}};
    return json({{"timezone_abbreviation", "CET"},
                 {"current", current},
                 {"daily", QJsonObject{{"time", times},
                                       {"weather_code", codes},
                                       {"temperature_2m_max", highs},
                                       {"temperature_2m_min", lows}}}});
}

QByteArray xml(const QUrlQuery &q)
{
    // Same lookup as search(), on the "weather" parameter.
    const Place *p = find(q.queryItemValue(QStringLiteral("weather"), QUrl::FullyDecoded));
    // An unknown place gets this problem_cause reply with status 200.
    if (!p)
        return "<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather><problem_cause "
               "data=\"\"/></weather></xml_api_reply>";
    const QDate today = QDate::currentDate();
    const uint s = seed(*p, today, 0);
    const int n = int(sizeof kXmlIcons / sizeof *kXmlIcons);
    // Current temperature −7 to 17 °C; the Fahrenheit value uses integer division that truncates
    // toward zero, so −7 gives −63/5 = −12, plus 32 = 20.
    const int tempC = int(s % 25) - 7;
    // The three-string arg() fills %1 to %3, including the second use of %1 and %3; each later
    // arg() replaces the lowest placeholder left, so %4 to %8 follow in order.
    QString out =
        QStringLiteral(
            "<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather><forecast_information>"
            "<city data=\"%1, %2\"/><postal_code data=\"%1\"/><latitude_e6 data=\"\"/>"
            "<longitude_e6 data=\"\"/><forecast_date data=\"%3\"/>"
            "<current_date_time data=\"%3 09:50:00 +0000\"/><unit_system data=\"SI\"/>"
            "</forecast_information><current_conditions><condition data=\"Demo\"/>"
            "<temp_f data=\"%4\"/><temp_c data=\"%5\"/><humidity data=\"Humidity: %6%\"/>"
            "<icon data=\"/ig/images/weather/%7.gif\"/><wind_condition data=\"Wind: W at %8 "
            "km/h\"/>"
            "</current_conditions>")
            .arg(QLatin1String(p->name), QLatin1String(p->region), today.toString(Qt::ISODate))
            .arg(tempC * 9 / 5 + 32)
            .arg(tempC)
            .arg(40 + s % 55)
            .arg(QLatin1String(kXmlIcons[s % uint(n)]))
            .arg(s % 40);
    for (int i = 0; i < 4; ++i) {
        const QDate d = today.addDays(i);
        const uint k = seed(*p, d, 1);
        // The low runs from −8 to 6 and the high lies 2 to 10 degrees above it; the icon index
        // steps by 7 per day modulo 23.
        const int low = int(k % 15) - 8;
        // QLocale::c() keeps the short day names in English whatever the system locale is.
        out +=
            QStringLiteral("<forecast_conditions><day_of_week data=\"%1\"/><low data=\"%2\"/>"
                           "<high data=\"%3\"/><icon data=\"/ig/images/weather/%4.gif\"/>"
                           "<condition data=\"%5\"/></forecast_conditions>")
                .arg(QLocale::c().dayName(d.dayOfWeek(), QLocale::ShortFormat))
                .arg(low)
                .arg(low + 2 + int(k % 9))
                .arg(
                    QLatin1String(kXmlIcons[(k + uint(i) * 7u) % uint(n)]),
                    QString::fromLatin1(kXmlIcons[(k + uint(i) * 7u) % uint(n)]).replace('_', ' '));
    }
    return (out + QStringLiteral("</weather></xml_api_reply>")).toUtf8();
}

void answer(QTcpSocket *socket)
{
    // peek leaves the bytes in the socket, so each readyRead rereads from the start until the
    // blank line ending the headers is there; 16384 bytes without it abort the connection, fewer
    // wait for more data.
    const QByteArray head = socket->peek(16384);
    if (!head.contains("\r\n\r\n")) {
        if (head.size() >= 16384)
            socket->abort();
        return;
    }
    // Drops what was received, any request body included; only the peeked head is parsed.
    socket->readAll();
    // The second space-separated word of the request line is the target, e.g.
    // "/v1/forecast?latitude=48.1374&longitude=11.5755"; a line with fewer words gives an empty
    // URL and so a 404.
    const QUrl url(QString::fromLatin1(head.split(' ').value(1)));
    const QUrlQuery q(url);
    QByteArray body;
    QByteArray type = "application/json";
    int status = 200;
    if (url.path() == QLatin1String("/v1/search")) {
        body = search(q);
    } else if (url.path() == QLatin1String("/v1/forecast")) {
        body = forecast(q);
        // Only forecast() writes an "error" key, so this marks unknown coordinates as 400 while
        // still sending the JSON body.
        if (body.contains("\"error\""))
            status = 400;
    } else if (url.path() == QLatin1String("/ig/api")) {
        body = xml(q);
        type = "text/xml; charset=utf-8";
    } else {
        // Unknown paths get an empty body, still labelled as JSON.
        status = 404;
    }
    // One response per connection: the length is the body's byte count and the connection is
    // closed afterwards.
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Demo\r\nContent-Type: " + type +
                  "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
    // The disconnected signal connected in main() then schedules the socket's deletion.
    socket->disconnectFromHost();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number from 0 to 65535 reads as 0, and listening on port 0 lets the
    // system choose a port.
    const quint16 port = app.arguments().size() > 1 ? app.arguments().at(1).toUShort() : 47811;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "velmo_demoweather: port %u is busy\n", unsigned(port));
        return 1;
    }
    // Capturing the server by reference holds because it lives until exec() returns; the loop
    // takes every connection pending at that moment.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // Every readyRead calls answer() again, which returns early until the full header has
            // arrived.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return app.exec();
}
