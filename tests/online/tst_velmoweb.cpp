/*
 * Drives the real out-of-process web engine through ProcessWebView against a local test HTTP
 * server and checks what it reports: load order, link lists and their caps, rendered frame pixels
 * under zoom, scrolling and an open select list, refused downloads and pop-ups, stop, and recovery
 * after the engine process dies or cannot start. initTestCase registers every page once on the
 * shared server. Each test then builds its own Engine, which records the view's signals into lists
 * and keeps the latest frame. Checks poll those records with one common time-out, since every
 * answer comes back asynchronously from the engine process.
 */
#include "platform/processwebview.h"
#include "support/httpserver.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace velmo;

namespace {

// Time-out in milliseconds for every wait in this file, since each answer comes from the engine's
// own process and arrives asynchronously.
constexpr int kWait = 30000;

// Wraps a body in a minimal UTF-8 document with zero margin and a white background, so content
// starts at pixel (0,0) and everything outside it reads as pure white in the frame checks.
QByteArray page(const QByteArray &body, const QByteArray &head = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head +
           "</head><body style=\"margin:0;background:#ffffff\">" + body + "</body></html>";
}

// The real engine with what it reports kept for the checks.
struct Engine
{
    // The program path comes from the VELMO_WEB_PROGRAM macro.
    ProcessWebView view{QStringLiteral(VELMO_WEB_PROGRAM)};
    // Entries are "started ", "finished " or "failed " followed by the URL path, in arrival order;
    // load() clears the list before each navigation.
    QStringList events;
    QStringList refusals;
    QStringList links;
    QImage frame;
    QString endedReason;
    // Counts every linksRead, so readLinks can tell a fresh answer from the previous one even when
    // the list is unchanged.
    int linkAnswers = 0;

    Engine()
    {
        // 300x200 is the frame size the pixel tests are laid out for; zoomInFramePixels checks
        // that frames come back at exactly this size.
        view.resize(QSize(300, 200));
        QObject::connect(&view, &WebView::loadStarted, [this](const QUrl &url) {
            events << QStringLiteral("started ") + url.path();
        });
        QObject::connect(
            &view, &WebView::loadFinished, [this](const QUrl &url, bool ok, const QString &) {
                events << (ok ? QStringLiteral("finished ") : QStringLiteral("failed ")) +
                              url.path();
            });
        QObject::connect(&view, &WebView::linksRead, [this](const QStringList &l) {
            links = l;
            ++linkAnswers;
        });
        // Each frame replaces the previous one and frameTaken() is called as soon as it is kept,
        // so the pixel checks read the newest frame the engine sent.
        QObject::connect(&view, &WebView::frameReady, [this](const QImage &f) {
            frame = f;
            view.frameTaken();
        });
        QObject::connect(&view, &WebView::refused,
                         [this](const QString &line) { refusals << line; });
        QObject::connect(&view, &WebView::ended,
                         [this](const QString &reason) { endedReason = reason; });
    }
    // Opens the page and waits for its end.
    bool load(const QString &url)
    {
        // Clearing first keeps an outcome from an earlier load of the same path from ending this
        // wait.
        events.clear();
        view.navigate(QUrl(url));
        const QString path = QUrl(url).path();
        // Matching on the path ignores outcomes for other URLs; a failed load also ends the wait
        // and returns true, so only a time-out returns false and callers that need success check
        // events themselves.
        return QTest::qWaitFor(
            [&] {
                return events.contains(QStringLiteral("finished ") + path) ||
                       events.contains(QStringLiteral("failed ") + path);
            },
            kWait);
    }
    QStringList readLinks()
    {
        // The counter is read before asking, so only an answer that arrives after this request
        // ends the wait.
        const int before = linkAnswers;
        view.readLinks();
        // On time-out a one-entry list "no answer" is returned, which makes any comparison fail
        // with a readable value.
        if (!QTest::qWaitFor([&] { return linkAnswers > before; }, kWait))
            return {QStringLiteral("no answer")};
        return links;
    }
    // The width of the run of red pixels on the row, in the latest frame.
    int redWidth(int row) const
    {
        // -1 stands for no frame yet or a row below the frame, so a polled comparison against a
        // width keeps waiting.
        if (frame.isNull() || row >= frame.height())
            return -1;
        int n = 0;
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, row);
            // Counts every strongly red pixel across the row, not only one contiguous run; #ff0000
            // (255,0,0) passes, so a 10 px red box yields 10.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++n;
        }
        return n;
    }
};

} // namespace

class TestVelmoWeb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadOrderAndLinks();
    void linkCaps();
    void zoomInFramePixels();
    void scrollMovesTheBands();
    void selectListInTheFrames();
    void refusals();
    void userClickOpensBlankTargetInTheView();
    void stopEndsAPageThatNeverComes();
    void killedMidPageThenTheNextChoiceWorks();
    void missingProgram();

