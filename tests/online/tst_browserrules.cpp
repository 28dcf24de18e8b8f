/*
 * Checks the browser's pure rules and its wire layer. The rules turn typed or linked text into a
 * URL depending on its origin, look names up in an address list, step through the zoom ladder,
 * build style script, cap link lists, merge engine flags and flatten lines. The wire tests feed
 * length-prefixed CBOR frames to a Reader and check that broken frames are refused while split and
 * joined frames come out whole. The shared frame memory test uses memfd, ftruncate and dup to show
 * that only memory that cannot shrink is accepted.
 */
#include "online/browserrules.h"
#include "platform/webwire.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <sys/mman.h>
#include <unistd.h>

using namespace velmo;

// The slots are declared here and defined below; most are data-driven pairs of a _data table and
// its test.
class TestBrowserRules : public QObject
{
    Q_OBJECT
private slots:
    void addressRule_data();
    void addressRule();
    void listLookup();
    void zoomLadder_data();
    void zoomLadder();
    void styleScriptOnlyFromTheLadder();
    void linkCaps();
    void wireRefusesBrokenMessages_data();
    void wireRefusesBrokenMessages();
    void wireSplitsAndJoins();
    void engineFlags_data();
    void engineFlags();
    void frameMemoryIsSealed();
    void plainLines();
};

namespace {
const QString kHome = QStringLiteral("/opt/velmo/");
// The two page origins: a link on a web page and a link on a local file page are judged
// differently.
const QUrl kWebPage(QStringLiteral("http://pages.example/a.html"));
const QUrl kFilePage = QUrl::fromLocalFile(QStringLiteral("/opt/velmo/web/index.html"));
} // namespace

void TestBrowserRules::addressRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<QString>("expected"); // empty: refused

    // The origins are stored as ints because the data column is declared as int.
    const int list = int(AddressOrigin::List);
    const int page = int(AddressOrigin::Page);
    const int news = int(AddressOrigin::News);
    // One text and what each of the four origins makes of it; the loop below turns each row into
    // four test rows.
    struct Row
    {
        const char *text;
        const char *list;
        const char *webPage;
        const char *filePage;
        const char *news;
    };
    // What each origin makes of the same text ("" = refused).
    const Row rows[] = {
        {"https://x", "https://x", "https://x", "https://x", "https://x"},
        {"HTTP://x", "http://x", "http://x", "http://x", "http://x"},
        {" www.example.com ", "http://www.example.com", "http://www.example.com",
         "http://www.example.com", "http://www.example.com"},
        {"file:web/index.html", "file:///opt/velmo/web/index.html", "",
         "file:///opt/velmo/web/index.html", ""},
        {"file:../x", "", "", "", ""},
        {"file:web/./x", "", "", "", ""},
        {"file:///etc/hosts", "file:///etc/hosts", "", "file:///etc/hosts", ""},
        {"file://otherhost/etc/hosts", "", "", "", ""},
        {"javascript:alert(1)", "", "", "", ""},
        {"data:text/html,<b>x</b>", "", "", "", ""},
        {"ftp://x", "", "", "", ""},
        {"", "", "", "", ""},
        {"   ", "", "", "", ""},
        {"/etc/hosts", "", "", "", ""},
        {"http://", "", "", "", ""},
    };
    for (const Row &r : rows) {
        const QByteArray name = QByteArray("'") + r.text + "' from ";
        // The list and news origins have no page, so an empty QUrl is passed.
        QTest::newRow(name + "list")
            << QString::fromUtf8(r.text) << list << QUrl() << QString::fromUtf8(r.list);
        QTest::newRow(name + "http page")
            << QString::fromUtf8(r.text) << page << kWebPage << QString::fromUtf8(r.webPage);
        QTest::newRow(name + "file page")
            << QString::fromUtf8(r.text) << page << kFilePage << QString::fromUtf8(r.filePage);
        QTest::newRow(name + "news")
            << QString::fromUtf8(r.text) << news << QUrl() << QString::fromUtf8(r.news);
    }
}

void TestBrowserRules::addressRule()
{
    QFETCH(QString, text);
    QFETCH(int, origin);
    QFETCH(QUrl, page);
    QFETCH(QString, expected);
    const auto url = browserAddress(text, AddressOrigin(origin), page, kHome);
    if (expected.isEmpty()) {
        // On failure, the message shows the URL that should have been refused.
        QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
    } else {
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::StripTrailingSlash), expected);
    }
}

