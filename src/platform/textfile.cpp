/*
 * Reads and writes the text files users bring along. Reading opens only regular files without
 * blocking, reads one byte past the size bound, cuts a too-large file back to whole lines, decodes
 * by byte-order mark or by the UTF-8-else-code-page-1252 rule, and splits into bounded lines, with
 * the outcome in an OutsideText status. Writing first rereads the file, refuses to replace one not
 * read whole, then writes UTF-8 with CR LF through a temporary file that is synced and renamed
 * over the old one.
 */
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

namespace {

enum class Bom { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Recognises a mark only at the very start; the lambda gives -1 past the end, so a buffer shorter
// than a mark never matches it, and an empty one gives None.
Bom byteOrderMark(const QByteArray &b)
{
    const auto at = [&b](qsizetype i) { return i < b.size() ? quint8(b.at(i)) : -1; };
    // UTF-32 LE starts like UTF-16 LE, so it is asked first.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)
        return Bom::Utf32LE;
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)
        return Bom::Utf32BE;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return Bom::Utf8;
    if (at(0) == 0xFF && at(1) == 0xFE)
        return Bom::Utf16LE;
    if (at(0) == 0xFE && at(1) == 0xFF)
        return Bom::Utf16BE;
    return Bom::None;
}

qsizetype bomSize(Bom bom)
{
    switch (bom) {
    case Bom::Utf8:
        return 3;
    case Bom::Utf16LE:
    case Bom::Utf16BE:
        return 2;
    case Bom::Utf32LE:
    case Bom::Utf32BE:
        return 4;
    case Bom::None:
        break;
    }
    return 0;
}

// Bytes per code unit: where a cut file may be cut.
qsizetype unitSize(Bom bom)
{
    return bom == Bom::Utf16LE || bom == Bom::Utf16BE   ? 2
           : bom == Bom::Utf32LE || bom == Bom::Utf32BE ? 4
                                                        : 1;
}

// Builds one code unit most significant byte first; for little-endian the bytes are taken from the
// back, so 0x41 0x00 gives 0x0041.
quint32 unitAt(const QByteArray &b, qsizetype i, qsizetype size, bool bigEndian)
{
    quint32 v = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const quint32 byte = quint8(b.at(i + (bigEndian ? k : size - 1 - k)));
        v = (v << 8) | byte;
    }
    return v;
}

// Strict: an odd length or a lone surrogate is not text.
bool decodeUtf16(const QByteArray &b, qsizetype from, bool bigEndian, QString *out)
{
    // The bytes after the mark must be whole code units: 5 bytes after a 2-byte mark fail.
    if ((b.size() - from) % 2 != 0)
        return false;
    out->clear();
    out->reserve((b.size() - from) / 2);
    for (qsizetype i = from; i < b.size(); i += 2) {
        const char16_t u = char16_t(unitAt(b, i, 2, bigEndian));
        if (QChar::isHighSurrogate(u)) {
            // A high surrogate needs a low one right after it; both are appended and the loop
            // skips the second unit.
            if (i + 2 >= b.size() ||
                !QChar::isLowSurrogate(char16_t(unitAt(b, i + 2, 2, bigEndian))))
                return false;
            out->append(QChar(u));
            out->append(QChar(char16_t(unitAt(b, i + 2, 2, bigEndian))));
            i += 2;
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        } else {
            out->append(QChar(u));
        }
    }
    return true;
}

bool decodeUtf32(const QByteArray &b, qsizetype from, bool bigEndian, QString *out)
{
    if ((b.size() - from) % 4 != 0)
        return false;
    out->clear();
    for (qsizetype i = from; i < b.size(); i += 4) {
        const char32_t c = unitAt(b, i, 4, bigEndian);
        // Values above the Unicode range and surrogate code points fail; 0x1F600 passes and is
        // appended as a surrogate pair.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        const QChar pair[2] = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
        if (QChar::requiresSurrogates(c))
            out->append(pair, 2);
        else
            out->append(QChar(char16_t(c)));
    }
    return true;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kilobytes(qint64 bytes)
{
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

// Splits at CR LF, LF or a lone CR; stops before a line longer than the
// bound. Returns false when it stopped.
bool splitLines(const QString &text, QStringList *lines)
{
    // The length is checked before each character, so a line over the bound stops the split with
    // earlier lines already in *lines. CR LF is one break and a final break adds no empty line:
    // "a\r\nb\n" gives "a" and "b".
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i - start > MaxOutsideLineLength)
            return false;
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            *lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (text.size() - start > MaxOutsideLineLength)
        return false;
    if (start < text.size())
        *lines << text.mid(start);
    return true;
}

} // namespace

