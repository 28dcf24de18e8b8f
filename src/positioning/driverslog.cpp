/*
 * Builds drivers log records as one-line texts and appends them to month files. The text is
 * cleansed of characters that would break the line, upper-cased in ASCII only and led by an
 * English day name. It is then written in the encoding the month file already has and forced to
 * disk. placeStep turns each place look-up into whether to show the name and whether to record and
 * speak it.
 */
#include "positioning/driverslog.h"

#include "platform/filelookup.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace velmo {

namespace {
const QString kNotAvailable = QStringLiteral("n/a");

QString englishDay(const QDate &date)
{
    static const char *const names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? QString::fromLatin1(names[day - 1]) : QString();
}

QString errorTrace(int code, const QFile &file, const QString &path)
{
    return QString::number(code) + QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(code)) +
           QLatin1Char(' ') + file.errorString() + QLatin1Char(' ') + path;
}
} // namespace

QString upperAsciiOnly(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
    return out;
}

QString withoutControls(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F ||
            (c.unicode() >= 0x80 && c.unicode() < 0xA0) || c.unicode() == 0x2028 ||
            c.unicode() == 0x2029)
            c = QLatin1Char(' ');
    return out;
}

QString logRecordLine(const QDate &day, const QString &date, const QTime &time, const QString &km,
                      const QString &place, const QString &note)
{
    const QString rest = date + QLatin1Char(',') +
                         QLocale::c().toString(time, QStringLiteral("hh:mm:ss")) +
                         QLatin1Char(',') + km + QLatin1Char(',') + place + QLatin1Char(',') + note;
    // Only the text after the day name is cleansed and upper-cased. Example: a Monday at 14:05:09,
    // km "1234", place "Main St" and an empty note give "Monday," then the date text, then
    // ",14:05:09,1234,MAIN ST,".
    return englishDay(day) + QLatin1Char(',') + upperAsciiOnly(withoutControls(rest));
}

QString monthFileName(const QDate &date)
{
    return QString::number(date.month()) + QLatin1Char('-') + QString::number(date.year()) +
           QStringLiteral(".LOG");
}

QString streetPart(const QString &place)
{
    for (qsizetype i = 0; i < place.size(); ++i) {
        if (place[i] == QLatin1Char(','))
            return place.left(i);
        // "Main Street 12, Town" gives "Main Street", "Elm Road, Town" gives "Elm Road", and a
        // text with neither mark comes back whole.
        if (place[i] == QLatin1Char(' ') && i + 1 < place.size() &&
            place[i + 1] >= QLatin1Char('0') && place[i + 1] <= QLatin1Char('9'))
            return place.left(i);
    }
    return place;
}

std::optional<QTime> stepClockMinute(const QTime &time, int direction)
{
    if (!time.isValid())
        return std::nullopt;
    const int seconds = time.msecsSinceStartOfDay() / 1000 + (direction > 0 ? 60 : -60);
    // Checked on the seconds because QTime::addSecs wraps around midnight: 23:59:30 forward gives
    // 86430, not below 86400, so nothing is returned instead of 00:00:30.
    if (seconds < 0 || seconds >= 24 * 3600)
        return std::nullopt;
    return time.addSecs(direction > 0 ? 60 : -60);
}

PlaceStep placeStep(const std::optional<QString> &answer, const QString &shown,
                    const QString &lastPlace)
{
    PlaceStep step;
    // A repeat of the text on show changes nothing; "n/a" or the last place again is shown but not
    // recorded.
    if (!answer || *answer == shown)
        return step;
    step.showPlace = true;
    step.newPlace = *answer != kNotAvailable && *answer != lastPlace;
    return step;
}

QString logFolderUnder(const QString &base)
{
    return withTrailingSlash(findFile(base, QStringLiteral("driverslog")));
}

bool fileIsUtf8(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened counts as UTF-8.
    if (openRegularFile(path, &file) != OpenResult::Opened)
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder keeps its state between reads, so a character split across two chunks still
    // decodes.
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        const QString text = decoder.decode(chunk); // decoding happens here
        Q_UNUSED(text);
        if (decoder.hasError())
            return false;
    }
    return true;
}

LogAppend appendLogRecord(const QString &folder, const QDate &date, const QString &line)
{
    LogAppend result;
    result.folder = folder;
    QDir().mkpath(folder); // a failure shows at the open
    result.path = findFile(folder, monthFileName(date));
    const bool exists = QFileInfo::exists(result.path);
    const bool utf8 = !exists || fileIsUtf8(result.path);
    QFile file(result.path);
    // Cleared before each call so the trace reports that call's error, not an older one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        result.error = errorTrace(errno, file, result.path);
        return result;
    }
    result.opened = exists ? LogAppend::Opened::Found : LogAppend::Opened::Created;
    const QString text = line + QStringLiteral("\r\n");
    // A new file gets UTF-8, and an existing file that is not valid UTF-8 keeps getting code page
    // 1252, so each file stays in the encoding it has.
    const QByteArray bytes = utf8 ? text.toUtf8() : encodeCp1252(text);
    errno = 0;
    // One write for the whole record, and on the disk before we go on: a
    // power cut must not leave half a line.
    const qint64 n = file.write(bytes);
    const int writeErrno = errno;
    if (n != bytes.size()) {
        result.error = errorTrace(writeErrno, file, result.path);
        file.close();
        return result;
    }
    // Unbuffered at the open leaves QFile holding nothing back, so fsync covers the whole record.
    if (::fsync(file.handle()) != 0) {
        const int e = errno;
        result.error = errorTrace(e, file, result.path);
        file.close();
        return result;
    }
    file.close();
    result.written = true;
    return result;
}

} // namespace velmo
