/*
 * Checks how CoverFinder picks a cover for a folder or a title, how readStars lists the program's
 * star pictures, and how loadCover reads a picture file or a picture stored inside a title. Each
 * test builds a fresh Library in a temporary directory, makes a finder from the program folder and
 * its star list, and calls FindCover with a path below the library and a fallback path. The result
 * is a CoverSource whose picture names a file or whose embeddedIn names a title holding the
 * picture; loadCover takes that source and a bounding size.
 */
#include "media/covers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using namespace velmo;

namespace {

// Creates an empty file, making parent folders first; here it puts a non-picture among the stars.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Writes a solid JPEG, 12 × 8 by default; JPEG is lossy, so colour checks on these pictures use
// thresholds.
void picture(const QString &path, const QColor &colour, const QSize &size = QSize(12, 8))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPG"));
}

// A title of silent MPEG frames, with its own front cover when `inside`
// is valid.
void title(const QString &path, const QColor &inside = QColor())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Three copies of one 417-byte frame with a fixed header make a file that TagLib opens as
    // MPEG.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(frame + frame + frame);
    f.close();
    // Without a valid colour the title gets no tag and no picture.
    if (!inside.isValid())
        return;
    // The embedded picture is 30 × 20, so scaling it later shows whether its aspect ratio is kept.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(inside);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    // Reopens the written file with TagLib without reading audio properties.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    auto *apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    apic->setMimeType("image/jpeg");
    apic->setPicture(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
    // The tag takes ownership of the frame, so it is not deleted here; ID3v2Tag(true) creates the
    // tag when the file has none.
    file.ID3v2Tag(true)->addFrame(apic);
    // Saves only the ID3v2 tag.
    QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
}

// A program folder and a library, both below a hidden folder as the default
// program folder under ~/.local is:
//   prog/  dirup.jpg  stars/Alpha Artist.jpg  stars/Artist.jpg  stars/Zed Zone.jpg
//   lib/Both/        folder.jpg cover.jpg
//   lib/FrontCover/  front.jpg cover.jpg
//   lib/Upper/       FOLDER.JPG  song.mp3
//   lib/Own/         folder.jpg  song.mp3 song.jpg  other.mp3
//   lib/Alpha Artist Live/  a.mp3 (inside: blue)  b.mp3
//   lib/Inside/      a.mp3 (inside: blue)
//   lib/Nothing/     x.mp3  Sub/
struct Library
{
    QTemporaryDir dir;
    QString prog;
    QString lib;
    Library()
    {
        // Both roots end in a slash so the fixture and the test rows can append relative paths
        // directly, and both lie below hidden folders.
        prog = dir.filePath(QStringLiteral(".local/share/velmo/"));
        lib = dir.filePath(QStringLiteral(".music/lib/"));
        picture(prog + "dirup.jpg", Qt::gray);
        for (const char *star : {"Alpha Artist.jpg", "Artist.jpg", "Zed Zone.jpg"})
            picture(prog + "stars/" + QLatin1String(star), Qt::yellow);
        // A non-JPEG file in stars, which readStars must leave out.
        touch(prog + "stars/readme.txt");
        picture(lib + "Both/folder.jpg", Qt::red);
        picture(lib + "Both/cover.jpg", Qt::green);
        picture(lib + "FrontCover/front.jpg", Qt::red);
        picture(lib + "FrontCover/cover.jpg", Qt::green);
        picture(lib + "Upper/FOLDER.JPG", Qt::red);
        title(lib + "Upper/song.mp3");
        picture(lib + "Own/folder.jpg", Qt::red);
        picture(lib + "Own/song.jpg", Qt::green);
        title(lib + "Own/song.mp3");
        title(lib + "Own/other.mp3", Qt::blue);
        title(lib + "Alpha Artist Live/a.mp3", Qt::blue);
        title(lib + "Alpha Artist Live/b.mp3");
        title(lib + "Inside/a.mp3", Qt::blue);
        title(lib + "Nothing/x.mp3");
        // An empty subfolder for the empty-folder row.
        QDir().mkpath(lib + "Nothing/Sub");
    }
    // Builds a new finder on each call, from the program folder and its star names.
    CoverFinder finder() const { return CoverFinder(prog, readStars(prog)); }
};

} // namespace

class TstCovers : public QObject
{
    Q_OBJECT

private slots:
    void starsAreTheJpegsInNameOrder()
    {
        Library l;
        // Only the .jpg names, sorted by name; readme.txt is left out.
        QCOMPARE(readStars(l.prog),
                 (QStringList{"Alpha Artist.jpg", "Artist.jpg", "Zed Zone.jpg"}));
        // A missing folder gives an empty list.
        QCOMPARE(readStars(l.dir.filePath(QStringLiteral("nowhere"))), QStringList());
    }

