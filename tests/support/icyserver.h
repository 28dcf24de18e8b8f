#pragma once

// An Internet radio station on the loopback, made in the test: it answers
// each request as its mode says, and streams an MP3 loop with ICY
// metadata (a title every `titleEvery` metadata blocks) paced a little
// faster than it plays. Link PkgConfig::GSTREAMER to use makeMp3.

#include <gst/gst.h>

#include <QFile>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace velmo {

// `seconds` of a 440 Hz tone, stereo 44.1 kHz, as 128 kbit/s constant-rate MP3.
inline QByteArray makeMp3(int seconds)
{
    gst_init(nullptr, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.mp3"));
    const QByteArray description =
        "audiotestsrc wave=sine freq=440 volume=0.3 samplesperbuffer=4410 num-buffers=" +
        QByteArray::number(seconds * 10) +
        " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! "
        "lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink name=out";
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return {};
    }
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class IcyServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Icy,       // "ICY 200 OK", metadata
        Http10,    // "HTTP/1.0 200 OK", metadata
        Plain,     // "HTTP/1.0 200 OK", no metadata
        Status404, // "HTTP/1.0 404 Not Found"
        Html,      // a web page
        Garbage,   // bytes that are no HTTP answer
        Silent,    // accepts, reads, never answers
        DropAfter, // as Icy, closed after dropAfter bytes of sound
        Body,      // "HTTP/1.0 200 OK" with `contentType` and `body`, then closed
    };

    explicit IcyServer(QByteArray mp3, QObject *parent = nullptr)
        : QObject(parent), m_mp3(std::move(mp3))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { request(s); });
            }
        });
        m_pace.setInterval(100);
        connect(&m_pace, &QTimer::timeout, this, &IcyServer::pace);
        m_pace.start();
    }

    QString url(const QString &path = QStringLiteral("/stream")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    Mode mode = Mode::Icy;
    QByteArray name = "Test Station";
    int metaint = 8192;
    QList<QByteArray> titles; // sent in turn, one per `titleEvery` blocks
    int titleEvery = 4;
    qint64 dropAfter = 0;
    QByteArray contentType = "audio/x-scpls";
    QByteArray body;
    // Per path: what that path answers (modes per path for playlists).
    std::function<bool(QTcpSocket *, const QByteArray &path)> route;
    QList<QByteArray> requests;

private:
    struct Stream
    {
        QPointer<QTcpSocket> socket;
        qint64 sent = 0;     // sound bytes
        qint64 position = 0; // in the loop
        int untilMeta = 0;
        int block = 0;
        bool withMeta = true;
    };

    void request(QTcpSocket *s)
    {
        QByteArray head = s->property("head").toByteArray() + s->readAll();
        s->setProperty("head", head);
        if (!head.contains("\r\n\r\n") || s->property("answered").toBool())
            return;
        s->setProperty("answered", true);
        requests << head;
        const QByteArray path = head.split(' ').value(1);
        if (route && route(s, path))
            return;
        switch (mode) {
        case Mode::Icy:
        case Mode::DropAfter:
            start(s, "ICY 200 OK\r\n", true);
            break;
        case Mode::Http10:
            start(s, "HTTP/1.0 200 OK\r\n", true);
            break;
        case Mode::Plain:
            start(s, "HTTP/1.0 200 OK\r\n", false);
            break;
        case Mode::Status404:
            s->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>");
            s->disconnectFromHost();
            break;
        case Mode::Html:
            s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<!DOCTYPE html><html><head>"
                     "<title>Radio</title></head><body>" +
                     QByteArray(20000, 'x') + "</body></html>\n");
            s->disconnectFromHost();
            break;
        case Mode::Garbage:
            s->write("\x16\x03\x01 this is no answer of a web server\r\n\r\n" +
                     QByteArray(4000, '\xAA'));
            s->disconnectFromHost();
            break;
        case Mode::Silent:
            break;
        case Mode::Body:
            s->write("HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\n\r\n" + body);
            s->disconnectFromHost();
            break;
        }
    }

    void start(QTcpSocket *s, const QByteArray &statusLine, bool meta)
    {
        QByteArray head =
            statusLine + "icy-name: " + name + "\r\nicy-br: 128\r\nContent-Type: audio/mpeg\r\n";
        if (meta && metaint > 0)
            head += "icy-metaint: " + QByteArray::number(metaint) + "\r\n";
        s->write(head + "\r\n");
        Stream st;
        st.socket = s;
        st.withMeta = meta && metaint > 0;
        st.untilMeta = metaint;
        m_streams << st;
        pace();
    }

    QByteArray metaBlock(int block) const
    {
        if (titles.isEmpty() || block % titleEvery != 0)
            return QByteArray(1, '\0');
        QByteArray text = "StreamTitle='" + titles.at((block / titleEvery) % titles.size()) + "';";
        const int n = int((text.size() + 15) / 16);
        text.append(QByteArray(n * 16 - text.size(), '\0'));
        return char(n) + text;
    }

    // About 2.4 s of sound per second at first (the player fills its
    // buffer), then a little faster than it plays.
    void pace()
    {
        for (Stream &st : m_streams) {
            if (!st.socket || st.socket->state() != QAbstractSocket::ConnectedState)
                continue;
            qint64 budget = st.sent < 64 * 1024 ? 32 * 1024 : 2000;
            if (mode == Mode::DropAfter && st.sent + budget > dropAfter)
                budget = dropAfter - st.sent;
            QByteArray out;
            while (budget > 0) {
                int chunk = int(qMin<qint64>(budget, m_mp3.size() - st.position));
                if (st.withMeta)
                    chunk = qMin(chunk, st.untilMeta);
                out += m_mp3.mid(st.position, chunk);
                st.position = (st.position + chunk) % m_mp3.size();
                st.sent += chunk;
                budget -= chunk;
                if (st.withMeta) {
                    st.untilMeta -= chunk;
                    if (st.untilMeta == 0) {
                        out += metaBlock(st.block++);
                        st.untilMeta = metaint;
                    }
                }
            }
            st.socket->write(out);
            if (mode == Mode::DropAfter && st.sent >= dropAfter) {
                st.socket->flush();
                st.socket->disconnectFromHost();
            }
        }
    }

    QTcpServer m_server;
    QByteArray m_mp3;
    QList<Stream> m_streams;
    QTimer m_pace;
};

} // namespace velmo
