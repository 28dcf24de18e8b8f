/*
 * Widget-free helpers for the film library and player. They format times and counters, read codec
 * bytes from fixed file offsets, set the list marks for seven visible rows, pick what a chosen row
 * does and fit a picture into an area. Only GetFourCC touches the disk.
 */
#include "media/filmrules.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace velmo {

QString movieTimeText(int seconds)
{
    // Example: 59 gives "0:00:59", and -5 gives "0:00:00".
    seconds = qMax(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QByteArray GetFourCC(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("n/a");
    QByteArray handler;
    QByteArray brand;
    // A failed seek or a short read leaves a field too small and gives "n/a". The "mp4" check wins
    // over the handler bytes.
    if (f.seek(112))
        handler = f.read(4);
    if (f.seek(140))
        brand = f.read(3);
    if (handler.size() != 4 || brand.size() != 3)
        return QByteArrayLiteral("n/a");
    if (brand == "mp4")
        return QByteArrayLiteral("MP4");
    return handler;
}

QString codecText(const QByteArray &fourcc)
{
    if (fourcc == QByteArray(4, char(0xff)))
        return QStringLiteral("MPG");
    QString text;
    // Non-printable bytes are dropped before trimming; "xvid" gives "XVID".
    for (char c : fourcc) {
        if (c >= 0x20 && c <= 0x7e)
            text += QLatin1Char(c);
    }
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("MPG") : text.toUpper();
}

QString videoCounterText(int row, int count, const QString &codec)
{
    return QStringLiteral("%1 of %2 %3").arg(row + 1).arg(count).arg(codec);
}

bool moreAboveMark(int count, int row, int topRow)
{
    return count > 6 && row > 0 && topRow > 0;
}

bool moreBelowMark(int count, int topRow)
{
    // Example: with 10 rows, topRow 2 shows the mark (9 < 10), while topRow 3 does not (10 < 10
    // fails).
    return count > 6 && topRow + 7 < count;
}

QString resolvedRowPath(const QString &path)
{
    return QDir::cleanPath(path);
}

VideoChoice chooseVideoRow(const QString &path, bool isFolder)
{
    if (!isFolder)
        return VideoChoice::PlayFile;
    // Exact case: a "video_ts" folder is entered like any other.
    if (resolvedRowPath(path).contains(QLatin1String("VIDEO_TS")))
        return VideoChoice::PlayDvd;
    return VideoChoice::EnterFolder;
}

bool filmHasEnded(int position, int length, bool streamEnded)
{
    if (streamEnded)
        return true;
    const auto known = [](int t) { return t != -20 && t != 0; };
    return known(position) && known(length) && position >= length;
}

QRect resizedCentred(const QRect &panel, int dw, int dh, const QSize &parent)
{
    QRect r = panel;
    const int w = qMax(0, panel.width() + dw);
    const int h = qMax(0, panel.height() + dh);
    r.setSize(QSize(w, h));
    // Only an axis that changed is re-centred, and integer division truncates. Example: width 400
    // + 20 in an 800-wide parent gives left 190.
    if (dw != 0)
        r.moveLeft((parent.width() - w) / 2);
    if (dh != 0)
        r.moveTop((parent.height() - h) / 2);
    return r;
}

QRect pictureRect(const QSize &area, double aspect)
{
    if (aspect <= 0 || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    int w = area.width();
    // Fits by width first, then by height if the result is too tall. Example: 800x600 at 16/9
    // gives 800x450 at (0,75); 800x450 at 4/3 gives 600x450 at (100,0).
    int h = int(std::lround(w / aspect));
    if (h > area.height()) {
        h = area.height();
        w = int(std::lround(h * aspect));
    }
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

} // namespace velmo
