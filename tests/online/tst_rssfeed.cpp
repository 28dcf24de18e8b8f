/*
 * Checks the feed parser and its text helpers without network or windows. ParseRSS is fed fixture
 * files from the source tree and small built documents covering RSS 2.0, RSS 1.0, Atom, damaged
 * and non-feed input. Its TRSSItemList is checked for channel title, logo, item fields, photo
 * choice and size limits. cleanField and cleanDescription are compared row by row on the same
 * input, parseFeedList and splitFeedValue on feed list lines, and CacheFileName on picture
 * addresses.
 */
#include "online/rssfeed.h"

#include <QFile>
#include <QTest>

using namespace velmo;

namespace {
// VELMO_SOURCE_DIR is a string literal joined to the path at compile time. A missing fixture
// aborts the run, so a wrong path cannot pass as an empty feed.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMO_SOURCE_DIR "/tests/data/rss/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Titles in feed order, so one comparison covers every item.
QStringList titles(const TRSSItemList &feed)
{
    QStringList out;
    for (const TRSSItem &item : feed.Items)
        out << item.Title;
    return out;
}

// Builds an RSS channel with count items titled T1 to Tcount and nothing else, for the item cap
// test.
QByteArray manyItems(int count)
{
    QByteArray doc = "<rss><channel><title>Many</title>";
    for (int i = 1; i <= count; ++i)
        doc += "<item><title>T" + QByteArray::number(i) + "</title></item>";
    return doc + "</channel></rss>";
}
} // namespace

class TestRssFeed : public QObject
{
    Q_OBJECT
private slots:
    void feedsGiveTheirItems_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("isFeed");

