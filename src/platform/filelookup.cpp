/*
 * Path helpers: withTrailingSlash and joinPath put exactly one "/" between folder and name, and
 * findFile resolves a relative name one component at a time, taking the exact name when it exists
 * and otherwise the first folder entry that matches while ignoring case.
 */
#include "platform/filelookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace velmo {

QString withTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString joinPath(const QString &folder, const QString &name)
{
    QString n = name;
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return withTrailingSlash(folder) + n;
}

QString findFile(const QString &folder, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // SkipEmptyParts folds "a//b", a leading "/" and a trailing "/" into plain components.
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Built before the walk, so a miss partway returns the name as given, not a half-corrected
    // path.
    const QString asGiven = joinPath(folder, parts.join(QLatin1Char('/')));
    QString current = withTrailingSlash(folder);
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        const QString exact = current + part;
        if (QFileInfo::exists(exact)) {
            current = exact + QLatin1Char('/');
            continue;
        }
        // Hidden is included so that dot-files can match too; the first case-insensitive hit in
        // listing order wins.
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QString match;
        for (const QString &e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty())
            return asGiven;
        current += match + QLatin1Char('/');
    }
    // Drops the "/" appended after the last component; with folder "/s" and "Sideitems\\x.bmp" on
    // a disk holding "SideItems/x.bmp" the result is "/s/SideItems/x.bmp".
    current.chop(1);
    return current;
}

} // namespace velmo
