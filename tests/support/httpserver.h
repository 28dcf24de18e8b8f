#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// A web server on the loopback for tests: each path answers the way the
// test says, including the ways real servers fail.
class TestHttpServer : public QTcpServer
{
public:
    enum class Mode {
        Normal,   // status, headers, body
        Silent,   // accepts and never answers
        DropBody, // promises the body's length, sends half, closes
        Refuse,   // closes at once
    };
    struct Answer
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray contentType = "application/rss+xml";
        QByteArray location; // for a redirect
        Mode mode = Mode::Normal;
        bool sendLength = true;
    };

    TestHttpServer()
    {
        // Port 0 lets the system choose a free port, and url() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                // Each accepted socket deletes itself once it disconnects, whichever side closed
                // it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // A later set() for the same path replaces the earlier answer.
    void set(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    void setBody(const QByteArray &path, const QByteArray &body,
                 const QByteArray &type = "application/rss+xml")
    {
        Answer a;
        a.body = body;
        a.contentType = type;
        set(path, a);
    }
    QList<QByteArray> requests;
    QList<QByteArray> userAgents;

private:
    void serve(QTcpSocket *socket)
    {
        // A request head can arrive over several reads, so it is gathered per socket until the
        // terminating blank line appears; until then nothing is answered.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        buffer.clear();
        const QList<QByteArray> lines = head.split('\n');
        // For the line "GET /feed.xml HTTP/1.1" the second space-separated word, /feed.xml, is the
        // path recorded and looked up.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QByteArray path = first.value(1);
        requests << path;
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("user-agent:"))
                userAgents << line.mid(11).trimmed();
        const auto it = m_answers.constFind(path);
        Answer a;
        if (it == m_answers.constEnd()) {
            a.status = 404;
            a.reason = "Not Found";
            a.body = "<html><body>missing</body></html>";
            a.contentType = "text/html";
        } else {
            a = *it;
        }
        if (a.mode == Mode::Silent)
            return;
        if (a.mode == Mode::Refuse) {
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
        out += "Content-Type: " + a.contentType + "\r\n";
        if (!a.location.isEmpty())
            out += "Location: " + a.location + "\r\n";
        // With sendLength off, the client can only find the body's end from the connection
        // closing.
        if (a.sendLength)
            out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (a.mode == Mode::DropBody) {
            // Content-Length still names the full body, so a 10-byte body sends only 5 bytes
            // before the close and the client sees a short read.
            socket->write(out + a.body.left(a.body.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        socket->write(out + a.body);
        socket->disconnectFromHost();
    }

    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
