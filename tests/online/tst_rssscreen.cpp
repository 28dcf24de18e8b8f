/*
 * Runs the whole application's news screen against a local HTTP server. Shell seeds a temporary
 * home, writes its feed list, swaps in a fake platform, speech, haptics and link opener, and
 * builds an Application. Tests then press keys through the dispatcher, wait for slides and
 * downloads, and read labels, timers, movers and logs. They cover stepping through items, failures
 * that keep the previous feed file, refused addresses, leaving mid-download, reading aloud,
 * following links, picture loading and layout, menu haptics, and the speech settings page.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "online/onlinemodule.h"
#include "online/picturecache.h"
#include "online/rssscreen.h"
#include "online/speechsettings.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "shell/virtualcontroller.h"
#include "support/fakeplatform.h"
#include "support/httpserver.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {

// Solid blue PNG of the given size, used for logos and photos.
QByteArray picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Solid red WebP. Without a WebP writer, save() fails and the bytes stay empty, which is why
// webpPhoto checks the formats first.
QByteArray webpPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "WEBP");
    return bytes;
}

// Keeps just the mode argument of each SetHaptics call, in order.
struct RecordingHaptics : HapticsControl
{
    void SetHaptics(int mode, int, int) override { calls << mode; }
    QList<int> calls;
};

// Builds a three-item channel titled Demo. Item 1 links over http with category Verkehr and, when
// photo is set, an image/png enclosure. Item 2 has an empty link and category 2024. Item 3 has a
// javascript: link and no category. A non-empty logo becomes the channel image.
QByteArray threeItems(const QString &logo = {}, const QString &photo = {})
{
    QByteArray doc = "<rss><channel><title>Demo</title>";
    if (!logo.isEmpty())
        doc += "<image><url>" + logo.toUtf8() + "</url></image>";
    const char *links[] = {"http://n.example/1", "", "javascript:alert(1)"};
    const char *categories[] = {"Verkehr", "2024", ""};
    for (int i = 0; i < 3; ++i) {
        doc += "<item><title>Title " + QByteArray::number(i + 1) + "</title><link>" + links[i] +
               "</link><description>Text " + QByteArray::number(i + 1) + "</description>";
        // An empty category writes no element, so the screen's default shows for item 3.
        if (*categories[i])
            doc += QByteArray("<category>") + categories[i] + "</category>";
        if (i == 0 && !photo.isEmpty())
            doc += "<enclosure url=\"" + photo.toUtf8() + "\" type=\"image/png\"/>";
        doc += "</item>";
    }
    return doc + "</channel></rss>";
}

// Records each opened link as "url|caption".
struct RecordingOpener : LinkOpener
{
    void OpenLinkInBrowser(const QString &url, const QString &caption) override
    {
        opened << url + u'|' + caption;
    }
    QStringList opened;
};

// server and home are declared before app, so they exist when the application starts and are
// destroyed only after it.
struct Shell
{
    TestHttpServer server;
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;
    QStringList messages;
    RecordingOpener opener;
    RecordingHaptics haptics;

    explicit Shell(const QStringList &feeds = {})
    {
        seedTestFolder(home.path());
        QStringList lines = feeds;
        // With no lines given, entry 0 is Demo with the label Demo News, and entry 1 points at
        // /missing.xml, which no test here gives an answer.
        if (lines.isEmpty())
            lines << QStringLiteral("Demo=Demo News=") + server.url(QStringLiteral("/feed.xml"))
                  << QStringLiteral("Missing=") + server.url(QStringLiteral("/missing.xml"));
        // The list goes into url/rss.ini with CRLF line ends before the Application exists, so it
        // is there when the application reads it.
        QFile ini(home.filePath(QStringLiteral("url/rss.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("rss.ini");
        ini.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        ini.close();
        // The factory must be set before the Application is built, so the online module creates
        // FakeSpeech, which speech() below casts to.
        OnlineModule::speechFactory() = [] { return std::make_unique<FakeSpeech>(); };
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        app->setHaptics(&haptics);
        // Both navigator hooks are replaced with functions that do nothing.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        rss().showMessage = [this](const QString &text) { messages << text; };
        rss().setLinkOpener(&opener);
        // A short stall limit lets the Silent answers end with a timeout well inside the 10-second
        // waits.
        rss().setStallMs(300);
        app->online().speechSettings()->showMessage = [this](const QString &t) { messages << t; };
        app->FormCreate();
        // The fake connection manager reports the machine online.
        QTRY_VERIFY(app->online().online());
    }
    RssScreen &rss() { return *app->online().rss(); }
    FakeSpeech &speech() { return static_cast<FakeSpeech &>(app->online().speech()); }
    TBMW7erMovePanel *mover(const char *name) { return rss().mover(QLatin1String(name)); }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
    // Push and release on the wheel, its animation run to the end.
    void push(quint16 meaning)
    {
        press(vk::F3);
        press(meaning);
        QTRY_VERIFY(!rss().wheel(QStringLiteral("MinMaxRSSImage1"))->isAnimating() &&
                    !rss().wheel(QStringLiteral("MinMaxRSSBrowserImage1"))->isAnimating());
    }
    void openNews()
    {
        app->SetScreen(pageOf(ScreenId::RSS));
        finishSlide(mover("RSSMover"));
    }
    // Chooses the entry and waits for its outcome.
    void load(int entry)
    {
        // Selects the list entry, pushes C to download it, waits up to 10 seconds for the download
        // to end either way, then lets the item browser finish sliding.
        rss().RSSListbox->setItemIndex(entry);
        push(vk::C);
        QTRY_VERIFY_WITH_TIMEOUT(!rss().downloading(), 10000);
        finishSlide(mover("RSSbrowserMover"));
    }
    QString label(QLabel *l) { return l->text(); }
};

} // namespace

class TestRssScreen : public QObject
{
    Q_OBJECT
private slots:
    // Qt calls init() before each test function; each Shell installs the factory again.
    void init() { OnlineModule::speechFactory() = nullptr; }

    void aServedFeedStepsThroughItsItems()
    {
        Shell s;
        s.server.setBody("/feed.xml", threeItems());
        s.openNews();
        QCOMPARE(s.rss().feedNames(), (QStringList{"Demo", "Missing"}));
        QCOMPARE(s.rss().RSSListbox->itemIndex(), 0);
        // Turns debug mode on and adds a sink that collects each debug line, to check the order of
        // status messages.
        s.app->core().DebugMode = true;
        QStringList debug;
        s.app->core().debugSink = [&](const QString &l) { debug << l; };
        s.load(0);
        const qsizetype at = debug.indexOf(QStringLiteral("Downloading Demo News"));
        QVERIFY(at >= 0);
        // The line right after the download notice is the entry's label.
        QCOMPARE(debug.value(at + 1), QStringLiteral("Demo News"));
        QVERIFY(debug.contains(QStringLiteral("Status=Downloading...")));
        // Done comes before Processing: parsing starts only after the download has finished.
        QVERIFY(debug.indexOf(QStringLiteral("Status=Done")) <
                debug.indexOf(QStringLiteral("Status=Processing...")));
        QCOMPARE(s.server.userAgents.value(0), QByteArray("Velmo/B7-V 2.8.7 (Linux)"));
        QVERIFY(s.mover("RSSMover")->isParked());
        // Position is shown as two blanks, then current/total.
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  1/3"));
        QCOMPARE(s.rss().Label68->text(), QStringLiteral("Verkehr"));
        QCOMPARE(s.rss().rssmemoheader->text(), QStringLiteral("Title 1"));
        QCOMPARE(s.rss().RSSMemo->toPlainText(), QStringLiteral("Text 1"));
        // Without reading aloud, the item timer runs at 20 seconds.
        QCOMPARE(s.rss().RSSTimer->interval(), 20000);
        // The downloaded feed is saved as rss.xml in the home folder.
        QVERIFY(QFile::exists(s.home.filePath(QStringLiteral("rss.xml"))));

        // Each timer fire shows the next item and wraps from 3 back to 1.
        const QStringList expected{"  2/3", "  3/3", "  1/3"};
        // Digits give the channel; a missing category keeps its default.
        const QStringList categories{"Demo", "no category", "Verkehr"};
        for (int i = 0; i < 3; ++i) {
            s.rss().RSSTimer->fire();
            QCOMPARE(s.rss().Label60->text(), expected[i]);
            QCOMPARE(s.rss().Label68->text(), categories[i]);
        }
        // The title shows the link, as text.
        QTest::mouseClick(s.rss().rssmemoheader, Qt::LeftButton);
        QCOMPARE(s.messages.value(s.messages.size() - 1), QStringLiteral("http://n.example/1"));

        // F8 the next at once, F9 the one before the shown one, also from item 1.
        s.press(vk::F8);
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  2/3"));
        s.press(vk::F9);
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  1/3"));
        s.press(vk::F9);
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  1/3"));
    }

    void failedDownloadsKeepTheList_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        const int normal = int(TestHttpServer::Mode::Normal);
        // A reason of "*" accepts any non-empty text other than the Downloading status. The rows
        // are an unserved path, a server that goes silent after accepting, a body dropped midway,
        // a 302 that points at itself, an HTML page, and a 9 MB body over the 8 MB limit.
        QTest::newRow("404") << QByteArray("/missing.xml") << normal << 404 << QByteArray()
                             << QByteArray() << "HTTP 404 Not Found";
        QTest::newRow("silent after accept")
            << QByteArray("/feed.xml") << int(TestHttpServer::Mode::Silent) << 200 << QByteArray()
            << threeItems() << "Download timed out";
        QTest::newRow("dropped mid-body")
            << QByteArray("/feed.xml") << int(TestHttpServer::Mode::DropBody) << 200 << QByteArray()
            << threeItems() << "*";
        QTest::newRow("redirect loop") << QByteArray("/feed.xml") << normal << 302
                                       << QByteArray("/feed.xml") << QByteArray() << "*";
        QTest::newRow("not a feed")
            << QByteArray("/feed.xml") << normal << 200 << QByteArray()
            << QByteArray("<html><body>Shop</body></html>") << "Not a news feed";
        QTest::newRow("oversize") << QByteArray("/feed.xml") << normal << 200 << QByteArray()
                                  << QByteArray(9 * 1024 * 1024, ' ') << "Feed larger than 8 MB";
    }
    void failedDownloadsKeepTheList()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        Shell s;
        TestHttpServer::Answer answer;
        answer.mode = TestHttpServer::Mode(mode);
        answer.status = status;
        answer.reason = status == 302 ? "Found" : "OK";
        answer.location = location;
        answer.body = body;
        // The 404 row sets no answer: the unset path is what produces the 404 here.
        if (status != 404)
            s.server.set(path, answer);
        const int entry = path == "/missing.xml" ? 1 : 0;
        s.openNews();
        // A known rss.xml is written before the download, so the test can show that a failure
        // leaves it untouched.
        const QByteArray before = "earlier feed";
        QFile old(s.home.filePath(QStringLiteral("rss.xml")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
        old.close();
        s.rss().RSSListbox->setItemIndex(entry);
        s.push(vk::C);
        QTRY_VERIFY_WITH_TIMEOUT(!s.rss().downloading(), 10000);
        const QString shown = s.rss().Label58->text();
        if (reason == u"*")
            QVERIFY2(!shown.isEmpty() && !shown.startsWith(QStringLiteral("Downloading")),
                     qPrintable(shown));
        else
            QCOMPARE(shown, reason);
        // On failure the feed list stays out and the item browser stays parked.
        QVERIFY(!s.mover("RSSMover")->isParked());
        QVERIFY(s.mover("RSSbrowserMover")->isParked());
        QVERIFY(
            s.app->core().systemLog().last().startsWith(QStringLiteral("RSS download failed: ")));
        // The system log's last line is the failure prefix followed by the text shown on the
        // screen.
        QVERIFY(s.app->core().systemLog().last().endsWith(shown));
        // The service panel's line says it too.
        const auto *label1 = s.app->window()->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label1);
        QCOMPARE(label1->text(), shown);
        QFile kept(s.home.filePath(QStringLiteral("rss.xml")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        // No downloaded or partial file is left in the home's temporary internet files folder.
        QCOMPARE(QDir(s.home.filePath(QStringLiteral("temporary internet files")))
                     .entryList(QDir::Files),
                 QStringList());
    }

    void refusedAndUnsupportedAddresses_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reason");
        // Port 1 on the loopback address refuses the connection, and the wording of that failure
        // is left open. A file: address is turned down with its own message.
        QTest::newRow("refused") << "Gone=http://127.0.0.1:1/feed.xml"
                                 << "*";
        QTest::newRow("file") << "Local=file:///etc/passwd"
                              << "Unsupported feed address";
    }
    void refusedAndUnsupportedAddresses()
    {
        QFETCH(QString, line);
        QFETCH(QString, reason);
        // The Shell gets only this line, so entry 0, selected from the start, is the one pushed.
        Shell s({line});
        s.openNews();
        s.push(vk::C);
        QTRY_VERIFY_WITH_TIMEOUT(!s.rss().downloading(), 10000);
        if (reason == u"*")
            QVERIFY(!s.rss().Label58->text().startsWith(QStringLiteral("Downloading")));
        else
            QCOMPARE(s.rss().Label58->text(), reason);
        QVERIFY(s.mover("RSSbrowserMover")->isParked());
    }

    void leavingMidDownloadLeavesForGood()
    {
        Shell s;
        TestHttpServer::Answer silent;
        silent.mode = TestHttpServer::Mode::Silent;
        s.server.set("/feed.xml", silent);
        s.openNews();
        s.push(vk::C);
        // F8 still moves the list while the silent download is pending.
        QVERIFY(s.rss().downloading());
        // The keys stay live while it loads.
        s.press(vk::F8);
        QCOMPARE(s.rss().RSSListbox->itemIndex(), 1);
        s.push(vk::Q);
        QVERIFY(!s.rss().downloading());
        finishSlide(s.mover("RSSMover"));
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
        // Waiting past the 300 ms stall limit shows that the abandoned download brings back
        // neither the news screen nor the browser.
        QTest::qWait(400);
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
        QVERIFY(s.mover("RSSbrowserMover")->isParked());
    }

    // The menu rows, as these tests reach them, are: focus 0 Return, 1 Read RSS, 2 Switch
    // Language, 3 the link. After each C the focus returns to 0, so every action starts with F8
    // presses from there.
    void readingAloud()
    {
        Shell s;
        s.server.setBody("/feed.xml", threeItems());
        s.openNews();
        s.load(0);
        FakeSpeech &speech = s.speech();
        QCOMPARE(speech.voice, QStringLiteral("German"));
        QCOMPARE(s.rss().Label83->text(), QStringLiteral("German"));

        // The menu: Read RSS reads the shown item.
        s.push(vk::C);
        finishSlide(s.mover("RSSMenuePanel"));
        QCOMPARE(s.rss().menuFocus(), 0);
        s.press(vk::F8);
        s.press(vk::C);
        // A spoken item is its title, a period, a line break and its text.
        QCOMPARE(speech.spoken.last(), QStringLiteral("Title 1.\nText 1"));
        QVERIFY(s.rss().reader.Speaking);
        // While reading aloud, the timer polls every second.
        QCOMPARE(s.rss().RSSTimer->interval(), 1000);
        QCOMPARE(s.rss().menuFocus(), 0);

        // While it speaks the reader waits; the end lets the next follow.
        s.rss().RSSTimer->fire();
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  1/3"));
        speech.finish();
        QVERIFY(!s.rss().reader.Speaking);
        s.rss().RSSTimer->fire();
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  2/3"));
        // Once the reader has moved on and spoken the next item, the timer runs at 2 seconds.
        QCOMPARE(s.rss().RSSTimer->interval(), 2000);
        QCOMPARE(speech.spoken.last(), QStringLiteral("Title 2.\nText 2"));

        speech.finish();
        s.rss().RSSTimer->fire();
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  3/3"));

        // A failed Speak does not hold the reader.
        speech.finish();
        // Clearing the fake's voice makes the next Speak fail. The reader then moves on at the
        // following fire instead of waiting for an end that never comes.
        speech.voice.clear();
        s.rss().RSSTimer->fire();
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  1/3"));
        QVERIFY(!s.rss().reader.Speaking);
        s.rss().RSSTimer->fire();
        QCOMPARE(s.rss().Label60->text(), QStringLiteral("  2/3"));
        speech.voice = QStringLiteral("German");

        // Switch Language toggles to the second voice.
        s.press(vk::F8);
        s.press(vk::F8);
        s.press(vk::C);
        QCOMPARE(speech.voice, QStringLiteral("English (Great Britain)"));
        QCOMPARE(s.rss().Label83->text(), QStringLiteral("English (Great Britain)"));
        // The log line has two blanks after "to", and the comparison is exact.
        QVERIFY(s.app->core().systemLog().contains(
            QStringLiteral("Speech set to  English (Great Britain)")));

        // Read RSS off again.
        s.press(vk::F8);
        s.press(vk::C);
        QVERIFY(!s.rss().reader.ReadAloud);
        QCOMPARE(s.rss().RSSTimer->interval(), 20000);

        // Return, then back: timer and speech stop, the list is there at once.
        QCOMPARE(s.rss().menuFocus(), 0);
        s.press(vk::C);
        finishSlide(s.mover("RSSMenuePanel"));
        const int stops = speech.stops;
        // Q with the menu closed stops the item timer and the speech, and brings the list back at
        // once while the browser slides away.
        s.push(vk::Q);
        QVERIFY(!s.rss().RSSTimer->isActive());
        QVERIFY(speech.stops > stops);
        QVERIFY(s.mover("RSSMover")->isResting());
        finishSlide(s.mover("RSSbrowserMover"));
        QVERIFY(s.mover("RSSbrowserMover")->isParked());
    }

    void followLink_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("opened");
        // Rows give the item to open, counted from 1, and what the opener should receive. Only
        // item 1 has an http link, and its caption is the channel title, a hyphen and the
        // category.
        QTest::newRow("http") << 1 << QStringList{"http://n.example/1|Demo-Verkehr"};
        QTest::newRow("empty") << 2 << QStringList{};
        QTest::newRow("javascript") << 3 << QStringList{};
    }
    void followLink()
    {
        QFETCH(int, item);
        QFETCH(QStringList, opened);
        Shell s;
        s.server.setBody("/feed.xml", threeItems());
        s.openNews();
        s.load(0);
        // item minus one presses of F8 step from item 1 to the chosen one.
        for (int i = 1; i < item; ++i)
            s.press(vk::F8);
        s.push(vk::C);
        finishSlide(s.mover("RSSMenuePanel"));
        // Three presses reach row 3, the link row.
        for (int i = 0; i < 3; ++i)
            s.press(vk::F8);
        QCOMPARE(s.rss().menuFocus(), 3);
        // The link row shows the address only when it will be opened; the empty link and the
        // javascript: link both show nothing.
        QCOMPARE(s.rss().Memo6->toPlainText(),
                 opened.isEmpty() ? QString() : QStringLiteral("http://n.example/1"));
        s.press(vk::F8); // the ring does not wrap
        QCOMPARE(s.rss().menuFocus(), 3);
        s.press(vk::C);
        QCOMPARE(s.opener.opened, opened);
        QVERIFY(!s.rss().RSSTimer->isActive());
        // The browser slides away only when a link was actually opened; the timer stops either
        // way.
        QCOMPARE(s.mover("RSSbrowserMover")->isParked(), !opened.isEmpty());
    }

    void picturesAndLayout_data()
    {
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QSize>("image19");
        // In these rows the logo box takes the logo's width up to 144, with three quarters of that
        // as its height: 40 gives 40x30, 1000 gives 144x108. With no logo the box is 0x0.
        QTest::newRow("small logo") << QSize(40, 20) << false << QSize(40, 30);
        QTest::newRow("large logo") << QSize(1000, 500) << false << QSize(144, 108);
        QTest::newRow("no logo") << QSize() << false << QSize(0, 0);
        QTest::newRow("small logo, photo") << QSize(40, 20) << true << QSize(40, 30);
    }
    void picturesAndLayout()
    {
        QFETCH(QSize, logo);
        QFETCH(bool, photo);
        QFETCH(QSize, image19);
        Shell s;
        QString logoUrl;
        if (logo.isValid()) {
            s.server.setBody("/logo.png", picture(logo.width(), logo.height()), "image/png");
            logoUrl = s.server.url(QStringLiteral("/logo.png"));
        }
        QString photoUrl;
        if (photo) {
            s.server.setBody("/photo.png", picture(600, 400), "image/png");
            photoUrl = s.server.url(QStringLiteral("/photo.png"));
        }
        s.server.setBody("/feed.xml", threeItems(logoUrl, photoUrl));
        s.openNews();
        s.load(0);
        if (logo.isValid())
            QTRY_VERIFY(!s.rss().Image19->pixmap().isNull());
        if (photo)
            QTRY_VERIFY(!s.rss().Image23->pixmap().isNull());
        RssScreen &r = s.rss();
        QCOMPARE(r.Image19->size(), image19);
        QCOMPARE(r.Image19->pos(), QPoint(60, 85));
        // The title sits 12 pixels below the logo box and the text 5 below the title. The photo
        // box is 226x150 in every row and sits level with the logo, starting 11 past the title's
        // right(). Since right() is left plus width minus one, the visible gap is 10 pixels.
        QCOMPARE(r.rssmemoheader->y(), r.Image19->y() + r.Image19->height() + 12);
        QCOMPARE(r.RSSMemo->y(), r.rssmemoheader->y() + r.rssmemoheader->height() + 5);
        QCOMPARE(r.Image23->geometry(),
                 QRect(r.rssmemoheader->geometry().right() + 11, r.Image19->y(), 226, 150));
        // Cached now: the next visit fetches nothing.
        const int requests = int(s.server.requests.size());
        s.press(vk::F8);
        s.press(vk::F8);
        s.press(vk::F8);
        QCOMPARE(s.server.requests.size(), requests);
        if (!photo)
            QVERIFY(r.Image23->pixmap().isNull());
    }

    // The menu sliding in asks for the menu's detents, sliding out for the
    // plain ones again.
    void menuHaptics()
    {
        Shell s;
        s.server.setBody("/feed.xml", threeItems());
        s.openNews();
        s.load(0);
        s.haptics.calls.clear();
        s.push(vk::C);
        finishSlide(s.mover("RSSMenuePanel"));
        // Mode 1 is sent when the menu slides in, and mode 2 when it slides out again.
        QCOMPARE(s.haptics.calls, QList<int>{1});
        QCOMPARE(s.rss().menuFocus(), 0);
        s.press(vk::C); // Return
        finishSlide(s.mover("RSSMenuePanel"));
        QCOMPARE(s.haptics.calls, (QList<int>{1, 2}));
    }

    // A click on the photo shows its address; one on the logo brings up the
    // desk controller.
    void pictureClicks()
    {
        Shell s;
        s.server.setBody("/logo.png", picture(40, 20), "image/png");
        s.server.setBody("/photo.png", picture(600, 400), "image/png");
        const QString photoUrl = s.server.url(QStringLiteral("/photo.png"));
        s.server.setBody("/feed.xml",
                         threeItems(s.server.url(QStringLiteral("/logo.png")), photoUrl));
        s.openNews();
        s.load(0);
        QTRY_VERIFY(!s.rss().Image23->pixmap().isNull());
        QCOMPARE(s.rss().reader.CurrentPhotoURL, photoUrl);
        QTest::mouseClick(s.rss().Image23, Qt::LeftButton);
        QCOMPARE(s.messages.value(s.messages.size() - 1), photoUrl);

        QWidget *panel = s.app->window()->Panel18;
        // With the panel hidden, the logo click must show it again.
        panel->hide(); // put away by the driver
        QTest::mouseClick(s.rss().Image19, Qt::LeftButton);
        QVERIFY(!panel->isHidden());
    }

    // WebP comes through the image plugins' package, found by content.
    void webpPhoto()
    {
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP image plugin (qt6-image-formats-plugins is not installed)");
        Shell s;
        // The content type names no image format, so the picture has to be recognised from its
        // bytes.
        s.server.setBody("/photo", webpPicture(300, 200), "application/octet-stream");
        s.server.setBody("/feed.xml", threeItems({}, s.server.url(QStringLiteral("/photo"))));
        s.openNews();
        s.load(0);
        QTRY_VERIFY(!s.rss().Image23->pixmap().isNull());
        const QImage shown = s.rss().Image23->pixmap().toImage();
        // The middle pixel must still be strongly red, which shows the WebP itself was decoded and
        // shown.
        const QColor middle = shown.pixel(shown.width() / 2, shown.height() / 2);
        QVERIFY(middle.red() > 200 && middle.green() < 50);
    }

    void feedTextIsPlainText()
    {
        Shell s;
        s.server.setBody("/feed.xml",
                         "<rss><channel><title>T</title><item><title>&lt;b&gt;x&lt;/b&gt;</title>"
                         "<description>&lt;img src=\"file:///etc/hostname\"&gt;&lt;i&gt;y&lt;/i&gt;"
                         "</description></item></channel></rss>");
        s.openNews();
        s.load(0);
        // Escaped markup in the title stays literal, and the label uses plain text, so the markup
        // is not rendered. The description's img with a file: address goes along with the tags,
        // leaving y, and gives no photo.
        QCOMPARE(s.rss().rssmemoheader->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(s.rss().rssmemoheader->textFormat(), Qt::PlainText);
        QCOMPARE(s.rss().RSSMemo->toPlainText(), QStringLiteral("y"));
        QCOMPARE(s.rss().reader.CurrentPhotoURL, QStringLiteral("no photo URL"));
        QVERIFY(s.rss().Image23->pixmap().isNull());
    }

    void feedListKeys()
    {
        Shell s;
        s.openNews();
        // With two entries, F8 stops at the last entry and F9 at the first; neither wraps.
        s.press(vk::F8);
        QCOMPARE(s.rss().RSSListbox->itemIndex(), 1);
        s.press(vk::F8);
        QCOMPARE(s.rss().RSSListbox->itemIndex(), 1);
        QCOMPARE(s.rss().Label58->text(), s.app->navigator().mediaCaption(5));
        s.press(vk::F9);
        s.press(vk::F9);
        QCOMPARE(s.rss().RSSListbox->itemIndex(), 0);
        // Q leaves to the media menu.
        s.push(vk::Q);
        finishSlide(s.mover("RSSMover"));
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
    }

    void voicesOnTheSettingsPage()
    {
        Shell s;
        SpeechSettings &page = *s.app->online().speechSettings();
        FakeSpeech &speech = s.speech();
        QCOMPARE(page.SpeechVoicesBox->count(), speech.voices.size());
        QCOMPARE(page.Label61->text(), QStringLiteral("German"));
        QVERIFY(s.app->core().systemLog().contains(QStringLiteral("Speech set to  German")));
        // Missing keys: the bars at their lowest, applied after the selection.
        QCOMPARE(page.ScrollBar4->value(), 85);
        QCOMPARE(page.Label64->text(), QStringLiteral("85"));
        QCOMPARE(page.Label66->text(), QStringLiteral("65"));
        QCOMPARE(page.Label65->text(), QStringLiteral("65"));
        page.ScrollBar5->setValue(500);
        QCOMPARE(page.Label66->text(), QStringLiteral("500"));
        QCOMPARE(page.Label65->text(), QStringLiteral("158"));

        // Toggle rows: a name equal to neither goes to the second voice; the
        // comparison is case-sensitive; an empty second gives the primary.
        page.SpeechAlt2->setText(QStringLiteral("french"));
        // Worked case: the current voice German equals neither alternative, so the click goes to
        // the second one, french, and the engine reports French. The next click finds the current
        // voice equal to the second and goes back to the primary.
        page.Button45Click();
        QCOMPARE(page.CurrentVoice, QStringLiteral("french"));
        QCOMPARE(speech.voice, QStringLiteral("French"));
        QCOMPARE(speech.GetSpeechPitch(), 158); // the bars follow a new voice
        page.Button45Click();
        QCOMPARE(speech.voice, QStringLiteral("German"));
        page.SpeechAlt2->clear();
        page.Button45Click();
        QCOMPARE(page.CurrentVoice, QStringLiteral("German"));
        // A name not installed: logged, the voice before stays.
        page.SpeechAlt2->setText(QStringLiteral("Mary"));
        // Mary is not among the fake's voices, so setting it fails and the failure is logged.
        page.Button45Click();
        QCOMPARE(speech.voice, QStringLiteral("German"));
        QCOMPARE(s.app->core().systemLog().last(),
                 QStringLiteral("Error setting speech engine to Mary"));
        QCOMPARE(page.Label61->text(), QStringLiteral("German"));

        // Make primary needs a selection.
        page.Button43Click();
        QCOMPARE(page.SpeechAlt1->text(), QStringLiteral("German"));
        // With no row selected, Make primary left SpeechAlt1 as it was; row 2 of the list is
        // French.
        page.SpeechVoicesBox->setCurrentRow(2);
        page.Button43Click();
        QCOMPARE(page.SpeechAlt1->text(), QStringLiteral("French"));

        // Button28 speaks a sample sentence; once the engine has no voice, it shows a message
        // instead.
        page.Button28Click();
        QVERIFY(speech.spoken.last().startsWith(QStringLiteral("Velmo ist ein System")));
        speech.voice.clear();
        page.Button28Click();
        QCOMPARE(s.messages.last(), QStringLiteral("Speech Engine not selected"));
    }

    // LoadSettings runs again with German no longer installed. The failure is logged, CurrentVoice
    // keeps the saved name German, and Label64 shows a dash.
    void aFailedStartUpVoiceIsLogged()
    {
        Shell s;
        s.speech().voice.clear();
        s.speech().voices = {QStringLiteral("Other")};
        s.app->LoadSettings();
        QVERIFY(s.app->core().systemLog().contains(
            QStringLiteral("Error setting speech engine to German")));
        QCOMPARE(s.app->online().speechSettings()->CurrentVoice, QStringLiteral("German"));
        QCOMPARE(s.app->online().speechSettings()->Label64->text(), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestRssScreen)
#include "tst_rssscreen.moc"
