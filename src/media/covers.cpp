/*
 * Finds the picture that stands for a library entry and loads it within bounds. FindCover tries,
 * in turn, the pictures beside the entry (through pictureIn), a picture embedded in a music file,
 * a match in the `stars` list, and finally the fallback. pictureIn keeps one listing per folder in
 * a mutable cache, which is emptied whole once it holds kCachedFolders folders. Both loaders end
 * in readBounded, which caps the decoder's allocation and scales the image to the box while
 * decoding.
 */
#include "media/covers.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>

namespace velmo {

namespace {

// loadCoverPicture refuses picture files above this size before it opens a reader.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
// In megabytes: the reader fails, giving a null image, for a picture whose decoded size would pass
// this.
constexpr int kAllocationLimitMB = 64;

// The order sets priority, and pictureIn matches these names in any case.
const QStringList kFolderPictures = {QStringLiteral("folder.jpg"), QStringLiteral("front.jpg"),
                                     QStringLiteral("cover.jpg")};

// Only the list's own "." and ".." rows: a hidden folder ("/home/me/.music")
// is a folder like any other.
bool isDotEntry(const QString &path)
{
    // section(-1) keeps the text after the last slash: "/music/.." gives "..", while
    // "/home/me/.music" gives ".music".
    const QString last = path.section(QLatin1Char('/'), -1);
    return last == QLatin1String(".") || last == QLatin1String("..");
}

QImage readBounded(QImageReader &reader, const QSize &box)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    // size() comes from the header. When it is unknown, or the box is empty, the picture is
    // decoded at full size; otherwise a 600 × 400 picture in a 300 × 300 box decodes at 300 × 200.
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
    // entryList gives bare names, not paths; starFor puts the program folder in front.
    return QDir(QDir(programFolder).filePath(QStringLiteral("stars")))
        .entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden,
                   QDir::Name | QDir::IgnoreCase);
}

CoverFinder::CoverFinder(QString programFolder, QStringList stars)
    : m_programFolder(std::move(programFolder)), m_stars(std::move(stars))
{
    // The trailing slash lets starFor and FindCover append names directly.
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
}

QString CoverFinder::pictureIn(const QString &folder, const QStringList &names) const
{
    // The folder's pictures are listed once and kept while the folder is
    // unchanged, so a large folder is not read again for each of its rows.
    // A folder's time stamp moves in coarse steps: a listing taken soon after
    // its last change may have missed a picture added within the same step,
    // so it is not kept.
    const QDateTime modified = QFileInfo(folder).lastModified();
    // The listing is redone when it is missing, when the folder's time stamp has moved, or when it
    // was taken too soon after that stamp. For example, a folder modified at t and listed at t + 1
    // s is listed again at the next call, while one listed at t + 3 s is kept.
    auto it = m_pictures.find(folder);
    if (it == m_pictures.end() || it->modified != modified ||
        it->listed < modified.addSecs(kSettleSeconds)) {
        // Any relisting while 64 folders are held clears every entry, including the folder being
        // refreshed.
        if (m_pictures.size() >= kCachedFolders)
            m_pictures.clear();
        FolderPictures pictures{modified, QDateTime::currentDateTime(), {}};
        QStringList found;
        QDirIterator entries(folder, {QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden);
        while (entries.hasNext()) {
            entries.next();
            found << entries.fileName();
        }
        found.sort(); // of names differing in case only, the first in name order
        for (const QString &name : found) {
            const QString key = name.toLower();
            if (!pictures.byLowerName.contains(key))
                pictures.byLowerName.insert(key, name);
        }
        it = m_pictures.insert(folder, pictures);
    }
    // The caller's order of names sets the priority, not the folder's own order.
    for (const QString &wanted : names) {
        const auto hit = it->byLowerName.constFind(wanted.toLower());
        if (hit != it->byLowerName.constEnd())
            return QDir(folder).filePath(*hit);
    }
    return QString();
}

QString CoverFinder::starFor(const QString &path) const
{
    const QString upper = path.toUpper();
    for (const QString &star : m_stars) {
        // The last four characters are the ".jpg" the filter matched. The test is a case-blind
        // substring match anywhere in the path, and the first star in name order wins, so
        // "Rock.jpg" also matches ".../Rockabilly/...".
        const QString name = star.left(star.size() - 4).toUpper();
        // A star named only ".jpg" leaves an empty name, which every path would contain.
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
        // The "." and ".." rows return here and never reach the stars or the fallback.
        if (isDotEntry(path))
            return {m_programFolder + QStringLiteral("dirup.jpg"), {}};
        found.picture = pictureIn(path, kFolderPictures);
    } else if (info.isFile()) {
        // The title's own picture comes first: "a.b.mp3" looks for "a.b.jpg" in any case.
        found.picture =
            pictureIn(info.absolutePath(), {info.completeBaseName() + QStringLiteral(".jpg")});
        if (found.picture.isEmpty())
            found.picture = pictureIn(info.absolutePath(), kFolderPictures);
        // The tags are read only when no picture lies beside the title.
        if (found.picture.isEmpty() && m_tags.hasEmbeddedPicture(path))
            found.embeddedIn = path;
    } else {
        // A path that is neither a folder nor a file gets an empty source, without the fallback.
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
    // isFile() also fails for a missing path.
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
    // The picture's bytes are decoded from memory; `bytes` and `buffer` are locals that outlive
    // the read below.
    QByteArray bytes = TagReader().embeddedPicture(source.embeddedIn);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readBounded(reader, box);
}

} // namespace velmo