    void findCover_data()
    {
        QTest::addColumn<QString>("path");     // below the library
        QTest::addColumn<QString>("picture");  // expected, "prog:" or "lib:" relative
        QTest::addColumn<QString>("embedded"); // expected, below the library
        QTest::newRow("folder.jpg before cover.jpg") << "Both"
                                                     << "lib:Both/folder.jpg"
                                                     << "";
        QTest::newRow("front.jpg before cover.jpg") << "FrontCover"
                                                    << "lib:FrontCover/front.jpg"
                                                    << "";
        // FOLDER.JPG matches folder.jpg in spite of its case.
        QTest::newRow("names in any case") << "Upper"
                                           << "lib:Upper/FOLDER.JPG"
                                           << "";
        QTest::newRow("a title takes its folder's picture") << "Upper/song.mp3"
                                                            << "lib:Upper/FOLDER.JPG"
                                                            << "";
        // song.jpg shares the title's base name and beats the folder's folder.jpg.
        QTest::newRow("its own picture before the folder's") << "Own/song.mp3"
                                                             << "lib:Own/song.jpg"
                                                             << "";
        // other.mp3 holds a picture inside, yet folder.jpg still wins over it.
        QTest::newRow("the folder's picture before the one inside") << "Own/other.mp3"
                                                                    << "lib:Own/folder.jpg"
                                                                    << "";
        // a.mp3 carries its own picture, so picture is empty and embeddedIn names the title, even
        // though a star matches the folder.
        QTest::newRow("the picture inside before the stars") << "Alpha Artist Live/a.mp3"
                                                             << ""
                                                             << "Alpha Artist Live/a.mp3";
        QTest::newRow("the picture inside") << "Inside/a.mp3"
                                            << ""
                                            << "Inside/a.mp3";
        // b.mp3 has no picture inside; its folder name contains both "Alpha Artist" and "Artist",
        // and the star earlier in name order wins.
        QTest::newRow("stars: first match in name order") << "Alpha Artist Live/b.mp3"
                                                          << "prog:stars/Alpha Artist.jpg"
                                                          << "";
        QTest::newRow("stars for a folder, any case") << "Alpha Artist Live"
                                                      << "prog:stars/Alpha Artist.jpg"
                                                      << "";
        // Paths ending in .. or . get dirup.jpg from the program folder.
        QTest::newRow("dirup for ..") << "Own/.."
                                      << "prog:dirup.jpg"
                                      << "";
        QTest::newRow("dirup for .") << "Both/."
                                     << "prog:dirup.jpg"
                                     << "";
        // An empty path looks up the library root itself, which has no picture, so the fallback
        // comes back.
        QTest::newRow("a hidden folder is a folder") << ""
                                                     << "prog:template.bmp"
                                                     << "";
        QTest::newRow("nothing: the default") << "Nothing/x.mp3"
                                              << "prog:template.bmp"
                                              << "";
        QTest::newRow("empty folder: the default") << "Nothing/Sub"
                                                   << "prog:template.bmp"
                                                   << "";
        // A path that does not exist gets neither a picture nor a title, not even the fallback.
        QTest::newRow("neither file nor folder") << "Gone/x.mp3"
                                                 << ""
                                                 << "";
    }
    void findCover()
    {
        QFETCH(QString, path);
        QFETCH(QString, picture);
        QFETCH(QString, embedded);
        Library l;
        // Turns the prog: and lib: shorthand into full paths; any other text, empty included, is
        // kept as it is.
        auto resolve = [&](const QString &s) {
            if (s.startsWith(QLatin1String("prog:")))
                return l.prog + s.mid(5);
            if (s.startsWith(QLatin1String("lib:")))
                return l.lib + s.mid(4);
            return s;
        };
        const CoverSource found =
            l.finder().FindCover(l.lib + path, l.prog + QStringLiteral("template.bmp"));
        QCOMPARE(found.picture, resolve(picture));
        QCOMPARE(found.embeddedIn, embedded.isEmpty() ? QString() : l.lib + embedded);
    }

    // One finder serves a folder many times; a picture put in or taken out
    // between two lookups counts at the second.
    void picturesAddedAndRemovedCount()
    {
        Library l;
        const CoverFinder finder = l.finder();
        const QString fallback = QStringLiteral("def");
        // The same finder is reused: an added Cover.JPG, in upper case, is seen on the next call
        // and its removal on the call after, so results are not cached between lookups.
        QCOMPARE(finder.FindCover(l.lib + "Nothing/x.mp3", fallback).picture, fallback);
        picture(l.lib + "Nothing/Cover.JPG", Qt::red);
        QCOMPARE(finder.FindCover(l.lib + "Nothing/x.mp3", fallback).picture,
                 l.lib + "Nothing/Cover.JPG");
        QVERIFY(QFile::remove(l.lib + "Nothing/Cover.JPG"));
        QCOMPARE(finder.FindCover(l.lib + "Nothing/x.mp3", fallback).picture, fallback);
    }

    // Pictures beside the music win over the stars whatever the stars hold.
    void starsWithoutAProgramFolder()
    {
        Library l;
        // A default finder has no program folder and no stars; b.mp3 holds no picture and has none
        // beside it, so only the fallback is left.
        const CoverSource found =
            CoverFinder().FindCover(l.lib + "Alpha Artist Live/b.mp3", QStringLiteral("def"));
        QCOMPARE(found.picture, QStringLiteral("def"));
    }

    // One loader for both kinds, bounded by the box it is shown in.
    void loadCoverFromEitherSource()
    {
        Library l;
        const QImage inside =
            loadCover(l.finder().FindCover(l.lib + "Inside/a.mp3", {}), QSize(60, 60));
        QCOMPARE(inside.size(), QSize(60, 40));
        QVERIFY(qAbs(qBlue(inside.pixel(30, 20)) - 255) < 20);
        QVERIFY(qRed(inside.pixel(30, 20)) < 20);

        // The 12 × 8 folder.jpg fits a 6 × 6 box as 6 × 4, and its red survives JPEG within the
        // threshold.
        const QImage file = loadCover(l.finder().FindCover(l.lib + "Both", {}), QSize(6, 6));
        QCOMPARE(file.size(), QSize(6, 4));
        QVERIFY(qRed(file.pixel(3, 2)) > 230);

        // An empty source gives a null image.
        QVERIFY(loadCover(CoverSource{}, QSize(10, 10)).isNull());
        // A source naming only a title that holds no picture also gives a null image.
        QVERIFY(loadCover(CoverSource{{}, l.lib + "Nothing/x.mp3"}, QSize(10, 10)).isNull());
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TstCovers)
#include "tst_covers.moc"
