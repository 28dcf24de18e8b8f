/*
 * Tests the tile-file reader against files built with MbTilesFixture. Tiles are asked for by
 * viewer coordinates, so each file row is flipped from its southern count. Images that are not
 * square, are wider than 512 pixels or are not PNG or JPEG come back null, and the map's center is
 * read from the metadata. A data-driven test checks that a missing file, a non-database file and a
 * vector-tile file are each reported unusable with exactly one log line. Log lines are collected
 * through logger(), and init() clears them before each test.
 */
#include "support/mbtilesfixture.h"
#include "tiles/mbtilessource.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
// Used to show that reading leaves the file's bytes unchanged; a file that cannot be opened hashes
// as empty content.
QByteArray checksum(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class TestMbTilesSource : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QStringList log;
    MbTilesSource::Log logger()
    {
        // The returned logger captures this, so it must not outlive the test object.
        return [this](const QString &line) { log << line; };
    }

private slots:
    void init() { log.clear(); }

    // Level 1 as the file stores it: row 1 is the north, row 0 the south.
    // Beside them, tiles a view must not draw.
    void readsTilesWithRowsFromTheSouth()
    {
        MbTilesFixture fixture;
        // The center value lists longitude first, then latitude, then a level, matching the
        // assertions below.
        fixture.metadata = {{"format", "png"}, {"center", "11.5589,48.1402,15"}};
        fixture.rows = {
            {1, 0, 1, MbTilesFixture::encoded(Qt::red, 256)},
            {1, 0, 0, MbTilesFixture::encoded(Qt::blue, 256)},
            {1, 1, 1, MbTilesFixture::encoded(Qt::green, 256, 128)},
            {1, 1, 0, MbTilesFixture::encoded(Qt::green, 1024)},
            {2, 0, 0, QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)},
            {2, 1, 0, MbTilesFixture::encoded(Qt::yellow, 512, 512, "JPG")},
            {2, 2, 0, MbTilesFixture::encoded(Qt::green, 256, 256, "BMP")},
        };
        const QString path = dir.filePath(QStringLiteral("two.mbtiles"));
        QVERIFY(fixture.write(path));
        const QByteArray before = checksum(path);
        {
            // The source lives in its own block so it is closed before the file is hashed again.
            MbTilesSource source(path, logger());
            QVERIFY(source.usable());
            QCOMPARE(source.tile({1, 0, 0}).pixelColor(10, 10), QColor(Qt::red));
            QCOMPARE(source.tile({1, 0, 1}).pixelColor(10, 10), QColor(Qt::blue));
            QVERIFY2(source.tile({1, 1, 0}).isNull(), "not square");
            QVERIFY2(source.tile({1, 1, 1}).isNull(), "over 512 pixels");
            QVERIFY2(source.tile({2, 0, 3}).isNull(), "webp");
            QVERIFY2(source.tile({2, 2, 3}).isNull(), "bmp");
            QCOMPARE(source.tile({2, 1, 3}).width(), 512);
            QVERIFY2(source.tile({5, 0, 0}).isNull(), "not in the file");
            // Level 1 is only 2 tiles wide, so column 2 lies outside the grid.
            QVERIFY2(source.tile({1, 2, 0}).isNull(), "off the world");
            QVERIFY(source.center().has_value());
            QCOMPARE(source.center()->latitude, 48.1402);
            QCOMPARE(source.center()->longitude, 11.5589);
        }
        QCOMPARE(checksum(path), before);
        QVERIFY(log.isEmpty());
    }

    void refusesWhatItCannotDraw_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("line");
        // Each expected line is a prefix with %1 standing for the file path; the unreadable case
        // stops before its reason.
        QTest::newRow("missing") << QByteArray() << QString() << "Map file not found: %1";
        QTest::newRow("not a database")
            << QByteArray("plain text, no database\n") << QString() << "Map file unreadable: %1 (";
        QTest::newRow("vector tiles")
            << QByteArray("db") << "pbf"
            << "Map file %1 holds pbf tiles - only png or jpg tiles can be drawn";
    }
    void refusesWhatItCannotDraw()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, format);
        QFETCH(QString, line);
        const QString path =
            dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".mbtiles");
        // The marker "db" asks for a real database whose metadata holds only the given format,
        // rather than a file made of those bytes.
        if (content == "db") {
            MbTilesFixture fixture;
            fixture.metadata = {{"format", format}};
            QVERIFY(fixture.write(path));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        {
            MbTilesSource source(path, logger());
            QVERIFY(!source.usable());
            QVERIFY(source.tile({0, 0, 0}).isNull());
        }
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(line.arg(path)), qPrintable(log.first()));
        if (content.isEmpty())
            QVERIFY2(!QFile::exists(path), "opening never creates the file");
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestMbTilesSource test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mbtilessource.moc"
