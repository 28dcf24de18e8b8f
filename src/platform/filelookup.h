#pragma once

#include <QString>

namespace velmo {

// Resolves a relative name ("SideItems/layer_next_log.bmp", "url\\rss.ini")
// under a folder. Backslashes count as separators, and each component that
// does not exist with the given case is matched case-insensitively, because
// skins and user folders come from a system where "Sideitems" and "SideItems"
// were the same folder. Returns the existing path, or folder + the name as
// given (with "/") when nothing matches; an empty string for a name with "."
// or ".." components, which could lead outside the folder.
QString findFile(const QString &folder, const QString &relative);

// Joins a folder and a name, making sure exactly one "/" lies between them.
QString joinPath(const QString &folder, const QString &name);

// A folder path that always ends in "/".
QString withTrailingSlash(const QString &folder);

} // namespace velmo