private:
    // Shared by all tests in this class, so its request log keeps growing from one test to the
    // next.
    TestHttpServer m_server;
    QTemporaryDir m_home;
};

void TestVelmoWeb::initTestCase()
{
    // Whatever the engine might write goes to a home of the test's own.
    qputenv("HOME", m_home.path().toUtf8());
    // The download folder is also placed inside the temporary home, so refusals() can scan that
    // one tree for a written file.
    qputenv("XDG_DOWNLOAD_DIR", m_home.filePath(QStringLiteral("Downloads")).toUtf8());
    m_server.setBody("/order.html", page("<p>order</p>"), "text/html");
    m_server.setBody("/links.html",
                     page("<a href=\"/one\">1</a><img usemap=\"#m\" width=10 height=10>"
                          "<map name=\"m\"><area href=\"/area\" shape=\"rect\" coords=\"0,0,5,5\">"
                          "</map><a href=\"/two\">2</a><a>no href</a>"),
                     "text/html");
    // 12000 links, above the 10000 that linkCaps expects to read back.
    QByteArray many;
    for (int i = 0; i < 12000; ++i)
        many += "<a href=\"/l" + QByteArray::number(i) + "\">x</a>";
    m_server.setBody("/many.html", page(many), "text/html");
    // One href of about 3000 characters between two short ones; linkCaps expects only the short
    // ones back.
    m_server.setBody("/long-href.html",
                     page("<a href=\"/a\">a</a><a href=\"/" + QByteArray(3000, 'x') +
                          "\">long</a><a href=\"/b\">b</a>"),
                     "text/html");
    // A 10x10 red square on top of a 3000x3000 block, so the page overflows the 300x200 view both
    // ways and would need scroll bars if any were drawn.
    m_server.setBody("/box.html",
                     page("<div style=\"width:10px;height:10px;background:#ff0000\"></div>"
                          "<div style=\"height:3000px;width:3000px\"></div>"),
                     "text/html");
    // 40 bands, each 100 px high, cycling red, green, blue, yellow: band n starts at y = 100*n, so
    // each scroll of 100 brings the next colour under a fixed point.
    QByteArray bands;
    const char *colours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00"};
    for (int i = 0; i < 40; ++i)
        bands += QByteArray("<div style=\"height:100px;background:") + colours[i % 4] + "\"></div>";
    m_server.setBody("/bands.html", page(bands), "text/html");
    // Options are drawn red on red, so an open list shows up as red pixels; choosing one turns the
    // body blue through onchange.
    QByteArray options;
    for (int i = 0; i < 8; ++i)
        options += "<option style=\"background:#ff0000;color:#ff0000\">" + QByteArray::number(i) +
                   "</option>";
    // The field sits at the top left, 150x24, so a click at (75,12) lands in its middle.
    m_server.setBody("/select.html",
                     page("<select style=\"position:absolute;left:0;top:0;width:150px;"
                          "height:24px;font-size:16px\" onchange=\"document.body.style."
                          "background='#0000ff'\">" +
                          options + "</select>"),
                     "text/html");
    m_server.setBody("/file.bin", QByteArray(4096, 'z'), "application/octet-stream");
    // The script opens a window by itself while the page loads, with no user click.
    m_server.setBody("/popup.html", page("<p>pop</p><script>window.open('/opened.html');</script>"),
                     "text/html");
    // Three dialogs come before a link, so reading that link shows the script got past all of
    // them.
    m_server.setBody("/alert.html",
                     page("<script>alert('x');confirm('y');prompt('z');</script>"
                          "<a href=\"/after\">after</a>"),
                     "text/html");
    // A target=_blank anchor that fills the whole 300x200 view in red, so any click inside the
    // view is a user click on it.
    m_server.setBody("/blank.html",
                     page("<a href=\"/target.html\" target=\"_blank\" style=\"display:block;"
                          "width:300px;height:200px;background:#ff0000\">new</a>"),
                     "text/html");
    m_server.setBody("/target.html", page("<p>target</p>"), "text/html");
    // The server records this request but never answers it, so its load stays pending until it is
    // stopped or the engine dies.
    TestHttpServer::Answer silent;
    silent.mode = TestHttpServer::Mode::Silent;
    m_server.set("/silent.html", silent);
}

void TestVelmoWeb::loadOrderAndLinks()
{
    Engine e;
    QVERIFY(e.load(m_server.url(QStringLiteral("/links.html"))));
    // Exactly one start and one finish, in that order, for a single navigation.
    QCOMPARE(e.events, QStringList({"started /links.html", "finished /links.html"}));
    // Anchors and areas with an href, in document order.
    QCOMPARE(e.readLinks(), QStringList({m_server.url(QStringLiteral("/one")),
                                         m_server.url(QStringLiteral("/area")),
                                         m_server.url(QStringLiteral("/two"))}));
}

