#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

// The film library's and player's rules that need no widget: time texts,
// the codec read from a file's header, the counter and its marks, what a
// chosen row does, when a film has ended and how the picture is placed.

namespace velmo {

// Hours as many digits as needed, minutes and seconds two digits each:
// 3909 s is "1:05:09". Below 0 counts as 0.
QString movieTimeText(int seconds);

// The four bytes at offset 112 (an AVI's first stream handler) unless the
// three at 140 read "mp4"; "n/a" when the file cannot be read that far.
// The bytes are returned as they stand: they are outside text.
QByteArray GetFourCC(const QString &path);
// What the list shows for those bytes: four bytes of 255 or nothing
// printable give "MPG"; otherwise the printable ASCII bytes in upper case.
QString codecText(const QByteArray &fourcc);

// "3 of 12 XVID": 1-based row, count, codec.
QString videoCounterText(int row, int count, const QString &codec);
// The marks over and under a list of seven visible rows.
bool moreAboveMark(int count, int row, int topRow);
bool moreBelowMark(int count, int topRow);

// What choosing a row does. "." and ".." are resolved first, so ".." inside
// a VIDEO_TS folder goes up instead of playing the DVD again.
enum class VideoChoice { EnterFolder, PlayDvd, PlayFile };
VideoChoice chooseVideoRow(const QString &path, bool isFolder);
// The row's path with "." and ".." resolved.
QString resolvedRowPath(const QString &path);

// The end of a film: the stream said so, or both times are known (neither
// 0 nor the old library's error answer -20) and the position reached the length.
bool filmHasEnded(int position, int length, bool streamEnded);

// The video panel `dw` wider and `dh` taller, re-centred in its parent,
// the offsets truncated.
QRect resizedCentred(const QRect &panel, int dw, int dh, const QSize &parent);

// Where a picture of the given display aspect lies in `area`: as large as
// fits, centred, the rest left for black bars. aspect <= 0: the whole area.
QRect pictureRect(const QSize &area, double aspect);

} // namespace velmo
