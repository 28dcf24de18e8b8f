// The browser's page speed through the real velmo-web, on pages served from
// the loopback: a choice to its first frame with the engine starting and
// with it running, and a scroll to the frame that shows it.
//
//     build/bench/browser_frames [runs]

#include "platform/processwebview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

// Even pages start red, odd ones blue, so each choice shows a new picture.
QByteArray bandsPage(bool odd)
{
    QByteArray body;
    // Band i takes colours[i % 2], so the page starts with a red (even) or blue (odd) band, then
    // green, then that colour again; 200 bands of 100 px make a page 20,000 px tall, far more than
    // one 450 px frame.
    const char *colours[] = {odd ? "#0000ff" : "#ff0000", "#00ff00"};
    for (int i = 0; i < 200; ++i)
        body += QByteArray("<div style=\"height:100px;background:") + colours[i % 2] + "\"></div>";
    return "<!DOCTYPE html><html><body style=\"margin:0\">" + body + "</body></html>";
}

// Takes the vector by value so the caller's order is kept; for an even count it gives the upper
// middle, e.g. {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives v[2] = 3; an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A runs argument of 0 or one that is not a number (atoi gives 0) still makes one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QTcpServer server;
    // Port 0 lets the system choose a free port; the url lambda reads it back through
    // serverPort().
    server.listen(QHostAddress::LocalHost, 0);
    const QByteArray even = bandsPage(false);
    const QByteArray odd = bandsPage(true);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, &even, &odd] {
                const QByteArray request = s->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                const qsizetype dot = request.indexOf(".html");
                // Parity comes from the digit just before ".html", e.g. "/p7.html" has '7', so it
                // is odd and blue, and "/p12.html" has '2', so it is even and red. The last
                // digit's parity is the number's parity, so url(r * 2) is always red and url(r * 2
                // + 1) always blue.
                const bool isOdd = dot > 0 && (request[dot - 1] - '0') % 2 == 1;
                const QByteArray &page = isOdd ? odd : even;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../src/velmo-web");
    const auto url = [&](int i) {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/p%2.html").arg(server.serverPort()).arg(i));
    };

    std::vector<double> cold, warm, scroll;
    for (int r = 0; r < runs; ++r) {
        // A new view each run, so the first navigate of the run includes velmo-web starting (the
        // cold figure) and the second finds it running (the warm figure).
        ProcessWebView view(program);
        view.resize(QSize(590, 450));
        QImage frame;
        bool loaded = false;
        // Each frame is kept for the colour checks and acknowledged with frameTaken right away.
        QObject::connect(&view, &WebView::frameReady, [&](const QImage &f) {
            frame = f;
            view.frameTaken();
        });
        QObject::connect(&view, &WebView::loadFinished,
                         [&](const QUrl &, bool, const QString &) { loaded = true; });
        QElapsedTimer t;
        t.start();
        view.navigate(url(r * 2));
        // qWaitFor spins the event loop, so the server and the view's signals are served while
        // waiting; done means the load has finished and pixel (10, 10) shows the even page's red
        // first band.
        if (!QTest::qWaitFor([&] { return loaded && frame.pixelColor(10, 10) == Qt::red; }, 30000))
            return (std::fprintf(stderr, "no frame in time (line %d)\n", __LINE__), 1);
        cold.push_back(t.elapsed());

        loaded = false;
        // Clearing the frame keeps a frame from the earlier page from counting toward the blue
        // check.
        frame = QImage();
        t.restart();
        view.navigate(url(r * 2 + 1));
        if (!QTest::qWaitFor([&] { return loaded && frame.pixelColor(10, 10) == Qt::blue; }, 30000))
            return (std::fprintf(stderr, "no frame in time (line %d)\n", __LINE__), 1);
        warm.push_back(t.elapsed());

        // Each scroll moves 100 px, one band's height, so pixel (10, 10) goes from blue to green
        // to blue and so on, and every scroll has a colour change to wait for.
        for (int s = 0; s < 5; ++s) {
            const QColor before = frame.pixelColor(10, 10);
            t.restart();
            view.scrollBy(0, 100);
            if (!QTest::qWaitFor([&] { return frame.pixelColor(10, 10) != before; }, 5000))
                return (std::fprintf(stderr, "no frame in time (line %d)\n", __LINE__), 1);
            scroll.push_back(t.elapsed());
        }
    }
    std::printf("choice to first frame, velmo-web starting: median %.0f ms\n", median(cold));
    std::printf("choice to first frame, velmo-web running:  median %.0f ms\n", median(warm));
    std::printf("scroll key to its frame:                   median %.0f ms\n", median(scroll));
    return 0;
}
