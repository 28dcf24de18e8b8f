/*
 * Turns weather service replies into a ForecastResult: a status message, a valid flag and, on
 * success, a WeatherReport with the current conditions and four forecast days. The XML path builds
 * a bounded Node tree with readTree and then reads fields by their position in that tree. The JSON
 * path has two steps: parseOpenMeteoPlace resolves a place to a shown name and coordinates, and
 * parseOpenMeteoForecast, given that name, reads the current and daily blocks. Shared helpers
 * build request URLs and clean outside text, round numbers, name wind directions and map weather
 * codes to text and icons. Every failure path still returns a result that carries a message.
 */
#include "online/forecast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace velmo {

namespace {

// The %1 is filled with the name of the element or field that could not be found.
const QString kXmlInvalid =
    QStringLiteral("Not a valid Google weather API xml file - \"%1\" not found");
const QString kJsonInvalid = QStringLiteral("Not a valid weather reply - \"%1\"");
const QString kJsonError = QStringLiteral("Weather reply received with an error message");

// One element of the XML reply: its name, its "data" attribute and its
// child elements, in order.
struct Node
{
    QString name;
    // Left empty when the element has no "data" attribute, which dataOf then reports as a missing
    // value; a present but empty attribute still counts as a value.
    std::optional<QString> data;
    std::vector<Node> children;
};

// Bounds keep a hostile reply from building a huge tree.
constexpr int kMaxDepth = 16;
// Every start element counts toward kMaxNodes, and kMaxDepth caps how many elements can be open at
// once; exceeding either makes readTree fail.
constexpr int kMaxNodes = 4096;

// The stack only ever holds the chain of last-added children. A new child is appended only to the
// innermost open node, whose earlier children are already closed, so the pointers on the stack
// stay valid even when a children vector reallocates.
bool readTree(const QByteArray &body, Node &root)
{
    QXmlStreamReader xml(body);
    std::vector<Node *> stack;
    int count = 0;
    bool haveRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Any document that declares a doctype is refused outright.
            return false; // no declarations, no entities of their own
        case QXmlStreamReader::StartElement: {
            // Both limits are checked before the node is added. With 16 elements already open, a
            // 17th nested element fails.
            if (++count > kMaxNodes || int(stack.size()) >= kMaxDepth)
                return false;
            Node *node = nullptr;
            if (stack.empty()) {
                // A second top-level element makes the tree invalid.
                if (haveRoot)
                    return false;
                haveRoot = true;
                node = &root;
            } else {
                stack.back()->children.emplace_back();
                node = &stack.back()->children.back();
            }
            node->name = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.hasAttribute(QStringLiteral("data")))
                node->data = attributes.value(QStringLiteral("data")).toString();
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        default:
            break;
        }
    }
    // A truncated or malformed body leaves hasError set, so a partly built tree is never accepted.
    return haveRoot && !xml.hasError();
}

// Returns null rather than throwing when the node is null or the index is out of range, so chained
// lookups such as child(child(x, 0), 5) pass a null through to take().
const Node *child(const Node *node, size_t index)
{
    return node && index < node->children.size() ? &node->children[index] : nullptr;
}

std::optional<QString> dataOf(const Node *node)
{
    if (!node || !node->data)
        return std::nullopt;
    return outsideText(*node->data);
}

double roundHalfAway(double value)
{
    return std::round(value); // std::round rounds halves away from zero
}

// An empty language, or one that resolves to the C locale, falls back to English. dayOfWeek and
// QLocale both number the days 1 for Monday through 7 for Sunday.
QString dayName(const QDate &date, const QString &language)
{
    const QLocale locale = language.isEmpty() ? QLocale(QLocale::English) : QLocale(language);
    const QLocale shown = locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
    return shown.dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

} // namespace

std::optional<WeatherFormat> weatherFormatFromName(const QString &name)
{
    // The match ignores case and surrounding whitespace, so " Open-Meteo " selects OpenMeteo.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("open-meteo"))
        return WeatherFormat::OpenMeteo;
    if (n == QLatin1String("xml_api_reply"))
        return WeatherFormat::XmlApiReply;
    return std::nullopt;
}

QString outsideText(const QString &text)
{
    // The text is cut to 200 characters before cleaning. Control characters and line and paragraph
    // separators become spaces so the text stays on one line: "a\nb" becomes "a b".
    QString out = text.left(200);
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}

// Percent-encodes every UTF-8 byte except letters, digits and "-._~". For example, "São Paulo"
// becomes "S%C3%A3o%20Paulo".
QString encodePlace(const QString &place)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : place.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

