#pragma once

#include <QString>

#include <functional>

namespace velmo {

// Picks a number in [0, n).
using Pick = std::function<int(int n)>;
// A generator seeded from the clock, as random play uses it.
Pick clockSeededPick();

// Random play's walk: from `start`, pick one of the music files (".MP3",
// ".OGG", ".WMA" in any case) and subfolders evenly; a folder is entered and
// the walk goes on there, a file is the result. Empty when a folder on the
// way holds neither, or after `maxDepth` folders (a link to a parent would
// walk forever).
QString randomWalk(const QString &start, const Pick &pick, int maxDepth = 64);

bool isMusicFile(const QString &name);

} // namespace velmo