void TestVelmoWeb::linkCaps()
{
    Engine e;
    QVERIFY(e.load(m_server.url(QStringLiteral("/many.html"))));
    const QStringList many = e.readLinks();
    // 12000 links are served and 10000 come back; the last one being l9999 shows that the first
    // 10000 are kept, in document order.
    QCOMPARE(many.size(), 10000);
    QCOMPARE(many.last(), m_server.url(QStringLiteral("/l9999")));
    QVERIFY(e.load(m_server.url(QStringLiteral("/long-href.html"))));
    // The overly long href is left out while its neighbours stay.
    QCOMPARE(e.readLinks(),
             QStringList({m_server.url(QStringLiteral("/a")), m_server.url(QStringLiteral("/b"))}));
}

void TestVelmoWeb::zoomInFramePixels()
{
    Engine e;
    QVERIFY(e.load(m_server.url(QStringLiteral("/box.html"))));
    // At the default zoom the 10 px square covers 10 red pixels on row 5.
    QTRY_COMPARE_WITH_TIMEOUT(e.redWidth(5), 10, kWait);
    e.view.applyStyle(QStringLiteral("2.2"));
    // A style of 2.2 scales the 10 px square to 10 * 2.2 = 22 px.
    QTRY_COMPARE_WITH_TIMEOUT(e.redWidth(5), 22, kWait);
    // Zoom scales the content, not the frame, which keeps the view's size.
    QCOMPARE(e.frame.size(), QSize(300, 200));
    QCOMPARE(e.frame.format(), QImage::Format_ARGB32);
    // No scroll-bar column at the right edge of a page far wider and taller.
    const QColor edge = e.frame.pixelColor(e.frame.width() - 3, 100);
    QCOMPARE(edge, QColor(Qt::white));
    // The same check on the bottom edge, for a horizontal bar.
    const QColor bottom = e.frame.pixelColor(100, e.frame.height() - 3);
    QCOMPARE(bottom, QColor(Qt::white));
}

void TestVelmoWeb::scrollMovesTheBands()
{
    Engine e;
    QVERIFY(e.load(m_server.url(QStringLiteral("/bands.html"))));
    // Before any scroll, band 0 (red) is under (10,10).
    QTRY_COMPARE_WITH_TIMEOUT(e.frame.pixelColor(10, 10), QColor(Qt::red), kWait);
    // 100 px down brings band 1 (green, y 100 to 199) under the point.
    e.view.scrollBy(0, 100);
    QTRY_COMPARE_WITH_TIMEOUT(e.frame.pixelColor(10, 10), QColor(Qt::green), kWait);
    e.view.scrollBy(0, 100);
    QTRY_COMPARE_WITH_TIMEOUT(e.frame.pixelColor(10, 10), QColor(Qt::blue), kWait);
    // A negative step scrolls back up to band 1.
    e.view.scrollBy(0, -100);
    QTRY_COMPARE_WITH_TIMEOUT(e.frame.pixelColor(10, 10), QColor(Qt::green), kWait);
}

void TestVelmoWeb::selectListInTheFrames()
{
    Engine e;
    QVERIFY(e.load(m_server.url(QStringLiteral("/select.html"))));
    // Row 80 is below the 24 px field, so it shows only white background until the list opens.
    QTRY_COMPARE_WITH_TIMEOUT(e.frame.pixelColor(75, 80), QColor(Qt::white), kWait);
    // The list opens in a window of the engine's own; the shell sees it in
    // the page's frames, under the field.
    e.view.click(QPoint(75, 12));
    // At least 100 of the 300 pixels on row 80 turn red once the list is drawn into the frame
    // below the field.
    QTRY_VERIFY_WITH_TIMEOUT(e.redWidth(80) >= 100, kWait);
    // x 250 lies past the 150 px field, and the list does not reach it.
    QCOMPARE(e.frame.pixelColor(250, 80), QColor(Qt::white));
    // A click on an entry reaches the list: the choice changes the page.
    e.view.click(QPoint(75, 90));
    // The onchange handler turns the body blue, seen at a point clear of the list.
    QTRY_COMPARE_WITH_TIMEOUT(e.frame.pixelColor(250, 150), QColor(Qt::blue), kWait);
    // The list closes after the choice, leaving no red on row 80.
    QTRY_COMPARE_WITH_TIMEOUT(e.redWidth(80), 0, kWait);
}