std::optional<QUrl> requestUrl(const QString &urlTemplate, const QString &place,
                               const QString &language, double lat, double lon)
{
    QString text = urlTemplate;
    // The encoded values contain no braces, since "{" becomes %7B, so one replacement cannot
    // create a placeholder for a later one. Only the template itself is left unencoded.
    text.replace(QLatin1String("{place}"), encodePlace(place));
    text.replace(QLatin1String("{lang}"), encodePlace(language));
    // Coordinates use four decimals, so 52.52 becomes "52.5200".
    text.replace(QLatin1String("{lat}"), QString::number(lat, 'f', 4));
    text.replace(QLatin1String("{lon}"), QString::number(lon, 'f', 4));
    // The URL is refused unless it parses in strict mode, has a host and uses http or https.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QString ExtractURLFileName(const QString &url)
{
    // "/ig/images/weather/sunny.gif" yields "sunny.gif"; text with no slash is returned whole.
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? url : url.mid(slash + 1);
}

QString weatherPictureName(const QString &icon)
{
    // Only a bare file name of 1 to 64 safe characters with an image extension passes. A value
    // like "../x.gif" or a full URL falls back to "na.gif".
    static const QRegularExpression valid(
        QStringLiteral("^[A-Za-z0-9_-]{1,64}\\.(gif|png|jpg|bmp)$"),
        QRegularExpression::CaseInsensitiveOption);
    return valid.match(icon).hasMatch() ? icon : QStringLiteral("na.gif");
}

// Halves round away from zero: 2.5 gives "3" and -2.5 gives "-3". A value such as -0.4 rounds to
// -0.0, which compares equal to 0 and so prints as "0".
QString roundedText(double value)
{
    const double r = roundHalfAway(value);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0); // no "-0"
}

