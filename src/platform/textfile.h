#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace velmo {

// Files users bring along (settings, menus, lists) are read no further than
// these bounds: a broken or hostile file must not eat the car's memory or
// hold up start-up. Real files are far smaller.
inline constexpr qint64 MaxOutsideFileBytes = 8 * 1024 * 1024;
inline constexpr qsizetype MaxOutsideLineLength = 64 * 1024;

// Text files users bring along were written in Windows code page 1252, or by
// an editor that marks its encoding with a byte-order mark; files we write
// are UTF-8. A byte-order mark decides (UTF-8, UTF-16 and UTF-32 in either
// byte order); without one a file is read as UTF-8 when it is valid UTF-8,
// otherwise as code page 1252. *ok is false when the bytes break the
// encoding their mark promises; the text is then empty.
QString decodeText(const QByteArray &bytes, bool *ok = nullptr);
QString decodeCp1252(const QByteArray &bytes);
// Back into code page 1252; a character it lacks becomes "?".
QByteArray encodeCp1252(const QString &text);

enum class OpenResult { Opened, Missing, NotRegular, Failed };

// Opens an outside file for reading only when it is a regular file, and
// never waits on the open: a FIFO or a device in a file's place would stall
// the one thread for good. *reason says why it was not opened.
OpenResult openRegularFile(const QString &path, QFile *file, QString *reason = nullptr);

struct OutsideText
{
    enum class Status {
        Read,        // the whole file
        Cut,         // only up to a bound (size or line length)
        Missing,     // no such file
        Unreadable,  // not a regular file, or the read failed
        Undecodable, // its byte-order mark does not fit its bytes
    };
    Status status = Status::Missing;
    QStringList lines;
    // Why the file was not read whole, for the system log; empty otherwise.
    QString reason;
};

// The lines of an outside text file (CR LF, LF or a lone CR end a line; a
// final line break adds no empty line), within the bounds above.
OutsideText readOutsideText(const QString &path);

// As readOutsideText: false when no lines could be taken (missing,
// unreadable, undecodable); *reason is set whenever the file was not read
// whole.
bool readTextLines(const QString &path, QStringList *lines, QString *reason = nullptr);

// Whether the file standing at path may be replaced: it is missing, or a
// regular file read whole. A file we could only read in part, or not decode,
// would lose what we did not understand. *reason says why not.
bool mayReplaceOutsideFile(const QString &path, QString *reason = nullptr);

// Replaces the file with the bytes so that a failure at any point (a full
// disk, a power cut) leaves either the old file whole or the new one: the
// bytes go to a new file beside it, are flushed to the disk, and only then
// take the old one's name. *error says why it failed.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes the lines, each ended by CR LF, replacing the file atomically; only
// when mayReplaceOutsideFile allows it. *reason says why nothing was written.
bool writeTextLines(const QString &path, const QStringList &lines, QString *reason = nullptr);

} // namespace velmo
