// Writes made-up demo news into <program folder>/news/: an RSS 2.0 feed in
// German with a logo and photos, an Atom feed in English, a broken feed, a
// feed of 300 items and the article pages the items link to. Every text and
// picture is our own.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// Every link in the RSS, broken and 300-item feeds is absolute under this local address and port,
// while the Atom feed below uses relative links instead.
const char *const kBase = "http://127.0.0.1:47810/news/";

// Writes the whole array or reports failure: a failed open or a short write prints the path and
// returns false, which main folds into its ok flag so the exit code reflects every file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        fprintf(stderr, "newsgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Draws a 120 x 60 logo: an orange rounded rectangle inset by two pixels on a transparent ground,
// with two white letters centred in it; the RSS channel's image element points at the saved PNG.
QImage logo()
{
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 128, 0));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 116, 56, 10, 10);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    p.setFont(font);
    p.drawText(QRect(0, 0, 120, 60), Qt::AlignCenter, QStringLiteral("VN"));
    return image;
}

// A landscape of hills under a sky; seed varies the colours.
QImage photo(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    // Hues step 23 degrees per seed and wrap at 360, so seed 2 gives a sky from hue 246 to 266;
    // the sun moves right by 6 percent of the width per seed, cycling after five seeds.
    sky.setColorAt(0, QColor::fromHsv((200 + seed * 23) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((220 + seed * 23) % 360, 60, 255));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(QPointF(width * (0.2 + 0.06 * (seed % 5)), height * 0.25), width * 0.06,
                  width * 0.06);
    // Three hill layers, each painted over the previous one, starting lower (55, 67 and 79 percent
    // of the height) and darker by 40 in value per layer.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        hill.moveTo(0, height);
        const double base = height * (0.55 + 0.12 * layer);
        for (int x = 0; x <= 8; ++x)
            hill.lineTo(width * x / 8.0, base - height * 0.08 * ((x * (seed + 3) + layer * 5) % 4));
        hill.lineTo(width, height);
        hill.closeSubpath();
        p.setBrush(QColor::fromHsv((90 + seed * 11 + layer * 15) % 360, 140, 170 - layer * 40));
        p.drawPath(hill);
    }
    return image;
}

// Used only for the article pages; the feeds below receive titles and texts unescaped.
QString escape(const QString &text)
{
    return text.toHtmlEscaped();
}