QString windText(double speedKmh, double directionDegrees)
{
    static const char *const points[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                         "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // fmod keeps the sign, so -30 becomes 330 after adding 360.
    double deg = std::fmod(directionDegrees, 360.0);
    if (deg < 0)
        deg += 360.0;
    // Each of the 16 points covers 22.5 degrees centred on it, and the 11.25 offset centres them.
    // For 330: (330 + 11.25) / 22.5 = 15.17, giving index 15, "NNW". For 350 the index is 16,
    // which the % 16 wraps to "N".
    const int index = int(std::floor((deg + 11.25) / 22.5)) % 16;
    return QStringLiteral("Wind: %1 at %2 km/h")
        .arg(QLatin1String(points[index]), roundedText(speedKmh));
}

// A linear scan over the table; a code not in the table gives an empty condition and "na.gif".
WmoWeather wmoWeather(int code)
{
    struct Row
    {
        int code;
        const char *text;
        const char *icon;
    };
    static const Row rows[] = {
        {0, "Clear sky", "sunny.gif"},
        {1, "Mainly clear", "mostly_sunny.gif"},
        {2, "Partly cloudy", "partly_cloudy.gif"},
        {3, "Overcast", "cloudy.gif"},
        {45, "Fog", "fog.gif"},
        {48, "Depositing rime fog", "icy.gif"},
        {51, "Light drizzle", "mist.gif"},
        {53, "Moderate drizzle", "mist.gif"},
        {55, "Dense drizzle", "chance_of_rain.gif"},
        {56, "Light freezing drizzle", "sleet.gif"},
        {57, "Dense freezing drizzle", "sleet.gif"},
        {61, "Slight rain", "chance_of_rain.gif"},
        {63, "Moderate rain", "rain.gif"},
        {65, "Heavy rain", "rain.gif"},
        {66, "Light freezing rain", "sleet.gif"},
        {67, "Heavy freezing rain", "rain_snow.gif"},
        {71, "Slight snow fall", "flurries.gif"},
        {73, "Moderate snow fall", "snow.gif"},
        {75, "Heavy snow fall", "snow.gif"},
        {77, "Snow grains", "flurries.gif"},
        {80, "Slight rain showers", "showers.gif"},
        {81, "Moderate rain showers", "showers.gif"},
        {82, "Violent rain showers", "showers.gif"},
        {85, "Slight snow showers", "chance_of_snow.gif"},
        {86, "Heavy snow showers", "snow.gif"},
        {95, "Thunderstorm", "thunderstorm.gif"},
        {96, "Thunderstorm with slight hail", "chance_of_tstorm.gif"},
        {99, "Thunderstorm with heavy hail", "storm.gif"},
    };
    for (const Row &r : rows)
        if (r.code == code)
            return {QLatin1String(r.text), QLatin1String(r.icon)};
    return {QString(), QStringLiteral("na.gif")};
}

// Fields are taken by position: child 0 of weather is the place information, child 1 the current
// conditions, and children 2 to 5 the four days. Element names are checked only for the root and
// problem_cause and otherwise appear only in error messages.
ForecastResult parseXmlApiReply(const QByteArray &body, const QString &location)
{
    ForecastResult result;
    Node root;
    if (!readTree(body, root) || root.name != QLatin1String("xml_api_reply")) {
        result.Statusmsg = kXmlInvalid.arg(QStringLiteral("xml_api_reply"));
        return result;
    }
    const Node *weather = child(&root, 0);
    if (!weather) {
        result.Statusmsg = kXmlInvalid.arg(QStringLiteral("weather"));
        return result;
    }
    // A reply whose first weather child is problem_cause is treated as the service's "no data"
    // answer for the requested location.
    if (const Node *first = child(weather, 0);
        first && first->name == QLatin1String("problem_cause")) {
        result.Statusmsg =
            QStringLiteral(
                "Google weather API xml file received with an error message - no data for ") +
            outsideText(location);
        return result;
    }
    WeatherReport r;
    const Node *info = child(weather, 0);
    const Node *now = child(weather, 1);
    // On a missing node or data attribute, take stores a message naming the field and returns
    // false. The && chains then stop at the first failure, so only that field is reported.
    const auto take = [&](const Node *parent, size_t index, const char *what, QString &into) {
        const std::optional<QString> value = dataOf(child(parent, index));
        if (!value) {
            result.Statusmsg = kXmlInvalid.arg(QLatin1String(what));
            return false;
        }
        into = *value;
        return true;
    };
    bool ok =
        take(info, 0, "city", r.City) && take(info, 5, "current_date_time", r.DateTime) &&
        take(now, 0, "condition", r.current.Condition) && take(now, 1, "temp_f", r.current.TempF) &&
        take(now, 2, "temp_c", r.current.TempC) && take(now, 3, "humidity", r.current.Humidity) &&
        take(now, 4, "icon", r.current.Icon) && take(now, 5, "wind_condition", r.current.Wind);
    // The loop stops after the first day with a missing field. Each day's icon URL is cut to its
    // file name as it is read.
    for (size_t i = 0; ok && i < 4; ++i) {
        const Node *day = child(weather, i + 2);
        ForecastDay &d = r.days[i];
        ok = take(day, 0, "day_of_week", d.DayOfWeek) && take(day, 1, "low", d.Low) &&
             take(day, 2, "high", d.High) && take(day, 3, "icon", d.Icon) &&
             take(day, 4, "condition", d.Condition);
        d.Icon = ExtractURLFileName(d.Icon);
    }
    // A partly read report is dropped; the caller gets valid false and the message set by take.
    if (!ok)
        return result;
    r.current.Icon = ExtractURLFileName(r.current.Icon);
    result.valid = true;
    result.Statusmsg = QStringLiteral("Found valid Google weather API xml file");
    result.report = r;
    return result;
}

namespace {

// Only a boolean true "error" counts as an error. The reason is cleaned, and an absent reason
// leaves nothing after the " - ".
std::optional<QString> openMeteoError(const QJsonObject &o)
{
    if (!o.value(QStringLiteral("error")).toBool(false))
        return std::nullopt;
    return kJsonError + QStringLiteral(" - ") +
           outsideText(o.value(QStringLiteral("reason")).toString());
}

} // namespace

// A body that does not parse as an object reports "results". Only the first result is used, and
// admin1, when present, is appended after a comma before the whole shown name is cleaned and
// capped.
PlaceResult parseOpenMeteoPlace(const QByteArray &body, const QString &location)
{
    PlaceResult p;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        p.Statusmsg = kJsonInvalid.arg(QStringLiteral("results"));
        return p;
    }
    const QJsonObject o = doc.object();
    if (const auto e = openMeteoError(o)) {
        p.Statusmsg = *e;
        return p;
    }
    const QJsonArray results = o.value(QStringLiteral("results")).toArray();
    if (results.isEmpty()) {
        p.Statusmsg = kJsonError + QStringLiteral(" - no data for ") + outsideText(location);
        return p;
    }
    const QJsonObject first = results.at(0).toObject();
    const QJsonValue name = first.value(QStringLiteral("name"));
    const QJsonValue lat = first.value(QStringLiteral("latitude"));
    const QJsonValue lon = first.value(QStringLiteral("longitude"));
    // The first failing field is named, checked in the order name, latitude, longitude.
    const char *missing = !name.isString()  ? "name"
                          : !lat.isDouble() ? "latitude"
                          : !lon.isDouble() ? "longitude"
                                            : nullptr;
    if (missing) {
        p.Statusmsg = kJsonInvalid.arg(QLatin1String(missing));
        return p;
    }
    p.found = true;
    p.shownName = name.toString();
    const QString admin = first.value(QStringLiteral("admin1")).toString();
    if (!admin.isEmpty())
        p.shownName += QStringLiteral(", ") + admin;
    p.shownName = outsideText(p.shownName);
    p.latitude = lat.toDouble();
    p.longitude = lon.toDouble();
    return p;
}