        QTest::newRow("rss 2.0") << fixture("rss2.xml") << "Velmo Test & Co"
                                 << "http://news.example/logo.png"
                                 << QStringList{"ärger . Test", "Nur Inhalt", "<b>x</b>"} << true;
        QTest::newRow("rss 1.0") << fixture("rdf.xml") << "RDF Kanal"
                                 << "http://rdf.example/l.gif" << QStringList{"Eins", "Zwei"}
                                 << true;
        QTest::newRow("atom") << fixture("atom.xml") << "Atom Demo"
                              << "http://feeds.example/news/img/logo.png"
                              << QStringList{"First entry", "Second & last"} << true;
        // The unclosed <br> in item 3 of 5 hides none of them; the junk
        // before the declaration, the unknown entity, the bare "&", the
        // control character and the code page byte are all survived.
        QTest::newRow("broken") << fixture("broken-br.xml") << QStringLiteral("Kaputt \u00a0Feed")
                                << ""
                                << QStringList{"Item 1", "Item 2", "Item 3 &unknown; Tom & Jerry",
                                               "Item 4", "Item 5"}
                                << true;
        // The document ends inside an item; the row expects only the two titles before that point.
        QTest::newRow("cut mid-item") << fixture("truncated.xml") << "Cut"
                                      << "" << QStringList{"One", "Two"} << true;
        // A channel with no items is still a feed, unlike the HTML page and the empty body below,
        // which give isFeed false with every field empty.
        QTest::newRow("channel without items")
            << QByteArray("<rss><channel><title>Leer</title></channel></rss>") << "Leer"
            << "" << QStringList{} << true;
        QTest::newRow("html page")
            << QByteArray("<!DOCTYPE html><html><head><title>Shop</title></head></html>") << ""
            << "" << QStringList{} << false;
        QTest::newRow("empty body") << QByteArray() << ""
                                    << "" << QStringList{} << false;
        // The declared ISO-8859-1 is honoured: the title keeps one character per byte, including a
        // pair that UTF-8 would have joined into one character.
        QTest::newRow("declared latin-1")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel>"
                          "<title>Gr\xfc\xdf"
                          "e \xc3\xa4</title></channel></rss>")
            << QStringLiteral("Grüße \u00c3\u00a4") << "" << QStringList{} << true;
        // Glued feeds: a byte order mark inside a title is dropped, a
        // replacement character that was in the bytes and a multi-byte
        // sequence cut at the very end are read as code page 1252.
        QTest::newRow("marks and cut sequences")
            << QByteArray("<rss><channel><title>A\xef\xbb\xbf"
                          "B \xef\xbf\xbd</title><item><title>T</title></item></channel></rss>\xc3")
            << QStringLiteral("AB \u00ef\u00bf\u00bd") << "" << QStringList{"T"} << true;
    }
    void feedsGiveTheirItems()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, channel);
        QFETCH(QString, logo);
        QFETCH(QStringList, titles);
        QFETCH(bool, isFeed);
        // The feed address is passed as the base address for the parse.
        const TRSSItemList feed = ParseRSS(doc, QUrl("http://feeds.example/news/feed.xml"));
        QCOMPARE(feed.isFeed, isFeed);
        QCOMPARE(feed.ChannelTitle, channel);
        QCOMPARE(feed.LogoURL, logo);
        QCOMPARE(::titles(feed), titles);
        // Count stays one above the number of held items in every row here, and at the 256-item
        // cap below too.
        QCOMPARE(feed.Count, titles.size() + 1);
    }

    void rssItemFields()
    {
        const TRSSItemList feed =
            ParseRSS(fixture("rss2.xml"), QUrl("http://news.example/feed/rss.xml"));
        QCOMPARE(feed.Items.size(), 3);
        const TRSSItem &first = feed.Items[0];
        QCOMPARE(first.Link, QStringLiteral("http://news.example/a1.html"));
        QCOMPARE(first.Description, QStringLiteral("Stau auf der A9 „heute“"));
        QCOMPARE(first.Category, QStringLiteral("Verkehr"));
        QCOMPARE(first.PhotoURL, QStringLiteral("http://news.example/photo:1.jpg?w=2"));
        QCOMPARE(CacheFileName(first.PhotoURL),
                 QStringLiteral("http...news.example.photo.1.jpg.w=2"));

        // Only content:encoded: its tags go too; a missing picture is no
        // photo even after an item that had one.
        const TRSSItem &second = feed.Items[1];
        QCOMPARE(second.Description, QStringLiteral("Hi"));
        QCOMPARE(second.Category, QStringLiteral("2024"));
        // kNoPhotoUrl is the value an item holds when it has no picture; the first item's photo is
        // not carried over.
        QCOMPARE(second.PhotoURL, kNoPhotoUrl);

        // Markup in a title is text; a script link is none; an MP3 is no
        // picture, so the description's image counts, resolved.
        const TRSSItem &third = feed.Items[2];
        QCOMPARE(third.Title, QStringLiteral("<b>x</b>"));
        QCOMPARE(third.Link, QString());
        QCOMPARE(third.Description, QStringLiteral("Bild unten 3 < 4"));
        QCOMPARE(third.Category, QStringLiteral("no category"));
        QCOMPARE(third.PhotoURL, QStringLiteral("http://news.example/feed/pics/p3.png"));
    }

    void atomEntryFields()
    {
        const TRSSItemList feed =
            ParseRSS(fixture("atom.xml"), QUrl("https://atom.example/feed.atom"));
        QCOMPARE(feed.Items[0].Link, QStringLiteral("https://atom.example/posts/1.html"));
        QCOMPARE(feed.Items[0].PhotoURL, QStringLiteral("https://atom.example/img/e1.png"));
        QCOMPARE(feed.Items[0].Description, QStringLiteral("Short summary"));
        QCOMPARE(feed.Items[0].Category, QStringLiteral("Science"));
        QCOMPARE(feed.Items[1].Description, QStringLiteral("Body two"));
        QCOMPARE(feed.Items[1].PhotoURL, QStringLiteral("https://atom.example/t2.jpg"));
    }

    // No base address is given here. Index 2 is the third item, the one with the unclosed br, yet
    // its description and link still come out, and item 5 after it keeps its text.
    void brokenItemIsReadThePlainWay()
    {
        const TRSSItemList feed = ParseRSS(fixture("broken-br.xml"));
        QCOMPARE(feed.Items[2].Description, QStringLiteral("Line two ctl café"));
        QCOMPARE(feed.Items[2].Link, QStringLiteral("http://b.example/3"));
        QCOMPARE(feed.Items[4].Description, QStringLiteral("Text 5"));
    }

    // Rows: an img with a file: address gives no photo, an enclosure without a type is taken, a
    // media:content marked as video is refused, and the url inside an item's own image element is
    // taken.
    void pictureAddressesMustBeWeb_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("photo");
        QTest::newRow("file img") << QByteArray(
                                         "<description>&lt;img src=\"file:///etc/passwd\"&gt;"
                                         "</description>")
                                  << kNoPhotoUrl;
        QTest::newRow("untyped enclosure")
            << QByteArray("<enclosure url=\"http://p.example/a\"/>") << "http://p.example/a";
        QTest::newRow("video media")
            << QByteArray("<media:content url=\"http://p.example/v.mp4\" medium=\"video\"/>")
            << kNoPhotoUrl;
        QTest::newRow("item image")
            << QByteArray("<image><url>http://p.example/i.gif</url></image>")
            << "http://p.example/i.gif";
    }
    void pictureAddressesMustBeWeb()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, photo);
        // Wraps the fragment in a one-item channel. Items.value(0) yields a default item when
        // nothing is parsed, so a miss shows as a failed comparison rather than an out-of-range
        // access.
        const TRSSItemList feed =
            ParseRSS("<rss><channel><item><title>t</title>" + item + "</item></channel></rss>");
        QCOMPARE(feed.Items.value(0).PhotoURL, photo);
    }

    void heldItemsAndFieldsAreBounded()
    {
        // Of 300 items the first 256 are held, so the last held title is T256, while Count goes to
        // 257.
        const TRSSItemList feed = ParseRSS(manyItems(300));
        QCOMPARE(feed.Items.size(), 256);
        QCOMPARE(feed.Count, 257);
        QCOMPARE(feed.Items.last().Title, QStringLiteral("T256"));

        const QByteArray longTitle(5000, 'a');
        const TRSSItemList big =
            ParseRSS("<rss><channel><item><title>" + longTitle + "</title><description>" +
                     QByteArray(30000, 'b') + "</description></item></channel></rss>");
        // Fields are cut: 5000 title characters down to 1000 and 30000 description characters down
        // to 20000.
        QCOMPARE(big.Items[0].Title.size(), 1000);
        QCOMPARE(big.Items[0].Description.size(), 20000);
    }

    // Each row gives one input and what cleanField and cleanDescription make of it. Both decode
    // entities and drop the stock phrases and the p marks. Only the description strips other tags,
    // repairs UTF-8 read as single characters and folds ASCII white space. Worked case:
    // "a<br>b<span>c</span>" keeps its tags as a field, but as a description the br becomes a
    // blank and the span tags vanish, giving "a bc".
    void textCleaning_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("description");
        QTest::newRow("entities once more") << "&auml;rger +++ Test"
                                            << "ärger . Test"
                                            << "ärger . Test";
        QTest::newRow("typographic") << "&#8222;a&#8220; &mdash; b&rsquo;s &acute;"
                                     << "„a“ — b’s ´"
                                     << "„a“ — b’s ´";
        QTest::newRow("stock phrases") << "Neu [mehr] mehr..."
                                       << "Neu"
                                       << "Neu";
        QTest::newRow("paragraph marks") << "<p>Hi</p>"
                                         << "Hi"
                                         << "Hi";
        QTest::newRow("tags and blanks") << "a<br>b<span>c</span>"
                                         << "a<br>b<span>c</span>"
                                         << "a bc";
        QTest::newRow("lone less-than") << "3 < 4 <= 5"
                                        << "3 < 4 <= 5"
                                        << "3 < 4 <= 5";
        QTest::newRow("unknown entity") << "&foo; &"
                                        << "&foo; &"
                                        << "&foo; &";
        QTest::newRow("double encoded utf-8")
            << QStringLiteral("\u00c3\u00a4rger") << QStringLiteral("\u00c3\u00a4rger") << "ärger";
        // ASCII white space in any run becomes one blank; other spaces are text.
        QTest::newRow("white space runs") << QStringLiteral("a\t\v\f b\r\nc\u2003d\u0085e  f")
                                          << QStringLiteral("a\t\v\f b\r\nc\u2003d\u0085e  f")
                                          << QStringLiteral("a b c\u2003d\u0085e f");
    }
    void textCleaning()
    {
        QFETCH(QString, in);
        QFETCH(QString, field);
        QFETCH(QString, description);
        QCOMPARE(cleanField(in), field);
        QCOMPARE(cleanDescription(in), description);
    }

    // A line is name=value, and the value splits into an optional label and an address. The rows
    // show the split at the first '=' followed by http. In the third row the later "b=http" stays
    // in the address. A value with no "=http", as in the ftp row, is all address with an empty
    // label.
    void feedListValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("url");
        QTest::newRow("label") << "News=Top stories=http://n.example/rss"
                               << "News"
                               << "Top stories"
                               << "http://n.example/rss";
        QTest::newRow("none") << "News=http://n.example/rss"
                              << "News"
                              << ""
                              << "http://n.example/rss";
        QTest::newRow("= in url") << "Q=Label=https://q.example/?a=1&b=http"
                                  << "Q"
                                  << "Label"
                                  << "https://q.example/?a=1&b=http";
        QTest::newRow("no =http") << "Odd=ftp://o.example/x"
                                  << "Odd"
                                  << ""
                                  << "ftp://o.example/x";
    }
    void feedListValues()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, url);
        // Each row's line is followed by a line without '=' and a trailing CRLF; neither yields an
        // entry, so exactly one comes back.
        const QList<FeedEntry> entries =
            parseFeedList(line + QStringLiteral("\r\nno separator\r\n"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, name);
        const FeedAddress address = splitFeedValue(entries[0].value);
        QCOMPARE(address.label, label);
        QCOMPARE(address.url, url);
    }

    void cacheNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("nine characters") << "http://h/a\\b*c?d\"e<f>g|h"
                                         << "http...h.a.b.c.d.e.f.g.h";
        const QString longUrl = QStringLiteral("http://h/") + QString(291, u'x');
        QTest::newRow("300 bytes")
            << longUrl
            << QStringLiteral("http...h.") + QString(191, u'x') + u'.' +
                   QString::fromLatin1(
                       QCryptographicHash::hash(longUrl.toUtf8(), QCryptographicHash::Sha1)
                           .toHex());
    }
    void cacheNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(CacheFileName(url), name);
        // Every name must fit within 255 bytes of UTF-8, whatever the address length.
        QVERIFY(CacheFileName(url).toUtf8().size() <= 255);
    }
};

QTEST_GUILESS_MAIN(TestRssFeed)
#include "tst_rssfeed.moc"
