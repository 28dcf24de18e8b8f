/*
 * Frames messages for the pipe to the web engine and prepares what is sent across it. Each message
 * is a CBOR map behind a four-byte big-endian length, and Reader takes whole frames off its
 * buffer. Frames travel through memfd shared memory sealed against resizing. The scripts and the
 * parsing of their JSON answer share the same link bounds.
 */
#include "platform/webwire.h"

#include <QCborParserError>
#include <QCborStreamReader>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::webwire {

// A 10-byte body is sent as 00 00 00 0A followed by the body.
QByteArray encode(const QCborMap &message)
{
    const QByteArray body = QCborValue(message).toCbor();
    QByteArray out;
    out.reserve(4 + body.size());
    out.resize(4);
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    out.append(body);
    return out;
}

// Returns NeedMore until header and body are buffered; a length of 0 or above m_cap is Malformed
// at once. A complete frame is removed before decoding, so a Malformed body is consumed; a
// non-map, bytes after the map, or no string "t" are Malformed.
Reader::Result Reader::next(QCborMap *message)
{
    if (m_buffer.size() < 4)
        return Result::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    if (length == 0 || qsizetype(length) > m_cap)
        return Result::Malformed;
    if (m_buffer.size() < 4 + qsizetype(length))
        return Result::NeedMore;
    const QByteArray body = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);
    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || !value.isMap())
        return Result::Malformed;
    if (qsizetype(reader.currentOffset()) < body.size())
        return Result::Malformed;
    const QCborMap map = value.toMap();
    if (!map.value(QStringLiteral("t")).isString())
        return Result::Malformed;
    *message = map;
    return Result::Message;
}

// Adds PaintHolding to the first --disable-features= word or appends one: "--a
// --disable-features=X" becomes "--a --disable-features=PaintHolding,X", and an empty input gives
// "--disable-features=PaintHolding".
QByteArray engineFlags(const QByteArray &given)
{
    static const QByteArray key = "--disable-features=";
    QList<QByteArray> words = given.simplified().split(' ');
    words.removeAll(QByteArray());
    // The engine reads one list of features to turn off: ours joins the user's.
    for (QByteArray &word : words) {
        if (word.startsWith(key)) {
            if (word.size() > key.size())
                word.insert(key.size(), "PaintHolding,");
            else
                word.append("PaintHolding");
            return words.join(' ');
        }
    }
    words.append(key + "PaintHolding");
    return words.join(' ');
}

// MFD_ALLOW_SEALING permits the seals; once sized to kBytes the file can neither shrink nor grow
// and takes no further seals. Later failures close the descriptor.
std::unique_ptr<FrameMemory> FrameMemory::create(QString *error)
{
    const int fd = ::memfd_create("velmo-web-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    if (::ftruncate(fd, kBytes) != 0 ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    void *bits = ::mmap(nullptr, size_t(kBytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (bits == MAP_FAILED) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FrameMemory>(new FrameMemory(fd, static_cast<uchar *>(bits)));
}

std::unique_ptr<FrameMemory> FrameMemory::open(int descriptor, QString *error)
{
    struct stat st = {};
    const int seals = ::fcntl(descriptor, F_GET_SEALS);
    const int needed = F_SEAL_SHRINK | F_SEAL_GROW;
    // A descriptor from the other side is mapped only when it is exactly kBytes and sealed against
    // shrinking and growing.
    if (descriptor < 0 || ::fstat(descriptor, &st) != 0 || st.st_size != kBytes || seals < 0 ||
        (seals & needed) != needed) {
        *error = QStringLiteral("no frame memory");
        return nullptr;
    }
    void *bits = ::mmap(nullptr, size_t(kBytes), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (bits == MAP_FAILED) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<FrameMemory>(new FrameMemory(descriptor, static_cast<uchar *>(bits)));
}

FrameMemory::~FrameMemory()
{
    ::munmap(m_bits, size_t(kBytes));
    ::close(m_fd);
}

bool FrameMemory::fits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide;
}

std::optional<QString> styleScript(const QString &zoom)
{
    // Only a zoom equal to a ladder step is put into the script; any other text gives nullopt.
    for (const char *step : kZoomLadder) {
        if (zoom != QLatin1String(step))
            continue;
        // The body may not exist yet; each assignment fails on its own.
        return QStringLiteral("(function(){var b=document.body;if(!b)return;"
                              "try{b.style.zoom='%1';}catch(e){}"
                              "try{b.style.overflowX='hidden';}catch(e){}"
                              "try{b.style.overflowY='hidden';}catch(e){}})();")
            .arg(QLatin1String(step));
    }
    return std::nullopt;
}

// The page returns at most kMaxLinks links, each no longer than kMaxLinkLength, as a JSON array of
// strings.
QString linksScript()
{
    // A failure part way keeps what was read so far.
    return QStringLiteral("(function(){var out=[];try{var l=document.links;var n=l.length;"
                          "for(var i=0;i<n&&out.length<%1;i++){var h=l[i].href;"
                          "if(typeof h==='string'&&h.length<=%2)out.push(h);}}catch(e){}"
                          "return JSON.stringify(out);})();")
        .arg(kMaxLinks)
        .arg(kMaxLinkLength);
}

// Applies the same bounds again on this side: anything but a JSON array gives no links, and
// non-strings and over-long links are skipped.
QStringList linksFromJson(const QByteArray &json)
{
    QStringList links;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return links;
    const QJsonArray array = doc.array();
    for (const QJsonValue &v : array) {
        if (links.size() >= kMaxLinks)
            break;
        if (!v.isString())
            continue;
        const QString link = v.toString();
        if (link.size() <= kMaxLinkLength)
            links << link;
    }
    return links;
}

} // namespace velmo::webwire
