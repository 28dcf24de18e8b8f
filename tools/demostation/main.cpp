// Serves the files below <program folder>/news/ at http://127.0.0.1:PORT/news/
// (GET only, regular files only, no way out of the folder), so the demo
// feeds work without the internet.
//
//   velmo_demostation <program folder> [port]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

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

void answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &type,
            const QByteArray &body)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " +
                  type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void serve(QTcpSocket *socket, const QString &root)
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
    target = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(target));
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const bool safe = parts.size() >= 2 && parts.first() == u"news" &&
                      !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
    const QString file = root + u'/' + parts.join(u'/');
    const QFileInfo info(file);
    const QString inside = QDir(root + QStringLiteral("/news")).canonicalPath() + u'/';
    if (!safe || !info.isFile() || !info.canonicalFilePath().startsWith(inside)) {
        answer(socket, 404, "Not Found", "text/html", "<html><body>Not found</body></html>\n");
        return;
    }
    QFile f(file);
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
    const quint16 port = argc > 2 ? quint16(QByteArray(argv[2]).toUShort()) : 47810;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        fprintf(stderr, "demostation: cannot listen on 127.0.0.1:%u: %s\n", port,
                qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket, root] { serve(socket, root); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    fprintf(stderr, "demostation: serving %s/news/ at http://127.0.0.1:%u/news/\n",
            qPrintable(root), port);
    return app.exec();
}