void TestBrowserRules::listLookup()
{
    // There are six lines, the last one empty. The expected size of 5 shows that the empty line is
    // dropped while "Plain" is kept.
    const auto list = parseAddressList(QStringLiteral("Demo=file:web/index.html\r\n"
                                                      "News=https://first.example/\r\n"
                                                      "news=https://second.example/\r\n"
                                                      "Plain\r\n"
                                                      "Maths=https://x.example/?a=b\r\n"
                                                      "\r\n"));
    QCOMPARE(list.size(), 5);
    QCOMPARE(list[3].name, QStringLiteral("Plain"));
    // Duplicates in any case open the first; the value keeps later "=".
    QCOMPARE(addressOf(list, QStringLiteral("news")), QStringLiteral("https://first.example/"));
    QCOMPARE(addressOf(list, QStringLiteral("NEWS")), QStringLiteral("https://first.example/"));
    QCOMPARE(addressOf(list, QStringLiteral("Maths")), QStringLiteral("https://x.example/?a=b"));
    // A line without "=" is an entry without an address, which the rule refuses.
    QCOMPARE(addressOf(list, QStringLiteral("Plain")), QString());
    // For "Plain" the lookup gives an empty address, not a missing one, so it can be dereferenced;
    // browserAddress then refuses it.
    QVERIFY(
        !browserAddress(*addressOf(list, QStringLiteral("Plain")), AddressOrigin::List, {}, kHome));
    // Only a name that is absent gives no value at all.
    QVERIFY(!addressOf(list, QStringLiteral("Missing")));
}

void TestBrowserRules::zoomLadder_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The ladder is 0.7, 1, 1.6, 2.2, 2.6 and stops at both ends: zooming out from 0.7 stays at
    // 0.7, zooming in from 2.6 stays at 2.6.
    QTest::newRow("0.7") << "0.7"
                         << "1"
                         << "0.7";
    QTest::newRow("1") << "1"
                       << "1.6"
                       << "0.7";
    QTest::newRow("1.6") << "1.6"
                         << "2.2"
                         << "1";
    QTest::newRow("2.2") << "2.2"
                         << "2.6"
                         << "1.6";
    QTest::newRow("2.6") << "2.6"
                         << "2.6"
                         << "2.2";
}

void TestBrowserRules::zoomLadder()
{
    QFETCH(QString, from);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(zoomIn(from), in);
    QCOMPARE(zoomOut(from), out);
    // Start zoom 2.2 is a step of the ladder, so the first zoom in or out moves one step from it.
    QCOMPARE(kStartZoom, QStringLiteral("2.2"));
}

void TestBrowserRules::styleScriptOnlyFromTheLadder()
{
    // Each ladder step gives a script that sets that zoom and hides both scrollbars.
    for (const char *step : webwire::kZoomLadder) {
        const auto script = webwire::styleScript(QLatin1String(step));
        QVERIFY(script);
        QVERIFY(script->contains(QStringLiteral("zoom='") + QLatin1String(step) + u'\''));
        QVERIFY(script->contains(QStringLiteral("overflowX='hidden'")));
        QVERIFY(script->contains(QStringLiteral("overflowY='hidden'")));
    }
    // Anything else never becomes script.
    QVERIFY(!webwire::styleScript(QStringLiteral("2.2';alert(1);'")));
    // "3" is refused because it is not a step, even though it is a plain number.
    QVERIFY(!webwire::styleScript(QStringLiteral("3")));
    QVERIFY(!webwire::styleScript(QString()));
}

void TestBrowserRules::linkCaps()
{
    QJsonArray many;
    // 12000 links, more than the cap allows.
    for (int i = 0; i < 12000; ++i)
        many.append(QStringLiteral("http://l.example/%1").arg(i));
    QStringList links = webwire::linksFromJson(QJsonDocument(many).toJson());
    QCOMPARE(links.size(), webwire::kMaxLinks);
    // The size equals the cap and the last link is number 9999, so the first links are kept in
    // order and the rest are dropped.
    QCOMPARE(links.last(), QStringLiteral("http://l.example/9999"));

    // The 3000-character string and the number are both dropped; only the two usable links remain.
    QJsonArray mixed{QStringLiteral("http://a/"), QString(3000, u'x'), 5,
                     QStringLiteral("http://b/")};
    links = webwire::linksFromJson(QJsonDocument(mixed).toJson());
    QCOMPARE(links, QStringList({"http://a/", "http://b/"}));
    // A JSON object and text that is not JSON both give an empty list.
    QVERIFY(webwire::linksFromJson("{\"a\":1}").isEmpty());
    QVERIFY(webwire::linksFromJson("not json").isEmpty());
}

void TestBrowserRules::wireRefusesBrokenMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Builds a frame: the body's size as four big-endian bytes, then the body. For example, a
    // 300-byte body gets the prefix 00 00 01 2C.
    const auto framed = [](const QByteArray &body) {
        QByteArray out(4, 0);
        out[0] = char((body.size() >> 24) & 0xff);
        out[1] = char((body.size() >> 16) & 0xff);
        out[2] = char((body.size() >> 8) & 0xff);
        out[3] = char(body.size() & 0xff);
        return out + body;
    };
    // The prefix announces 0x01000000 bytes, more than the reader's 1 << 22 cap, so the frame is
    // refused from its header alone.
    QTest::newRow("above the cap") << QByteArray("\x01\x00\x00\x00", 4) + QByteArray(16, 'a');
    // A zero length prefix is refused rather than treated as an empty message.
    QTest::newRow("zero length") << QByteArray(4, 0);
    QTest::newRow("not cbor") << framed(QByteArray("\xff\xff\xff", 3));
    QTest::newRow("not a map") << framed(QCborValue(QCborArray{1, 2}).toCbor());
    QCborMap noType;
    noType.insert(QStringLiteral("url"), QStringLiteral("x"));
    QTest::newRow("no type") << framed(QCborValue(noType).toCbor());
    QCborMap stop;
    stop.insert(QStringLiteral("t"), QStringLiteral("stop"));
    // The frame is complete, but bytes after the CBOR map still make it malformed.
    QTest::newRow("bytes after the map")
        << framed(QCborValue(stop).toCbor() + QByteArray(64, '\x7f'));
}

