#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace velmo {

// The weather of one place as the screen shows it: every value a text, as
// the service's reply gives it (temperatures without unit).
struct CurrentCondition
{
    QString Condition;
    QString TempF;
    QString TempC;
    QString Humidity;
    QString Icon; // file name only
    QString Wind;
};

struct ForecastDay
{
    QString DayOfWeek;
    QString Low;
    QString High;
    QString Icon; // file name only
    QString Condition;
};

struct WeatherReport
{
    QString City;
    QString DateTime;
    CurrentCondition current;
    std::array<ForecastDay, 4> days;
};

// A reply read whole: either every value (valid) or none, with the line that
// tells which.
struct ForecastResult
{
    bool valid = false;
    QString Statusmsg;
    WeatherReport report;
};

// The two reply formats the weather source can speak.
enum class WeatherFormat { OpenMeteo, XmlApiReply };
// "open-meteo" or "xml_api_reply" (any case); anything else: none.
std::optional<WeatherFormat> weatherFormatFromName(const QString &name);

// Outside text as the screen may show it: control characters as blanks, at
// most 200 characters.
QString outsideText(const QString &text);

// The place as it goes into an address: UTF-8, every byte outside
// A-Z a-z 0-9 "-._~" percent-encoded.
QString encodePlace(const QString &place);

// A request address from a template with {place}, {lang}, {lat} and {lon}
// (coordinates with "." and four decimals). Only http and https addresses
// come out; anything else gives none.
std::optional<QUrl> requestUrl(const QString &urlTemplate, const QString &place,
                               const QString &language, double lat = 0, double lon = 0);

// The picture file for a reply's icon name: only names of letters, digits,
// "_" and "-" (1 to 64) with a picture extension are looked up; anything
// else shows "na.gif".
QString weatherPictureName(const QString &icon);
// The part of an address after its last "/" (empty when there is none).
QString ExtractURLFileName(const QString &url);

// Rounded half away from zero, as text.
QString roundedText(double value);
// "Wind: NNE at 9 km/h": the sixteen compass points, the speed rounded.
QString windText(double speedKmh, double directionDegrees);

struct WmoWeather
{
    QString condition; // empty for an unknown code
    QString icon;      // "na.gif" for an unknown code
};
WmoWeather wmoWeather(int code);

// The Google-style XML reply, read by position.
ForecastResult parseXmlApiReply(const QByteArray &body, const QString &location);

// Open-Meteo: first the place search, then the forecast for its coordinates.
struct PlaceResult
{
    bool found = false;
    QString Statusmsg; // the failure's line when not found
    QString shownName;
    double latitude = 0;
    double longitude = 0;
};
PlaceResult parseOpenMeteoPlace(const QByteArray &body, const QString &location);
// `language` names the day names' language (English when empty).
ForecastResult parseOpenMeteoForecast(const QByteArray &body, const QString &shownName,
                                      const QString &language);

} // namespace velmo
