#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace velmo::webwire {

// The shell and velmo-web talk over a local socket in messages of a 4-byte
// big-endian length followed by one CBOR map with the key "t" naming it.
// Frames do not travel in messages: their pixels lie in a FrameMemory both
// map, and a small "frame" message says one is there.
// Either side refuses a message above its cap; the shell only ever sends
// small commands, velmo-web sends link lists and small notes.
inline constexpr qsizetype kMaxToWeb = 1 << 20;
// A link list at its caps (10,000 links of 2,048 characters, up to three
// bytes each) must fit.
inline constexpr qsizetype kMaxFromWeb = 64 << 20;

// The largest frame side either way.
inline constexpr int kMaxFrameSide = 4096;

// What a page's link list may hold.
inline constexpr int kMaxLinks = 10000;
inline constexpr int kMaxLinkLength = 2048;

// The page zoom factors the controller steps through, smallest first.
inline constexpr std::array<const char *, 5> kZoomLadder = {"0.7", "1", "1.6", "2.2", "2.6"};

// The environment variable that carries the connection's token to the child.
inline constexpr char kTokenVariable[] = "VELMO_WEB_TOKEN";

// velmo-web's exit code when it runs as a normal user who may not make the
// user namespaces the engine's sandbox is built on.
inline constexpr int kExitNoSandbox = 4;

QByteArray encode(const QCborMap &message);

class Reader
{
public:
    enum class Result { NeedMore, Message, Malformed };
    explicit Reader(qsizetype cap) : m_cap(cap) {}
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole message; Malformed for a length above the cap, bytes
    // that are not CBOR, CBOR that is not a map with a text "t", or bytes
    // after the map.
    Result next(QCborMap *message);
    qsizetype buffered() const { return m_buffer.size(); }

private:
    qsizetype m_cap;
    QByteArray m_buffer;
};

// The engine's switches for velmo-web: the given ones (the user's
// QTWEBENGINE_CHROMIUM_FLAGS) with paint holding turned off. The engine holds
// back a new page's first paint for up to half a second unless it has text
// or pictures; the screen should show whatever is painted at once.
QByteArray engineFlags(const QByteArray &given);

// The pixels of one ARGB32 frame at a time, in memory the shell makes and
// velmo-web inherits as a descriptor: velmo-web draws a frame in and sends
// "frame" with its size; the shell copies it out and answers "frameDone"
// before the next is drawn, so one buffer serves without tearing. The memory
// is sealed at its size: the other side can neither shrink it under the
// shell's mapping nor grow it. Pages are only used as frames touch them.
class FrameMemory
{
public:
    static constexpr qsizetype kBytes = qsizetype(kMaxFrameSide) * kMaxFrameSide * 4;

    // Makes new memory; null with the reason on failure.
    static std::unique_ptr<FrameMemory> create(QString *error);
    // Maps the memory behind an inherited descriptor (taken over and closed
    // with this object); null unless it is sealed memory of kBytes.
    static std::unique_ptr<FrameMemory> open(int descriptor, QString *error);
    ~FrameMemory();
    FrameMemory(const FrameMemory &) = delete;
    FrameMemory &operator=(const FrameMemory &) = delete;

    int descriptor() const { return m_fd; }
    uchar *bits() { return m_bits; }
    const uchar *bits() const { return m_bits; }
    // Whether a frame of that size fits.
    static bool fits(qint64 width, qint64 height);

private:
    FrameMemory(int fd, uchar *bits) : m_fd(fd), m_bits(bits) {}
    int m_fd;
    uchar *m_bits;
};

// The script that sets the page body's zoom and hides both scroll bars, each
// assignment on its own; built only for a text of the zoom ladder, so no
// outside text ever becomes script.
std::optional<QString> styleScript(const QString &zoom);

// The script that reads every link of the document (anchors and areas) in
// document order as a JSON array, within the caps.
QString linksScript();

// The link list of that script's answer, the caps applied again: at most
// kMaxLinks entries, longer ones left out, anything but strings ignored.
QStringList linksFromJson(const QByteArray &json);

} // namespace velmo::webwire