namespace {
// 0x80..0x9F differ from Latin-1; 0 marks the five unassigned codes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

// Characters equal to their Latin-1 byte pass through; any other is looked up in the table for
// bytes 0x80 to 0x9F, and becomes "?" when absent.
QByteArray encodeCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] != 0 && kCp1252High[i] == u)
                byte = char(0x80 + i);
        out.append(byte);
    }
    return out;
}

// Bytes 0x80 to 0x9F with a table entry become that character; every other byte, including the
// unassigned ones, becomes the character of the same value, so decoding never fails.
QString decodeCp1252(const QByteArray &bytes)
{
    const auto &high = kCp1252High;
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0 && high[b - 0x80] != 0)
            out.append(QChar(high[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

QString decodeText(const QByteArray &bytes, bool *ok)
{
    if (ok)
        *ok = true;
    const Bom bom = byteOrderMark(bytes);
    const qsizetype from = bomSize(bom);
    QString text;
    bool decoded = true;
    switch (bom) {
    case Bom::Utf16LE:
    case Bom::Utf16BE:
        decoded = decodeUtf16(bytes, from, bom == Bom::Utf16BE, &text);
        break;
    case Bom::Utf32LE:
    case Bom::Utf32BE:
        decoded = decodeUtf32(bytes, from, bom == Bom::Utf32BE, &text);
        break;
    case Bom::Utf8:
    case Bom::None: {
        // Stateless decoding treats the buffer as complete, so an unfinished sequence at its end
        // counts as an error.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(QByteArrayView(bytes).sliced(from));
        if (!utf8.hasError())
            break;
        // Without a mark, bytes that are not UTF-8 are the old code page.
        if (bom == Bom::None)
            return decodeCp1252(bytes);
        decoded = false;
        break;
    }
    }
    if (!decoded) {
        if (ok)
            *ok = false;
        return QString();
    }
    return text;
}

OpenResult openRegularFile(const QString &path, QFile *file, QString *reason)
{
    const auto fail = [reason](OpenResult r, const QString &why) {
        if (reason)
            *reason = why;
        return r;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return fail(OpenResult::Missing, QStringLiteral("not found"));
        return fail(OpenResult::Failed, errnoText(error));
    }
    if (!S_ISREG(st.st_mode))
        return fail(OpenResult::NotRegular, QStringLiteral("not a regular file"));
    // Between the look and the open the name may come to stand for a FIFO:
    // a non-blocking open returns at once, and the descriptor is checked.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(OpenResult::Failed, errnoText(errno));
    // The descriptor is checked again, since it is what will be read; a FIFO swapped in after the
    // stat is closed here. O_NONBLOCK does not change reads of a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(OpenResult::NotRegular, QStringLiteral("not a regular file"));
    }
    // With AutoCloseHandle the QFile closes the descriptor once opened; only when its open fails
    // is it closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(OpenResult::Failed, file->errorString());
    }
    return OpenResult::Opened;
}

OutsideText readOutsideText(const QString &path)
{
    OutsideText result;
    QFile file;
    QString why;
    switch (openRegularFile(path, &file, &why)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Missing:
        result.status = OutsideText::Status::Missing;
        return result;
    case OpenResult::NotRegular:
    case OpenResult::Failed:
        result.status = OutsideText::Status::Unreadable;
        result.reason = why + QStringLiteral(", not read");
        return result;
    }
    // Asking for one byte more than the bound shows an over-large file without reading the rest.
    QByteArray bytes = file.read(MaxOutsideFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.status = OutsideText::Status::Unreadable;
        result.reason = file.errorString() + QStringLiteral(", not read");
        return result;
    }
    const bool tooLarge = bytes.size() > MaxOutsideFileBytes;
    const Bom bom = byteOrderMark(bytes);
    if (tooLarge) {
        bytes.truncate(MaxOutsideFileBytes);
        const qsizetype unit = unitSize(bom);
        if (unit == 1) {
            // Keep whole lines; in UTF-8 a line break is never inside a character.
            const qsizetype lastBreak = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
            // When the kept bytes hold no line break, only the mark (or nothing) is kept, so the
            // text comes out empty.
            bytes.truncate(std::max<qsizetype>(lastBreak + 1, bomSize(bom)));
        } else {
            // For UTF-16 and UTF-32 a trailing partial code unit is dropped, e.g. 11 bytes after a
            // 2-byte mark become 10.
            bytes.truncate(bytes.size() - (bytes.size() - bomSize(bom)) % unit);
        }
    }
    bool decoded = false;
    QString text = decodeText(bytes, &decoded);
    if (!decoded) {
        result.status = OutsideText::Status::Undecodable;
        result.reason = QStringLiteral("its bytes do not fit its byte-order mark, not read");
        return result;
    }
    // Cuts the decoded text after its last CR or LF so no partial line appears; text with no break
    // becomes empty.
    if (tooLarge) {
        const qsizetype lastBreak =
            std::max(text.lastIndexOf(QLatin1Char('\n')), text.lastIndexOf(QLatin1Char('\r')));
        text.truncate(lastBreak + 1);
    }
    result.status = OutsideText::Status::Read;
    // A too-long line takes precedence in the reason; either way the lines before the stop are
    // kept.
    if (!splitLines(text, &result.lines)) {
        result.status = OutsideText::Status::Cut;
        result.reason = QStringLiteral("a line longer than ") + kilobytes(MaxOutsideLineLength) +
                        QStringLiteral(", read no further");
    } else if (tooLarge) {
        result.status = OutsideText::Status::Cut;
        result.reason = QStringLiteral("larger than ") + kilobytes(MaxOutsideFileBytes) +
                        QStringLiteral(", read no further");
    }
    return result;
}

bool readTextLines(const QString &path, QStringList *lines, QString *reason)
{
    OutsideText text = readOutsideText(path);
    if (reason)
        *reason = text.reason;
    if (text.status != OutsideText::Status::Read && text.status != OutsideText::Status::Cut)
        return false;
    *lines = std::move(text.lines);
    return true;
}

bool mayReplaceOutsideFile(const QString &path, QString *reason)
{
    const OutsideText text = readOutsideText(path);
    // Cut, Unreadable and Undecodable files are kept, so a rewrite never drops what could not be
    // read.
    if (text.status == OutsideText::Status::Read || text.status == OutsideText::Status::Missing)
        return true;
    if (reason)
        *reason = QStringLiteral("kept as it is: ") + text.reason;
    return false;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // Written by hand: a short write (the disk full halfway) must count as a
    // failure, and a buffered writer may take it for success.
    const QByteArray target = QFile::encodeName(path);
    // mkostemp replaces the six X with a unique suffix and creates the file beside the target, so
    // the rename stays within one folder.
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errnoText(errno);
        return false;
    }
    const auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        if (error)
            *error = errnoText(code);
        return false;
    };
    struct stat old
    {
    };
    // The new file takes the old file's permission bits, or 0644 when there is no old file,
    // instead of the temporary file's own mode.
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        // An interrupted write is retried; a write of zero bytes is reported as EIO so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        data += n;
        left -= n;
    }
    // The data reaches the disk before the rename gives it the name.
    if (::fsync(fd) != 0)
        return fail(errno);
    // close is checked because it can report a write error; the descriptor is already gone, so
    // only the temporary file is removed.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        if (error)
            *error = errnoText(code);
        return false;
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        if (error)
            *error = errnoText(code);
        return false;
    }
    // The new name itself reaches the disk with its folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // A folder that cannot be opened or synced does not fail the call; the file is already in
    // place.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *reason)
{
    if (!mayReplaceOutsideFile(path, reason))
        return false;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        // Each line becomes UTF-8 ended by CR LF, without a mark, so decodeText reads it back as
        // UTF-8; an empty list writes an empty file.
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes, reason);
}

} // namespace velmo
