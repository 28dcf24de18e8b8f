#include "media/favourites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace velmo {

namespace {
const QString kFailed = QStringLiteral("Copy failed - File open or disk full ? :-) !");
constexpr qint64 kChunk = 256 * 1024;

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}
} // namespace

QString favouritesFolder(const QString &musicRoot)
{
    return QDir(musicRoot).filePath(QStringLiteral("$  Favourites"));
}

QString favouriteCoverSource(const QString &title)
{
    const QDir folder = QFileInfo(title).absoluteDir();
    QString found;
    // Each later one wins over an earlier one.
    for (const char *name : {"folder.jpg", "front.jpg", "cover.jpg"}) {
        const QString candidate = folder.filePath(QString::fromLatin1(name));
        if (QFileInfo(candidate).isFile())
            found = candidate;
    }
    return found;
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(fsPath(a), fsPath(b), ec);
    return !ec && same;
}

bool saveCopy(QIODevice &source, const QString &target, QString *reason)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = out.errorString();
        return false;
    }
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), kChunk);
        if (n == 0)
            break;
        if (n < 0 || out.write(chunk.constData(), n) != n) {
            if (reason)
                *reason = n < 0 ? source.errorString() : out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        if (reason)
            *reason = out.errorString();
        return false;
    }
    return true;
}

FavouriteCopy copyToFavourites(const QString &title, const QString &musicRoot,
                               const SourceOpener &open)
{
    FavouriteCopy result;
    result.message = kFailed;
    if (title.isEmpty() || musicRoot.isEmpty() || !QFileInfo(title).isFile())
        return result;
    const QString fav = favouritesFolder(musicRoot);
    const QFileInfo info(title);
    const QString copyPath = QDir(fav).filePath(info.fileName());
    // The same file by identity, before anything is written: a link or a
    // second mount is no second file.
    if (sameFile(title, copyPath)) {
        result.outcome = FavouriteCopy::OntoItself;
        result.message = QStringLiteral("File can not be copied onto itself");
        return result;
    }
    if (QFileInfo(fav).isFile() || !QDir().mkpath(fav))
        return result;

    std::unique_ptr<QIODevice> source;
    if (open) {
        source = open(title);
    } else {
        source = std::make_unique<QFile>(title);
    }
    if (!source || (!source->isOpen() && !source->open(QIODevice::ReadOnly)))
        return result;
    if (!saveCopy(*source, copyPath))
        return result;

    // The cover beside the copy, under the title's name; an earlier one stays.
    QString note;
    const QString cover = favouriteCoverSource(title);
    if (!cover.isEmpty()) {
        const QString coverCopy =
            QDir(fav).filePath(info.completeBaseName() + QStringLiteral(".jpg"));
        if (QFileInfo::exists(coverCopy) || !QFile::copy(cover, coverCopy))
            result.coverFailed = true;
        if (QFileInfo(coverCopy).isFile())
            note = QStringLiteral("and ") + QFileInfo(cover).fileName();
    }
    result.outcome = FavouriteCopy::Copied;
    result.message = QStringLiteral("File ") + note + QStringLiteral(" copied to favourites ");
    return result;
}

} // namespace velmo
