#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmo {

// Text files users bring along were written in Windows code page 1252;
// files we write are UTF-8. A file is read as UTF-8 when it is valid UTF-8,
// otherwise as code page 1252.
QString decodeText(const QByteArray &bytes);
QString decodeCp1252(const QByteArray &bytes);

// The lines of a text file (CR LF, LF or a lone CR end a line; a final line
// break adds no empty line). Returns false when the file cannot be read.
bool readTextLines(const QString &path, QStringList *lines);

// Writes the lines, each ended by CR LF, replacing the file atomically.
bool writeTextLines(const QString &path, const QStringList &lines);

} // namespace velmo
