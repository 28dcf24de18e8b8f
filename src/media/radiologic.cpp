/*
 * Stateless helpers for the web radio. They parse the station list, match JPEG pictures to names
 * and titles, clean titles, format rates and log lines, and decide which addresses and playlist
 * entries are played. The screen calls them when a station starts and on each timer beat.
 */
#include "media/radiologic.h"

#include "core/dateformat.h"
#include "platform/textfile.h"

#include <QDir>
#include <QRegularExpression>

namespace velmo::radio {

QList<Station> parseStations(const QStringList &lines)
{
    QList<Station> stations;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        stations.append({line.left(eq), line.mid(eq + 1).trimmed()});
    }
    return stations;
}

QString addressOf(const QList<Station> &stations, const QString &name)
{
    for (const Station &s : stations)
        if (s.name == name)
            return s.address;
    return {};
}

QStringList pictureNames(const QString &folder)
{
    const QDir dir(folder);
    QStringList names;
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        // The case-insensitive suffix check does the filtering, and QDir::Hidden also admits
        // dot-files.
        if (info.fileName().endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            names << info.fileName();
    }
    return names;
}

int matchPicture(const QStringList &pictures, const QString &text)
{
    const QString upper = text.toUpper();
    for (int i = 0; i < pictures.size(); ++i) {
        // chopped(4) drops ".jpg", so "Jazzband.jpg" gives the key "JAZZBAND", which is found in
        // "JAZZBAND - LIVE". Because the list is sorted, the alphabetically first matching key
        // wins.
        const QString key = pictures.at(i).chopped(4).toUpper();
        // ".jpg" alone names nobody: it would match every title.
        if (!key.isEmpty() && upper.contains(key))
            return i;
    }
    return -1;
}

QString plainTitle(const QString &title)
{
    QString out = title;
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return out;
}

int kilobits(int nominalBitsPerSecond, int measuredBitsPerSecond)
{
    const int bits = nominalBitsPerSecond > 0 ? nominalBitsPerSecond : measuredBitsPerSecond;
    // Adding 500 rounds to the nearest kbit: 127600 gives 128 and 127499 gives 127.
    return bits > 0 ? (bits + 500) / 1000 : 0;
}

int kilohertz(int sampleRate)
{
    return sampleRate > 0 ? sampleRate / 1000 : 0;
}

QString rateText(int kbits, int khz)
{
    return QString::number(kbits) + QStringLiteral(" kB/sec  ") + QString::number(khz) +
           QStringLiteral(" kHz");
}

QString logEntry(const QString &title, const QString &picturePath)
{
    if (picturePath.isEmpty())
        return QStringLiteral("### no image found in stars dir for ") + title + u' ';
    return title + u' ' + picturePath;
}

bool looksUpPicture(const QString &title)
{
    // An empty title still passes, because only a leading "[" excludes a title.
    return !title.startsWith(u'[');
}

bool logsTitle(const QString &title)
{
    return looksUpPicture(title) && !title.startsWith(QLatin1String("http:")) &&
           !title.startsWith(QLatin1String("https:"));
}

QString logLine(const QDateTime &when, const QLocale &locale, const QString &entry)
{
    // The same short-format date is written twice, then the time in 24-hour form.
    const QString date = locale.toString(when.date(), shortDateFormatOf(locale));
    return date + u' ' + date + u' ' + when.time().toString(QStringLiteral("HH:mm:ss")) + u' ' +
           entry;
}

bool isStreamAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == u"http" || scheme == u"https") &&
           !address.host().isEmpty();
}

bool looksLikePlaylist(const QUrl &address)
{
    const QString path = address.path().toLower();
    return path.endsWith(QLatin1String(".pls")) || path.endsWith(QLatin1String(".m3u")) ||
           path.endsWith(QLatin1String(".m3u8"));
}

bool isPlaylistType(const QString &contentType)
{
    // Parameters after ";" such as "charset=utf-8" are dropped, and the comparison ignores case.
    const QString t = contentType.section(u';', 0, 0).trimmed().toLower();
    return t == u"audio/x-scpls" || t == u"application/pls+xml" || t == u"audio/mpegurl" ||
           t == u"audio/x-mpegurl" || t == u"application/x-mpegurl" ||
           t == u"application/vnd.apple.mpegurl";
}

QUrl firstStreamEntry(const QByteArray &playlist)
{
    const QStringList lines =
        decodeText(playlist).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (QString line : lines) {
        line = line.trimmed();
        // "#" covers M3U comments and #EXTINF lines, and "[" covers the PLS "[playlist]" header.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'['))
            continue;
        // PLS: "File1=address"; its other keys (Title1=, Length1=) are no entries.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !line.left(eq).contains(u':')) {
            if (!line.left(eq).startsWith(QLatin1String("File"), Qt::CaseInsensitive))
                continue;
            line = line.mid(eq + 1).trimmed();
        }
        // In StrictMode, malformed text gives an invalid URL, which isStreamAddress rejects.
        const QUrl entry(line, QUrl::StrictMode);
        if (isStreamAddress(entry))
            return entry;
    }
    return {};
}

QString httpStatusText(int status)
{
    return QStringLiteral("Station answered HTTP ") + QString::number(status);
}

} // namespace velmo::radio