void TestBrowserRules::wireRefusesBrokenMessages()
{
    QFETCH(QByteArray, bytes);
    // The cap is 1 << 22 bytes, 4 MiB.
    webwire::Reader reader(1 << 22);
    reader.append(bytes);
    QCborMap m;
    QCOMPARE(reader.next(&m), webwire::Reader::Result::Malformed);
}

void TestBrowserRules::wireSplitsAndJoins()
{
    QCborMap a;
    a.insert(QStringLiteral("t"), QStringLiteral("navigate"));
    a.insert(QStringLiteral("url"), QStringLiteral("http://x/"));
    QCborMap b;
    b.insert(QStringLiteral("t"), QStringLiteral("stop"));
    // Two frames back to back in one buffer.
    const QByteArray both = webwire::encode(a) + webwire::encode(b);
    webwire::Reader reader(1 << 22);
    QCborMap m;
    // Byte by byte: nothing until a message is whole.
    for (int i = 0; i < webwire::encode(a).size() - 1; ++i) {
        reader.append(both.mid(i, 1));
        QCOMPARE(reader.next(&m), webwire::Reader::Result::NeedMore);
    }
    // The rest arrives in one piece, and both messages come out in order, followed by NeedMore
    // once the buffer is empty.
    reader.append(both.mid(webwire::encode(a).size() - 1));
    QCOMPARE(reader.next(&m), webwire::Reader::Result::Message);
    QCOMPARE(m.value(QStringLiteral("url")).toString(), QStringLiteral("http://x/"));
    QCOMPARE(reader.next(&m), webwire::Reader::Result::Message);
    QCOMPARE(m.value(QStringLiteral("t")).toString(), QStringLiteral("stop"));
    QCOMPARE(reader.next(&m), webwire::Reader::Result::NeedMore);
}

void TestBrowserRules::engineFlags_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("expected");
    // PaintHolding is always disabled. The given flags are kept with their spacing collapsed to
    // single spaces.
    QTest::newRow("none") << QByteArray() << QByteArray("--disable-features=PaintHolding");
    QTest::newRow("others kept") << QByteArray(" --single-process  --no-zygote ")
                                 << QByteArray("--single-process --no-zygote "
                                               "--disable-features=PaintHolding");
    // A disabled-features list the user gave is merged with PaintHolding placed first, so only one
    // such flag remains.
    QTest::newRow("user's list joined")
        << QByteArray("--disable-features=Foo,Bar --x")
        << QByteArray("--disable-features=PaintHolding,Foo,Bar --x");
    QTest::newRow("empty list") << QByteArray("--disable-features=")
                                << QByteArray("--disable-features=PaintHolding");
}

void TestBrowserRules::engineFlags()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, expected);
    QCOMPARE(webwire::engineFlags(given), expected);
}

void TestBrowserRules::frameMemoryIsSealed()
{
    QString why;
    // On failure, why holds the reason, which QVERIFY2 prints.
    auto made = webwire::FrameMemory::create(&why);
    QVERIFY2(made, qPrintable(why));
    // The other side cannot shrink the memory under the shell's mapping.
    QVERIFY(::ftruncate(made->descriptor(), 4096) != 0);
    // A marker in the last byte, read back later through the second mapping.
    made->bits()[webwire::FrameMemory::kBytes - 1] = 0x5a;

    // Memory that could shrink is not taken.
    const int loose = ::memfd_create("loose", MFD_CLOEXEC);
    QVERIFY(loose >= 0);
    QVERIFY(::ftruncate(loose, webwire::FrameMemory::kBytes) == 0);
    QVERIFY(!webwire::FrameMemory::open(loose, &why));
    ::close(loose);
    // An invalid descriptor is refused too.
    QVERIFY(!webwire::FrameMemory::open(-1, &why));

    // The same pages seen through a second mapping of the descriptor.
    const int twin = ::dup(made->descriptor());
    auto opened = webwire::FrameMemory::open(twin, &why);
    QVERIFY2(opened, qPrintable(why));
    QCOMPARE(opened->bits()[webwire::FrameMemory::kBytes - 1], uchar(0x5a));
}

void TestBrowserRules::plainLines()
{
    // Newline and tab become spaces and the escape character is removed, while the printable rest
    // is kept.
    QCOMPARE(plainLine(QStringLiteral("a\nb\tc\x1b[31m")), QStringLiteral("a b c [31m"));
    // Long lines are cut to 512 characters.
    QCOMPARE(plainLine(QString(600, u'x')).size(), 512);
}

QTEST_GUILESS_MAIN(TestBrowserRules)
#include "tst_browserrules.moc"
