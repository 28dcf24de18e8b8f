// Serves the files below <program folder>/news/ at http://127.0.0.1:PORT/news/
// (GET only, regular files only, no way out of the folder), so the demo
// feeds work without the internet; and a demo radio station:
//   /demo       an MP3 loop (128 kbit/s, 44.1 kHz) made here at start with
//               GStreamer, as an ICY stream ("icy-name: Velmo Demo") whose
//               title changes every 20 s;
//   /demo.pls   a playlist naming /demo;
//   /not-audio  a web page, for the radio's "Not an audio stream".
//
//   velmo_demostation <program folder> [port]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/gst.h>

namespace {

// Bytes of sound between metadata blocks, announced to the client as icy-metaint.
constexpr int kMetaInt = 8192;
// 128 kbit/s in bytes per second, 16000, which is the rate Listener sends the loop at.
constexpr int kBytesPerSecond = 128000 / 8;
// Each title stays for 20 s, and Listener cycles through the three below.
constexpr qint64 kTitleSeconds = 20;
const char *const kTitles[] = {"Alpha Artist - First Light", "[Velmo demo station]",
                               "Beta Band - Second Wind"};

// Twelve seconds of a slow chord progression, 44.1 kHz stereo, as
// constant-rate 128 kbit/s MP3 frames that loop without a gap.
QByteArray makeLoop()
{
    // GStreamer must be initialised before a pipeline is parsed. The temporary folder holding the
    // MP3 is removed when this function returns, after the file has been read.
    gst_init(nullptr, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.mp3"));
    // Four mixers, one per chord root, each sum three sine tones and feed concat one after
    // another, so the chords play in sequence. The result is converted to stereo and encoded at a
    // constant 128 kbit/s.
    QByteArray description = "concat name=c ! audioconvert ! audio/x-raw,rate=44100,channels=2 ! "
                             "lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink name=out";
    const double roots[] = {220.0, 174.61, 261.63, 196.0};
    for (double root : roots) {
        description += " audiomixer name=m" + QByteArray::number(int(root)) +
                       " ! audio/x-raw,rate=44100,channels=1 ! c.";
        // Ratios 1, 1.25 and 1.5 give a major triad above each root, e.g. 220 Hz gives 220, 275
        // and 330 Hz. Each source stops after 30 buffers of 4410 samples, which is 3 s at 44.1
        // kHz, so four chords make twelve seconds.
        for (double ratio : {1.0, 1.25, 1.5})
            description += " audiotestsrc wave=sine volume=0.15 samplesperbuffer=4410 "
                           "num-buffers=30 freq=" +
                           QByteArray::number(root * ratio, 'f', 2) +
                           " ! audio/x-raw,rate=44100,channels=1 ! m" +
                           QByteArray::number(int(root)) + ".";
    }
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    // A pipeline that cannot be built gives an empty loop, and Listener then sends nothing.
    if (!pipeline) {
        fprintf(stderr, "demostation: cannot make the demo sound: %s\n",
                error ? error->message : "?");
        g_clear_error(&error);
        return {};
    }
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Blocks for up to 60 s until the encoder finishes or fails. A timeout gives a null message,
    // and the file is read as far as it got.
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // An error still falls through to reading whatever file was written.
    if (m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR)
        fprintf(stderr, "demostation: the demo sound failed (GStreamer's lamemp3enc is in "
                        "gstreamer1.0-plugins-good)\n");
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One listener of /demo: sound paced at its bit rate (a head start of four
// seconds), with a metadata block every kMetaInt bytes when it asked for them.
class Listener : public QObject
{
public:
    // The listener is a child of its socket, so it is deleted with the socket.
    Listener(QTcpSocket *socket, const QByteArray &loop, bool metadata)
        : QObject(socket), m_socket(socket), m_loop(loop), m_metadata(metadata)
    {
        m_clock.start();
        m_timer.setInterval(250);
        connect(&m_timer, &QTimer::timeout, this, &Listener::send);
        m_timer.start();
        // Sends the head start at once instead of waiting for the first tick.
        send();
    }

private:
    // While the title is unchanged, returns a single zero byte, which is an empty block. Otherwise
    // the length byte counts 16-byte blocks and the text is padded with zeros to fill them. E.g.
    // "StreamTitle='Alpha Artist - First Light';" is 41 bytes, so it takes 3 blocks with 7 zeros
    // of padding.
    QByteArray metadata()
    {
        // The index comes from this listener's own clock, and m_lastTitle starts at -1, so each
        // listener's first block carries the first title.
        const int title = int((m_clock.elapsed() / 1000 / kTitleSeconds) % 3);
        if (title == m_lastTitle)
            return QByteArray(1, '\0');
        m_lastTitle = title;
        QByteArray text = QByteArray("StreamTitle='") + kTitles[title] + "';";
        const int blocks = int((text.size() + 15) / 16);
        text.append(QByteArray(blocks * 16 - text.size(), '\0'));
        return char(blocks) + text;
    }

    void send()
    {
        // The QPointer turns null once the socket is gone, so a later tick sends nothing.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || m_loop.isEmpty())
            return;
        // Do not pile up what a slow listener has not taken.
        if (m_socket->bytesToWrite() > 4 * kBytesPerSecond)
            return;
        // The byte total that should have been sent by now, four seconds ahead of the clock; e.g.
        // at 2.5 s it is (2.5 + 4) × 16000 = 104000 bytes.
        const qint64 due = (m_clock.elapsed() / 1000.0 + 4) * kBytesPerSecond;
        QByteArray out;
        while (m_sent < due) {
            // A chunk stops at whichever comes first: what is due, the end of the loop, or (with
            // metadata) the next metadata point. So no block ever falls inside a chunk, and the
            // loop wraps cleanly.
            qint64 chunk = qMin<qint64>(due - m_sent, m_loop.size() - m_position);
            if (m_metadata)
                chunk = qMin<qint64>(chunk, m_untilMeta);
            out += m_loop.mid(m_position, chunk);
            m_position = (m_position + chunk) % m_loop.size();
            m_sent += chunk;
            if (m_metadata) {
                // Only sound bytes count towards kMetaInt; the metadata block itself is not
                // counted.
                m_untilMeta -= int(chunk);
                if (m_untilMeta == 0) {
                    out += metadata();
                    m_untilMeta = kMetaInt;
                }
            }
        }
        m_socket->write(out);
    }

    QPointer<QTcpSocket> m_socket;
    // Refers to main's loop rather than holding a copy, so the Listener must not outlive it.
    const QByteArray &m_loop;
    bool m_metadata;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_sent = 0;
    qint64 m_position = 0;
    int m_untilMeta = kMetaInt;
    int m_lastTitle = -1;
};

// Chooses the Content-Type from the file suffix, ignoring case; unknown suffixes get
// application/octet-stream.
QByteArray contentType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xml")
        return "application/rss+xml; charset=utf-8";
    if (suffix == u"html")
        return "text/html; charset=utf-8";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

// Sends a complete response with its length and then closes; disconnectFromHost lets the bytes
// already written go out first.
void answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &type,
            const QByteArray &body)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " +
                  type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

// Called on each readyRead. The request so far is kept as a socket property, so headers that
// arrive in pieces are joined. A request that passes 16384 bytes without the blank line gets its
// socket dropped.
void serve(QTcpSocket *socket, const QString &root, const QByteArray &loop, quint16 port)
{
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) {
        if (request.size() > 16384)
            socket->abort();
        return;
    }
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    if (words.value(0) != "GET") {
        answer(socket, 405, "Method Not Allowed", "text/plain", "GET only\n");
        return;
    }
    QByteArray target = words.value(1);
    // Drops the query string before decoding, e.g. "/news/feed.xml?x=1" gives "/news/feed.xml".
    // Percent escapes are decoded after that, so "%2E%2E" becomes ".." and is caught by the checks
    // below.
    target = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(target));
    // Once a socket is streaming, more data from the client is not treated as a new request.
    if (socket->property("streaming").toBool())
        return;
    if (path == u"/demo") {
        socket->setProperty("streaming", true);
        // Clients ask for metadata with an "Icy-MetaData: 1" header. Matching the lowercased
        // request with the CRLF in front means only a header line counts.
        const bool metadata = request.toLower().contains("\r\nicy-metadata: 1");
        QByteArray head = "ICY 200 OK\r\nicy-name: Velmo Demo\r\nicy-genre: Demo\r\n"
                          "icy-br: 128\r\nContent-Type: audio/mpeg\r\n";
        if (metadata)
            head += "icy-metaint: " + QByteArray::number(kMetaInt) + "\r\n";
        socket->write(head + "\r\n");
        // The Listener is owned by the socket, so it lasts as long as the connection. The socket
        // stays open, and the stream goes on until the client leaves.
        new Listener(socket, loop, metadata);
        return;
    }
    if (path == u"/demo.pls") {
        // The playlist names /demo on the port actually in use.
        answer(socket, 200, "OK", "audio/x-scpls",
               "[playlist]\nNumberOfEntries=1\nFile1=http://127.0.0.1:" + QByteArray::number(port) +
                   "/demo\nTitle1=Velmo Demo\nLength1=-1\nVersion=2\n");
        return;
    }
    if (path == u"/not-audio") {
        answer(socket, 200, "OK", "text/html; charset=utf-8",
               "<!DOCTYPE html>\n<html><head><title>Velmo Demo</title></head><body>"
               "<p>This is a web page, not a radio station.</p></body></html>\n");
        return;
    }
    // A file is served only if its path has at least two parts starting with news, has no "." or
    // ".." part, and its real path after resolving links lies inside the news folder. E.g.
    // "/news/a.xml" passes, while "/news" and "/news/../x" do not.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const bool safe = parts.size() >= 2 && parts.first() == u"news" &&
                      !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
    const QString file = root + u'/' + parts.join(u'/');
    const QFileInfo info(file);
    // The trailing slash keeps a sibling folder such as news2 from matching the prefix.
    const QString inside = QDir(root + QStringLiteral("/news")).canonicalPath() + u'/';
    if (!safe || !info.isFile() || !info.canonicalFilePath().startsWith(inside)) {
        answer(socket, 404, "Not Found", "text/html", "<html><body>Not found</body></html>\n");
        return;
    }
    QFile f(file);
    // A file that exists but cannot be opened gets 403 instead of 404.
    if (!f.open(QIODevice::ReadOnly)) {
        answer(socket, 403, "Forbidden", "text/plain", "unreadable\n");
        return;
    }
    answer(socket, 200, "OK", contentType(file), f.readAll());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: velmo_demostation <program folder> [port]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The port comes from the second argument, or 47810 without one; an unparsable value gives 0.
    const quint16 port = argc > 2 ? quint16(QByteArray(argv[2]).toUShort()) : 47810;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        fprintf(stderr, "demostation: cannot listen on 127.0.0.1:%u: %s\n", port,
                qPrintable(server.errorString()));
        return 1;
    }
    // Listening first: a busy port shows at once; the sound takes a moment.
    const QByteArray loop = makeLoop();
    // From here on each socket is handled one readyRead at a time by serve. Each socket is deleted
    // after it disconnects, and any Listener goes with it.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket, root, &loop, port] { serve(socket, root, loop, port); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    fprintf(stderr,
            "demostation: serving %s/news/ at http://127.0.0.1:%u/news/ and the demo radio "
            "at /demo (%lld bytes of sound)\n",
            qPrintable(root), port, qlonglong(loop.size()));
    return app.exec();
}
