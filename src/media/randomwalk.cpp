/*
 * Gives random play a clock-seeded chooser and a walk that descends from a start folder through
 * randomly chosen subfolders until it lands on a music file.
 */
#include "media/randomwalk.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

namespace velmo {

Pick clockSeededPick()
{
    // Held by shared_ptr so every copy of the returned Pick draws from the same generator state.
    auto generator =
        std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    // bounded() needs a positive bound, so n of zero or less yields 0.
    return [generator](int n) { return n <= 0 ? 0 : int(generator->bounded(n)); };
}

bool isMusicFile(const QString &name)
{
    const QString upper = name.toUpper();
    return upper.endsWith(QLatin1String(".MP3")) || upper.endsWith(QLatin1String(".OGG")) ||
           upper.endsWith(QLatin1String(".WMA"));
}

QString randomWalk(const QString &start, const Pick &pick, int maxDepth)
{
    QString folder = start;
    for (int depth = 0; depth < maxDepth; ++depth) {
        // Sorted by name with case ignored, so the same sequence of picks gives the same path.
        const QFileInfoList infos = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name | QDir::IgnoreCase);
        QFileInfoList choices;
        for (const QFileInfo &info : infos) {
            if (info.isDir() || (info.isFile() && isMusicFile(info.fileName())))
                choices << info;
        }
        if (choices.isEmpty())
            return QString();
        const int index = pick(int(choices.size()));
        // A pick out of range is clamped: with 3 choices, an index of 5 takes the last entry and
        // -1 the first.
        const QFileInfo &chosen = choices.at(qBound(0, index, int(choices.size()) - 1));
        if (!chosen.isDir())
            return chosen.absoluteFilePath();
        folder = chosen.absoluteFilePath();
    }
    return QString();
}

} // namespace velmo