void TestVelmoWeb::refusals()
{
    Engine e;
    // An attachment is refused and nothing is written.
    e.view.navigate(QUrl(m_server.url(QStringLiteral("/file.bin"))));
    // The refusal line names the exact URL that was refused.
    QTRY_VERIFY_WITH_TIMEOUT(e.refusals.contains(QStringLiteral("Browser download refused: ") +
                                                 m_server.url(QStringLiteral("/file.bin"))),
                             kWait);
    // A short pause, so a write that came after the refusal would still be caught.
    QTest::qWait(300);
    // The whole temporary home is searched, download folder included.
    QDirIterator it(m_home.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QVERIFY2(!f.contains(QStringLiteral("file.bin")), qPrintable(f));
    }

    // A window the page opens by itself is refused and named.
    QVERIFY(e.load(m_server.url(QStringLiteral("/popup.html"))));
    // The refusal names the URL the script asked for.
    QTRY_VERIFY_WITH_TIMEOUT(e.refusals.contains(QStringLiteral("Browser pop-up refused: ") +
                                                 m_server.url(QStringLiteral("/opened.html"))),
                             kWait);
    QTest::qWait(300);
    // The refused window's page was never requested from the server.
    QVERIFY(!m_server.requests.contains("/opened.html"));

    // Dialogs are answered unseen: the page goes on to its end.
    QVERIFY(e.load(m_server.url(QStringLiteral("/alert.html"))));
    // load() has already waited for the finish, so it is the last event and no dialog stopped the
    // page.
    QCOMPARE(e.events.last(), QStringLiteral("finished /alert.html"));
    QCOMPARE(e.readLinks(), QStringList{m_server.url(QStringLiteral("/after"))});
}

void TestVelmoWeb::userClickOpensBlankTargetInTheView()
{
    Engine e;
    QVERIFY(e.load(m_server.url(QStringLiteral("/blank.html"))));
    // Waits until the red link is drawn, so the click is made on a rendered page.
    QTRY_VERIFY_WITH_TIMEOUT(e.redWidth(100) > 100, kWait);
    // Cleared so only events caused by the click are checked.
    e.events.clear();
    e.view.click(QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(e.events.contains(QStringLiteral("finished /target.html")), kWait);
    // Unlike a window the script opens by itself, a user click on a _blank link is not refused;
    // the target loads in this same view.
    QVERIFY(e.refusals.isEmpty());
}

void TestVelmoWeb::stopEndsAPageThatNeverComes()
{
    Engine e;
    e.view.navigate(QUrl(m_server.url(QStringLiteral("/silent.html"))));
    // Waits until the server holds the request, so stop() meets a load that is still in flight.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains("/silent.html"), kWait);
    e.view.stop();
    // A stopped pending page is reported as failed.
    QTRY_VERIFY_WITH_TIMEOUT(e.events.contains(QStringLiteral("failed /silent.html")), kWait);
    // The engine is still there for the next page.
    QVERIFY(e.load(m_server.url(QStringLiteral("/order.html"))));
    QCOMPARE(e.events.last(), QStringLiteral("finished /order.html"));
}

void TestVelmoWeb::killedMidPageThenTheNextChoiceWorks()
{
    Engine e;
    // stopEndsAPageThatNeverComes may already have asked for silent.html on the shared server, so
    // only a rise over this earlier count shows the new request.
    const int before = int(m_server.requests.count("/silent.html"));
    e.view.navigate(QUrl(m_server.url(QStringLiteral("/silent.html"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.count("/silent.html") > before, kWait);
    // The pid of the running engine, killed below and compared after the restart.
    const qint64 pid = e.view.processId();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGKILL);
    // The ended signal carries a non-empty reason after the process dies.
    QTRY_VERIFY_WITH_TIMEOUT(!e.endedReason.isEmpty(), kWait);
    QVERIFY(!e.view.running());
    // The next choice starts a new engine.
    QVERIFY(e.load(m_server.url(QStringLiteral("/order.html"))));
    QCOMPARE(e.events.last(), QStringLiteral("finished /order.html"));
    // A different pid shows that the view started a new process for the next page.
    QVERIFY(e.view.processId() != pid);
}

void TestVelmoWeb::missingProgram()
{
    // A program path inside the temporary home that is never created.
    ProcessWebView view(m_home.filePath(QStringLiteral("no-such-velmo-web")));
    QSignalSpy ended(&view, &WebView::ended);
    view.navigate(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    // ended fires exactly once, with a reason that starts with "velmo-web could not be started".
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    QVERIFY(ended.first().first().toString().startsWith(
        QStringLiteral("velmo-web could not be started")));
    QVERIFY(!view.running());
}

QTEST_MAIN(TestVelmoWeb)
#include "tst_velmoweb.moc"