// One demo RSS item; its position in the list plus one is the number of its article page.
struct Item
{
    QString title;
    QString text;
    QString category;
    QString photo; // file below news/, or empty
    // When true the text goes into content:encoded as CDATA and no description element is written.
    bool contentOnly = false;
};

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication must exist before QPainter draws text in logo().
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: velmo_newsgen <program folder>\n");
        return 2;
    }
    // The single argument names the program folder; everything is written under its news/
    // subfolder, and mkpath also creates any missing parents.
    const QString news = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/news/");
    QDir().mkpath(news + QStringLiteral("articles"));
    QDir().mkpath(news + QStringLiteral("img"));
    bool ok = true;
    // Each save result is ANDed into ok, so one failed image makes the exit status 1 while the
    // remaining files are still written.
    ok &= logo().save(news + QStringLiteral("img/logo.png"));
    for (int i = 1; i <= 6; ++i)
        ok &= photo(640, 400, i).save(news + QStringLiteral("img/photo%1.jpg").arg(i), "JPEG", 80);
    // One 6000 x 4000 photo, far larger than the 640 x 400 ones, is the enclosure of the fifth
    // item; the 160 x 100 thumb is used by every Atom entry.
    ok &= photo(6000, 4000, 7).save(news + QStringLiteral("img/big.jpg"), "JPEG", 60);
    ok &= photo(160, 100, 8).save(news + QStringLiteral("img/thumb.jpg"), "JPEG", 80);

    // Titles and texts go into the RSS as they stand, so a numeric reference such as &#8222;
    // reaches a reader as XML, and the third title decodes once to the literal text &auml;rger;
    // items with an empty photo get no enclosure.
    const QList<Item> items = {
        {QStringLiteral("Stau auf der Ringstraße +++ Umleitung ab Montag"),
         QStringLiteral("Wegen Bauarbeiten an der Brücke wird der Verkehr ab Montag über die "
                        "Nordstraße geleitet. Pendler sollten mehr Zeit einplanen."),
         QStringLiteral("Verkehr"), QStringLiteral("img/photo1.jpg")},
        {QStringLiteral("Sonnig und mild zum Wochenende"),
         QStringLiteral("Nach dem Regen der letzten Tage klart es auf: bis zu 18 Grad am "
                        "Samstag, am Sonntag zieht leichter Wind auf."),
         QStringLiteral("Wetter"), QStringLiteral("img/photo2.jpg")},
        {QStringLiteral("&amp;auml;rger um neue Parkgebühren"),
         QStringLiteral("Der Stadtrat berät über höhere Gebühren in der Innenstadt; Händler "
                        "fürchten weniger Kundschaft."),
         QStringLiteral("2024"), QString()},
        {QStringLiteral("Neue Ladesäulen am Bahnhof"),
         QStringLiteral("<p>Zwölf Ladepunkte gehen <b>diese Woche</b> in Betrieb.</p>"),
         QStringLiteral("Verkehr"), QStringLiteral("img/photo3.jpg"), true},
        {QStringLiteral("Großes Panorama vom Aussichtsturm"),
         QStringLiteral("Ein Leser schickte uns dieses Bild vom Turm über dem Tal."),
         QStringLiteral("Wetter"), QStringLiteral("img/big.jpg")},
        {QStringLiteral("Radweg am Fluss wird breiter"),
         QStringLiteral("Auf drei Kilometern bekommt der Weg eine eigene Spur für Radfahrer."),
         QStringLiteral("Verkehr"), QStringLiteral("img/photo4.jpg")},
        {QStringLiteral("Frost in der Nacht möglich"),
         QStringLiteral(
             "In höheren Lagen kann es glatt werden &#8222;vor allem auf Brücken&#8220;."),
         QStringLiteral("Wetter"), QStringLiteral("img/photo5.jpg")},
        {QStringLiteral("Werkstatttest: Winterreifen prüfen"),
         QStringLiteral("Sechs von zehn Autos hatten zu wenig Profil [mehr]"),
         QStringLiteral("Verkehr"), QStringLiteral("img/photo6.jpg")},
        {QStringLiteral("Stadtfest zieht Tausende an"),
         QStringLiteral("Musik, Essen und Fahrgeschäfte: das Fest war gut besucht."),
         QStringLiteral("2024"), QStringLiteral("img/photo2.jpg")},
        {QStringLiteral("Tunnel nachts gesperrt"),
         QStringLiteral("Von Dienstag bis Freitag jeweils von 22 bis 5 Uhr."),
         QStringLiteral("Verkehr"), QStringLiteral("img/photo1.jpg")},
        {QStringLiteral("Nebel am Morgen"),
         QStringLiteral("Sichtweiten unter 100 Metern sind möglich; bitte langsam fahren."),
         QStringLiteral("Wetter"), QStringLiteral("img/photo5.jpg")},
        {QStringLiteral("Velmo liest vor"),
         QStringLiteral("Mit „Read RSS“ liest das System jede Meldung vor und geht danach "
                        "weiter."),
         QStringLiteral("Verkehr"), QStringLiteral("img/photo3.jpg")},
    };

    // out writes into the QString rss; the stream buffers, so it must be flushed before rss is
    // converted and saved.
    QString rss;
    QTextStream out(&rss);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
        << "<channel>\n<title>Velmo Nachrichten</title>\n<link>" << kBase << "</link>\n"
        << "<description>Erfundene Meldungen zum Ausprobieren</description>\n"
        << "<language>de</language>\n"
        << "<image><url>" << kBase << "img/logo.png</url><title>Velmo Nachrichten</title><link>"
        << kBase << "</link></image>\n";
    for (int i = 0; i < items.size(); ++i) {
        const Item &item = items[i];
        // Each item links to articles/N.html with N = i + 1, the same number used for the page
        // written a few lines below.
        out << "<item>\n<title>" << item.title << "</title>\n<link>" << kBase << "articles/"
            << (i + 1) << ".html</link>\n";
        if (item.contentOnly)
            out << "<content:encoded><![CDATA[" << item.text << "]]></content:encoded>\n";
        else
            out << "<description>" << item.text << "</description>\n";
        out << "<category>" << item.category << "</category>\n";
        // The enclosure declares type image/jpeg and a length of 0, whatever the file's real size.
        if (!item.photo.isEmpty())
            out << "<enclosure url=\"" << kBase << item.photo
                << "\" type=\"image/jpeg\" length=\"0\"/>\n";
        out << "</item>\n";
        // A minimal HTML page with the title in both title and h1; before escaping, the title's
        // &amp;auml; is replaced by ä so the third page reads ärger, and the text is escaped
        // whole, tags included.
        const QString page =
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                           "</head><body><h1>%1</h1><p>%2</p></body></html>\n")
                .arg(escape(QString(item.title)
                                .replace(QStringLiteral("&amp;auml;"), QStringLiteral("ä"))),
                     escape(item.text));
        // Article pages are written only here, so exactly twelve exist, numbered 1 to 12.
        ok &= writeBytes(news + QStringLiteral("articles/%1.html").arg(i + 1), page.toUtf8());
    }
    out << "</channel>\n</rss>\n";
    out.flush();
    ok &= writeBytes(news + QStringLiteral("velmo-news.xml"), rss.toUtf8());

    // The Atom feed uses relative hrefs for the logo, the article links and the thumbnail, which a
    // reader must resolve against the feed's own location.
    QString atom;
    QTextStream a(&atom);
    a << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      << "<feed xmlns=\"http://www.w3.org/2005/Atom\" "
         "xmlns:media=\"http://search.yahoo.com/mrss/\">\n"
      << "<title>Velmo Atom Demo</title>\n<id>urn:velmo:atom-demo</id>\n"
      << "<updated>2024-05-01T08:00:00Z</updated>\n<logo>img/logo.png</logo>\n";
    const char *const entries[][3] = {
        {"Roads clear after the storm", "Crews worked through the night to reopen the valley road.",
         "Traffic"},
        {"A quiet week ahead", "High pressure brings calm, dry days and cool nights.", "Weather"},
        {"New bus line to the airport", "Buses every twenty minutes from the main station.",
         "Traffic"},
        {"Frost warning for the hills", "Expect ice on bridges above 600 metres.", "Weather"},
        {"Museum opens late on Fridays", "The city museum stays open until ten in the evening.",
         "Culture"},
    };
    // The bound 5 matches the five rows of entries; the day in updated is built as a 0 followed by
    // i + 1, which stays two digits only up to nine entries.
    for (int i = 0; i < 5; ++i) {
        a << "<entry>\n<title>" << entries[i][0] << "</title>\n<id>urn:velmo:atom-" << i
          << "</id>\n<updated>2024-05-0" << (i + 1) << "T08:00:00Z</updated>\n"
          << "<link rel=\"alternate\" href=\"articles/" << (i + 1) << ".html\"/>\n"
          << "<summary>" << entries[i][1] << "</summary>\n"
          << "<category term=\"" << entries[i][2] << "\"/>\n"
          << "<media:thumbnail url=\"img/thumb.jpg\"/>\n</entry>\n";
    }
    a << "</feed>\n";
    a.flush();
    ok &= writeBytes(news + QStringLiteral("velmo-atom.xml"), atom.toUtf8());

    // Junk before the declaration, an HTML entity, a bare "&", an unclosed
    // <br> in the third item and the end cut off in the middle of an item.
    QByteArray broken = "  garbage before the feed\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<rss version=\"2.0\"><channel><title>Kaputter&nbsp;Feed</title>\n";
    for (int i = 1; i <= 5; ++i) {
        broken += "<item><title>Meldung " + QByteArray::number(i) + (i == 2 ? " Tom & Jerry" : "") +
                  "</title><link>" + kBase + "articles/" + QByteArray::number(i) +
                  ".html</link><description>";
        broken += i == 3 ? "Erste Zeile<br>zweite Zeile" : "Text der Meldung";
        broken += "</description></item>\n";
    }
    broken += "<item><title>Abgeschnitten</title><link>" + QByteArray(kBase) + "articles/6.ht";
    ok &= writeBytes(news + QStringLiteral("velmo-broken.xml"), broken);

    QByteArray many = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>300 Meldungen"
                      "</title>\n";
    // All 300 items link to articles/1.html, since only twelve article pages exist; only the
    // number in the title and description differs.
    for (int i = 1; i <= 300; ++i)
        many += "<item><title>Meldung " + QByteArray::number(i) + "</title><link>" + kBase +
                "articles/1.html</link><description>Kurzmeldung Nummer " + QByteArray::number(i) +
                ".</description></item>\n";
    many += "</channel></rss>\n";
    ok &= writeBytes(news + QStringLiteral("velmo-300.xml"), many);
    // Exit status is 0 only when every image and file was written, 1 otherwise, and 2 for a wrong
    // argument count.
    return ok ? 0 : 1;
}
