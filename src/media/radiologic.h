#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

// The web radio's rules without widgets or sound: the station list, the
// picture walks, titles, rates, the log's lines and which addresses and
// playlists are played.

namespace velmo::radio {

struct Station
{
    QString name;
    QString address;
};

// "name=address" per line: the name is what stands before the first "=".
// Lines without "=" or without a name are no stations.
QList<Station> parseStations(const QStringList &lines);
// The address of the first station of that name (two lines of one name
// both play the first one's address); empty when none.
QString addressOf(const QList<Station> &stations, const QString &name);

// The "*.jpg" pictures (in any letter case) of a folder, files only,
// sorted by name; none when the folder is missing.
QStringList pictureNames(const QString &folder);
// The first picture whose name without its last four characters occurs in
// `text`, compared in upper case; -1 when none does.
int matchPicture(const QStringList &pictures, const QString &text);

// A title from the station is outside text: control characters (a CR LF
// in it too) become blanks, so one title is one line everywhere.
QString plainTitle(const QString &title);

// "128 kB/sec  44 kHz": kbit/s (the announced rate, else the measured one,
// rounded) and whole kHz, truncated.
int kilobits(int nominalBitsPerSecond, int measuredBitsPerSecond);
int kilohertz(int sampleRate);
QString rateText(int kbits, int khz);

// What a new title adds to the log: "### no image found in stars dir for "
// + title + " " without a picture, else title + " " + picture path.
QString logEntry(const QString &title, const QString &picturePath);
// Whether a new title is looked up in the pictures and logged: a title in
// brackets is neither; an address ("http:", "https:") is looked up only.
bool looksUpPicture(const QString &title);
bool logsTitle(const QString &title);
// One line of "url/webradio.log": short date, date and time, the entry.
QString logLine(const QDateTime &when, const QLocale &locale, const QString &entry);

// Only http and https addresses with a host are played.
bool isStreamAddress(const QUrl &address);
// A playlist by its name (".pls", ".m3u", ".m3u8") or by its content type.
bool looksLikePlaylist(const QUrl &address);
bool isPlaylistType(const QString &contentType);
// The first http or https entry of a PLS or M3U playlist; empty when it
// names none (files, other schemes, garbage).
QUrl firstStreamEntry(const QByteArray &playlist);

// The texts shown when a station does not play.
inline const char *const kNoAnswer = "Station does not answer";
inline const char *const kNotAudio = "Not an audio stream";
inline const char *const kLost = "Connection to the station lost";
inline const char *const kUnsupported = "Unsupported station address";
QString httpStatusText(int status); // "Station answered HTTP 404"

} // namespace velmo::radio
