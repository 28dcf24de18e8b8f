#pragma once

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace velmo {

// The favourites folder of a music library: its root + "/$  Favourites"
// (the "$" puts it under the browser's "$" letter).
QString favouritesFolder(const QString &musicRoot);

// The cover that goes with a title into the favourites: the last existing
// one of "folder.jpg", "front.jpg", "cover.jpg" in the title's own folder;
// empty when none is there.
QString favouriteCoverSource(const QString &title);

struct FavouriteCopy
{
    enum Outcome { Copied, OntoItself, Failed };
    Outcome outcome = Failed;
    QString message;          // for the info panel
    bool coverFailed = false; // a cover was there but could not be put beside the copy
};

// Where the title's bytes come from; tests hand in a device that fails.
using SourceOpener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;

// Copies `title` (with its cover) into the favourites of `musicRoot`. The
// music goes through a temporary file renamed over an earlier copy only
// when complete, so a failed copy leaves the earlier one as it was and no
// temporary file behind. An existing cover copy is never replaced. No title
// or no root: the failure text, nothing made.
FavouriteCopy copyToFavourites(const QString &title, const QString &musicRoot,
                               const SourceOpener &open = {});

// The whole of `source` into `target`, through a temporary file beside it;
// false with the reason when anything failed (the target then unchanged).
bool saveCopy(QIODevice &source, const QString &target, QString *reason = nullptr);

// Whether two paths reach one file (by device and inode, so links and
// second mounts count); false when either does not exist.
bool sameFile(const QString &a, const QString &b);

} // namespace velmo
