#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velmo::webwire {

// The shell and velmo-web talk over a local socket in messages of a 4-byte
// big-endian length followed by one CBOR map with the key "t" naming it.
// A frame's pixels follow the map as raw bytes inside the same length (CBOR
// byte strings of a megabyte cost milliseconds to build and to read).
// Either side refuses a message above its cap; the shell only ever sends
// small commands, velmo-web sends frames and link lists.
inline constexpr qsizetype kMaxToWeb = 1 << 20;
inline constexpr qsizetype kMaxFromWeb = 64 << 20;

// What a page's link list may hold.
inline constexpr int kMaxLinks = 10000;
inline constexpr int kMaxLinkLength = 2048;

// The page zoom factors the controller steps through, smallest first.
inline constexpr std::array<const char *, 5> kZoomLadder = {"0.7", "1", "1.6", "2.2", "2.6"};

// The environment variable that carries the connection's token to the child.
inline constexpr char kTokenVariable[] = "VELMO_WEB_TOKEN";

QByteArray encode(const QCborMap &message, const QByteArray &payload = {});

class Reader
{
public:
    enum class Result { NeedMore, Message, Malformed };
    explicit Reader(qsizetype cap) : m_cap(cap) {}
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole message and the raw bytes after its map; Malformed for
    // a length above the cap, bytes that are not CBOR, CBOR that is not a map
    // with a text "t", or raw bytes where the caller takes none.
    Result next(QCborMap *message, QByteArray *payload = nullptr);
    qsizetype buffered() const { return m_buffer.size(); }

private:
    qsizetype m_cap;
    QByteArray m_buffer;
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
