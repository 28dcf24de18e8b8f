// Memory over many page loads through the real velmo-web, on pages served
// from the loopback: the resident memory of this process (the shell's side
// of the page: its view, frames and link lists) and of velmo-web with the
// engine's helper processes, after the first page and after the last.
//
//     build/bench/browser_memory [pages]

#include "platform/processwebview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdio>

using namespace velmo;

namespace {

// Bands of a colour of the page's own, some text and links, so every page
// paints a new picture and gives a link list.
QByteArray numberedPage(int n)
{
    // Page n links to /p(n*40 + i).html for i below 40, so each page's link list has 40 entries.
    QByteArray body = "<h1>Page " + QByteArray::number(n) + "</h1>";
    for (int i = 0; i < 40; ++i)
        body += "<a href=\"/p" + QByteArray::number(n * 40 + i) + ".html\">link " +
                QByteArray::number(i) + "</a> ";
    for (int i = 0; i < 30; ++i)
        body += "<div style=\"height:100px;background:#" +
                QByteArray::number((n * 7919 + i * 104729) % 0xffffff, 16).rightJustified(6, '0') +
                "\"></div>";
    return "<!DOCTYPE html><html><body style=\"margin:0\">" + body + "</body></html>";
}

// Resident kilobytes of a process, 0 once it is gone.
qint64 residentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The process and all below it.
QList<qint64> tree(qint64 pid)
{
    // The list grows while it is walked, so it is read breadth first: the pid comes first, then
    // its children found through each thread's children file, then theirs.
    QList<qint64> all{pid};
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(all[i]));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(tasks.filePath(task + QStringLiteral("/children")));
            // A thread that has ended between the listing and the open is skipped.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : f.readAll().simplified().split(' '))
                if (!child.isEmpty())
                    all << child.toLongLong();
        }
    }
    return all;
}

struct Sample
{
    // All values are kB; engine is the sum over the whole tree, velmo-web included.
    qint64 shell = 0, web = 0, engine = 0;
};

Sample sample(const ProcessWebView &view)
{
    Sample s;
    s.shell = residentKb(QCoreApplication::applicationPid());
    const QList<qint64> pids = tree(view.processId());
    // The first entry of the tree is velmo-web itself.
    s.web = residentKb(pids.value(0));
    for (qint64 pid : pids)
        s.engine += residentKb(pid);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // At least two pages, so the first and last samples are of different pages; the default is
    // 100.
    const int pages = argc > 1 ? std::max(2, atoi(argv[1])) : 100;

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                const QByteArray request = s->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                // Reads the number after "GET /p", e.g. "GET /p120.html" gives 120; without a
                // match, at starts at the end and n stays 0. The n < 1000000 check stops the
                // digits before n can grow past that bound.
                qsizetype at = request.indexOf("GET /p");
                int n = 0;
                for (at = at < 0 ? request.size() : at + 6;
                     at < request.size() && std::isdigit(uchar(request[at])) && n < 1000000; ++at)
                    n = n * 10 + (request[at] - '0');
                const QByteArray page = numberedPage(n);
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../src/velmo-web");

    // One view serves every page, so growth over the run stays within the same velmo-web.
    ProcessWebView view(program);
    view.resize(QSize(590, 450));
    // What the screen keeps: the latest frame and the latest link list.
    QImage frame;
    QStringList links;
    bool loaded = false;
    int frames = 0;
    QObject::connect(&view, &WebView::frameReady, [&](const QImage &f) {
        frame = f;
        ++frames;
        view.frameTaken();
    });
    // Each load also gets a style applied and a link list read, so every page goes through the
    // same work the shell gives it.
    QObject::connect(&view, &WebView::loadFinished, [&](const QUrl &, bool, const QString &) {
        loaded = true;
        view.applyStyle(QStringLiteral("2.2"));
        view.readLinks();
    });
    QObject::connect(&view, &WebView::linksRead, [&](const QStringList &l) { links = l; });

    Sample first;
    for (int n = 0; n < pages; ++n) {
        loaded = false;
        links.clear();
        // The wait needs a frame newer than this count, so a frame from the page before does not
        // count.
        const int before = frames;
        view.navigate(QUrl(
            QStringLiteral("http://127.0.0.1:%1/p%2.html").arg(server.serverPort()).arg(n * 40)));
        if (!QTest::qWaitFor([&] { return loaded && !links.isEmpty() && frames > before; }, 30000))
            return (std::fprintf(stderr, "page %d did not come\n", n), 1);
        if (n == 0) {
            // Waits a second before the first sample so it is not taken in the middle of the
            // page's work.
            QTest::qWait(1000);
            first = sample(view);
        }
    }
    // Waits the same second before the last sample, so both samples are taken alike.
    QTest::qWait(1000);
    const Sample last = sample(view);
    std::printf("after page 1 and page %d, resident MB (growth):\n", pages);
    std::printf("  this process (the shell's side): %6.1f %6.1f (%+.1f)\n", first.shell / 1024.0,
                last.shell / 1024.0, (last.shell - first.shell) / 1024.0);
    std::printf("  velmo-web:                       %6.1f %6.1f (%+.1f)\n", first.web / 1024.0,
                last.web / 1024.0, (last.web - first.web) / 1024.0);
    std::printf("  velmo-web and engine helpers:    %6.1f %6.1f (%+.1f)\n", first.engine / 1024.0,
                last.engine / 1024.0, (last.engine - first.engine) / 1024.0);
    return 0;
}
