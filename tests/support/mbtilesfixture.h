/*
 * Writes an MBTiles-style SQLite file for tests from the given metadata pairs and tile rows. It
 * creates the metadata and tiles tables and inserts each entry in list order. encoded() produces
 * the image bytes for a row's data, so a test can place tiles of a chosen colour, size and image
 * format.
 */
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace velmo {

// A tile file built by the test: metadata and tiles as given, rows as the
// file stores them (from the south).
struct MbTilesFixture
{
    struct Row
    {
        int z;
        int column;
        // Counted from the south, as the file stores it, not as the north-first row a viewer uses.
        int tmsRow;
        QByteArray data;
    };
    QList<std::pair<QString, QString>> metadata;
    QList<Row> rows;

    bool write(const QString &path) const
    {
        bool ok = true;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            ok = db.open();
            QSqlQuery q(db);
            ok = ok && q.exec(QStringLiteral("CREATE TABLE metadata (name TEXT, value TEXT)"));
            ok = ok && q.exec(QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column "
                                             "INTEGER, tile_row INTEGER, tile_data BLOB)"));
            for (const auto &[name, value] : metadata) {
                q.prepare(QStringLiteral("INSERT INTO metadata VALUES (?, ?)"));
                q.addBindValue(name);
                q.addBindValue(value);
                // Once any step fails, the short-circuit skips every later exec and write()
                // returns false.
                ok = ok && q.exec();
            }
            for (const Row &r : rows) {
                q.prepare(QStringLiteral("INSERT INTO tiles VALUES (?, ?, ?, ?)"));
                q.addBindValue(r.z);
                q.addBindValue(r.column);
                q.addBindValue(r.tmsRow);
                q.addBindValue(r.data);
                ok = ok && q.exec();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return ok;
    }

    static QByteArray encoded(const QColor &colour, int width, int height = -1,
                              const char *format = "PNG")
    {
        // A negative height gives a square image of the given width.
        QImage image(width, height < 0 ? width : height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
};

} // namespace velmo
