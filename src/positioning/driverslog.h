#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace velmo {

// The drivers log's records and month files, without any widget.

// Only "a" to "z" become capitals: the log's readers compare letters that
// way, so "ß", "ü" and "é" stay as they are.
QString upperAsciiOnly(const QString &text);

// Control characters would break a record's one line; each becomes a blank.
QString withoutControls(const QString &text);

// One record: English day + "," + the rest in capitals (a-z only), ending
// in the note's ",". A "," inside the place adds fields, as it always did.
QString logRecordLine(const QDate &day, const QString &date, const QTime &time, const QString &km,
                      const QString &place, const QString &note);

// "3-2010.LOG": month and year without leading zeros.
QString monthFileName(const QDate &date);

// The street part of a place: up to the first "," or the first blank
// followed by a digit (house number, postcode).
QString streetPart(const QString &place);

// The clock one minute on (+1) or back (-1), seconds kept; empty when the
// step would leave the day (23:59 + 1, 00:00 - 1).
std::optional<QTime> stepClockMinute(const QTime &time, int direction);

// What the 2-second look-up leads to. An answer of nullopt (no index yet,
// no fix, a position that is not a number) changes nothing.
struct PlaceStep
{
    bool showPlace = false; // Panel92 := the answer
    bool newPlace = false;  // LastPlace := answer; record (business) and speak
};
PlaceStep placeStep(const std::optional<QString> &answer, const QString &shown,
                    const QString &lastPlace);

// Appending one record to a month file of a log folder. The folder is made
// when missing; the folder and the file are matched without regard to case
// under `base` (a folder that "DriversLog" already names is used).
struct LogAppend
{
    enum class Opened { Found, Created, Failed };
    Opened opened = Opened::Failed;
    bool written = false;
    QString path;  // the month file
    QString error; // errno + " " + strerror + " " + Qt's text + " " + path
    QString folder;
};
QString logFolderUnder(const QString &base);
LogAppend appendLogRecord(const QString &folder, const QDate &date, const QString &line);

// Whether the file's bytes are valid UTF-8 (a file another system wrote in
// code page 1252 is not, and stays in it).
bool fileIsUtf8(const QString &path);

} // namespace velmo
