#include "media/covers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace velmo {

namespace {

constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;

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

const QStringList kFolderPictures = {QStringLiteral("folder.jpg"), QStringLiteral("cover.jpg"),
                                     QStringLiteral("front.jpg")};

} // namespace

QString findCover(const QString &path, const QString &fallback)
{
    const QFileInfo info(path);
    QString found;
    if (info.isDir()) {
        found = pictureIn(path, kFolderPictures);
    } else if (info.isFile()) {
        found = pictureIn(info.absolutePath(), {info.completeBaseName() + QStringLiteral(".jpg")});
        if (found.isEmpty())
            found = pictureIn(info.absolutePath(), kFolderPictures);
    } else {
        return QString();
    }
    return found.isEmpty() ? fallback : found;
}

QImage loadCoverPicture(const QString &path, const QSize &box)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureBytes)
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !box.isEmpty())
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace velmo
