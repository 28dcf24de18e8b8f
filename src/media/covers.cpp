#include "media/covers.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace velmo {

namespace {

constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
constexpr int kAllocationLimitMB = 64;

QString pictureIn(const QString &folder, const QStringList &names)
{
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &wanted : names) {
        for (const QString &entry : entries) {
            if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
                return QDir(folder).filePath(entry);
        }
    }
    return QString();
}

const QStringList kFolderPictures = {QStringLiteral("folder.jpg"), QStringLiteral("front.jpg"),
                                     QStringLiteral("cover.jpg")};

// Only the list's own "." and ".." rows: a hidden folder ("/home/me/.music")
// is a folder like any other.
bool isDotEntry(const QString &path)
{
    const QString last = path.section(QLatin1Char('/'), -1);
    return last == QLatin1String(".") || last == QLatin1String("..");
}

QImage readBounded(QImageReader &reader, const QSize &box)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize size = reader.size();
    if (size.isValid() && !box.isEmpty())
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

QStringList readStars(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return {};
    return QDir(QDir(programFolder).filePath(QStringLiteral("stars")))
        .entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden,
                   QDir::Name | QDir::IgnoreCase);
}

CoverFinder::CoverFinder(QString programFolder, QStringList stars)
    : m_programFolder(std::move(programFolder)), m_stars(std::move(stars))
{
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
}

QString CoverFinder::starFor(const QString &path) const
{
    const QString upper = path.toUpper();
    for (const QString &star : m_stars) {
        const QString name = star.left(star.size() - 4).toUpper();
        if (!name.isEmpty() && upper.contains(name))
            return m_programFolder + QStringLiteral("stars/") + star;
    }
    return QString();
}

CoverSource CoverFinder::FindCover(const QString &path, const QString &fallback) const
{
    const QFileInfo info(path);
    CoverSource found;
    if (info.isDir()) {
        if (isDotEntry(path))
            return {m_programFolder + QStringLiteral("dirup.jpg"), {}};
        found.picture = pictureIn(path, kFolderPictures);
    } else if (info.isFile()) {
        found.picture =
            pictureIn(info.absolutePath(), {info.completeBaseName() + QStringLiteral(".jpg")});
        if (found.picture.isEmpty())
            found.picture = pictureIn(info.absolutePath(), kFolderPictures);
        if (found.picture.isEmpty() && m_tags.hasEmbeddedPicture(path))
            found.embeddedIn = path;
    } else {
        return {};
    }
    if (found.isEmpty())
        found.picture = starFor(path);
    if (found.isEmpty())
        found.picture = fallback;
    return found;
}

QImage loadCoverPicture(const QString &path, const QSize &box)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureBytes)
        return QImage();
    QImageReader reader(path);
    return readBounded(reader, box);
}

QImage loadCover(const CoverSource &source, const QSize &box)
{
    if (!source.picture.isEmpty())
        return loadCoverPicture(source.picture, box);
    if (source.embeddedIn.isEmpty())
        return QImage();
    QByteArray bytes = TagReader().embeddedPicture(source.embeddedIn);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readBounded(reader, box);
}

} // namespace velmo