// The lambdas below record only the first key that is absent or of the wrong type, then return a
// default (0, empty text, an empty object) so reading can go on. The result is rejected at the end
// if any key was recorded.
ForecastResult parseOpenMeteoForecast(const QByteArray &body, const QString &shownName,
                                      const QString &language)
{
    ForecastResult result;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        result.Statusmsg = kJsonInvalid.arg(QStringLiteral("current"));
        return result;
    }
    const QJsonObject o = doc.object();
    if (const auto e = openMeteoError(o)) {
        result.Statusmsg = *e;
        return result;
    }
    QString missing;
    const auto object = [&](const QJsonObject &in, const char *key) {
        const QJsonValue v = in.value(QLatin1String(key));
        if (!v.isObject() && missing.isEmpty())
            missing = QLatin1String(key);
        return v.toObject();
    };
    const auto number = [&](const QJsonObject &in, const char *key) {
        const QJsonValue v = in.value(QLatin1String(key));
        if (!v.isDouble() && missing.isEmpty())
            missing = QLatin1String(key);
        return v.toDouble();
    };
    const auto text = [&](const QJsonObject &in, const char *key) {
        const QJsonValue v = in.value(QLatin1String(key));
        if (!v.isString() && missing.isEmpty())
            missing = QLatin1String(key);
        return outsideText(v.toString());
    };
    // An index past the end of the array gives an undefined value. That, a null entry, or a key
    // that is not an array counts as missing.
    const auto entry = [&](const QJsonObject &in, const char *key, int index) {
        const QJsonValue list = in.value(QLatin1String(key));
        const QJsonValue v = list.toArray().at(index);
        if ((!list.isArray() || v.isUndefined() || v.isNull()) && missing.isEmpty())
            missing = QLatin1String(key);
        return v;
    };

    const QJsonObject current = object(o, "current");
    const QJsonObject daily = object(o, "daily");
    WeatherReport r;
    r.City = shownName;
    const QString time = text(current, "time");
    const QString zone = text(o, "timezone_abbreviation");
    // The "T" between date and time becomes a space and the time zone abbreviation is appended.
    r.DateTime =
        QString(time).replace(QLatin1Char('T'), QLatin1Char(' ')) + QLatin1Char(' ') + zone;
    const double temp = number(current, "temperature_2m");
    r.current.TempC = roundedText(temp);
    // Fahrenheit is derived from the unrounded Celsius value: 21.6 gives "22" and 70.88 gives
    // "71".
    r.current.TempF = roundedText(temp * 9.0 / 5.0 + 32.0);
    r.current.Humidity =
        QStringLiteral("Humidity: %1%").arg(roundedText(number(current, "relative_humidity_2m")));
    const double speed = number(current, "wind_speed_10m");
    const double direction = number(current, "wind_direction_10m");
    r.current.Wind = windText(speed, direction);
    // A fractional code is truncated toward zero by the int conversion before the lookup.
    const WmoWeather now = wmoWeather(int(number(current, "weather_code")));
    r.current.Condition = now.condition;
    r.current.Icon = now.icon;
    // The loop stops as soon as anything is missing; the remaining days keep their defaults, but
    // the report is discarded in that case anyway.
    for (int i = 0; i < 4 && missing.isEmpty(); ++i) {
        ForecastDay &d = r.days[size_t(i)];
        const QDate date = QDate::fromString(entry(daily, "time", i).toString(), Qt::ISODate);
        // An unparsable date is reported as a missing "time".
        if (!date.isValid() && missing.isEmpty())
            missing = QStringLiteral("time");
        d.DayOfWeek = dayName(date, language);
        const QJsonValue low = entry(daily, "temperature_2m_min", i);
        const QJsonValue high = entry(daily, "temperature_2m_max", i);
        const QJsonValue code = entry(daily, "weather_code", i);
        // When more than one value fails, the first is named, checked in the order min, max, code.
        if (missing.isEmpty() && (!low.isDouble() || !high.isDouble() || !code.isDouble()))
            missing = !low.isDouble()    ? QStringLiteral("temperature_2m_min")
                      : !high.isDouble() ? QStringLiteral("temperature_2m_max")
                                         : QStringLiteral("weather_code");
        d.Low = roundedText(low.toDouble());
        d.High = roundedText(high.toDouble());
        const WmoWeather w = wmoWeather(code.toInt());
        d.Condition = w.condition;
        d.Icon = w.icon;
    }
    // Any recorded key discards the whole report, including the current conditions that were read
    // successfully.
    if (!missing.isEmpty()) {
        result.Statusmsg = kJsonInvalid.arg(missing);
        return result;
    }
    result.valid = true;
    result.Statusmsg = QStringLiteral("Found valid weather reply");
    result.report = r;
    return result;
}

} // namespace velmo
