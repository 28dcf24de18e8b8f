/*
 * Copies a chosen music title, and a cover picture found beside it, into a favourites folder under
 * the music root. copyToFavourites checks its inputs, refuses a copy that would land on the source
 * itself, makes the folder, then streams the bytes through saveCopy. saveCopy writes a temporary
 * file in the target's folder and renames it over the target only after every write and an fsync
 * succeeded. The cover follows with QFile::copy, never overwrites, and its result is reported
 * apart from the music's.
 */
#include "media/favourites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The error_code overload does not throw. A missing path, such as a favourites copy not made
    // yet, sets ec, and the result is then false.
    const bool same = std::filesystem::equivalent(fsPath(a), fsPath(b), ec);
    return !ec && same;
}

bool saveCopy(QIODevice &source, const QString &target, QString *reason)
{
    // Written by hand, every write checked: a buffered writer may take a
    // write a full disk cut short for success.
    const QByteArray name = QFile::encodeName(target);
    // mkostemp replaces the six X's in place, so temp holds the real name afterwards. Lying beside
    // the target keeps the later rename within one file system.
    QByteArray temp = name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    const auto fail = [&](const QString &why) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.constData());
        }
        if (reason)
            *reason = why;
        return false;
    };
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // mkostemp creates the file readable by its owner only; 0644 gives the finished copy ordinary
    // permissions.
    if (::fchmod(fd, 0644) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), kChunk);
        if (n == 0)
            break;
        if (n < 0)
            return fail(source.errorString());
        const char *data = chunk.constData();
        qint64 left = n;
        // write may take fewer bytes than asked, so the rest is written from where it stopped. An
        // interrupted call is retried, and a return of 0 is reported as EIO so the loop cannot
        // spin.
        while (left > 0) {
            const ssize_t w = ::write(fd, data, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return fail(QString::fromLocal8Bit(std::strerror(w < 0 ? errno : EIO)));
            data += w;
            left -= w;
        }
    }
    if (::fsync(fd) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int closed = ::close(fd);
    // errno is saved at once, since the rename or unlink below may overwrite it.
    const int closeError = errno;
    // rename replaces an earlier target in one step. On any failure here the temporary file is
    // removed and the earlier target stays as it was.
    if (closed != 0 || ::rename(temp.constData(), name.constData()) != 0) {
        const int code = closed != 0 ? closeError : errno;
        ::unlink(temp.constData());
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(code));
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
    // A plain file under the favourites name blocks the folder. mkpath also succeeds when the
    // folder already exists.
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
        // An existing cover copy sets coverFailed, yet note is still filled below because a cover
        // copy is there. Example: "Song.live.mp3" with a folder.jpg gives "Song.live.jpg" and the
        // message "File and folder.jpg copied to favourites ".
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
