/*
 * Rules for the browser that touch no widget: turning typed, listed or linked text into an address
 * it may open, reading the address list file, stepping the zoom ladder and flattening outside text
 * for labels. browserAddress chooses by scheme; a file: address goes on to fileAddress, which cuts
 * the fragment and query, refuses hosts other than localhost and any dot segments, and anchors
 * relative paths at the program folder.
 */
#include "online/browserrules.h"

#include "platform/webwire.h"

#include <QRegularExpression>

namespace velmo {

namespace {

std::optional<QUrl> fileAddress(QString rest, const QString &programFolder)
{
    // "file:" is gone; what is left is "//host/path", "/path" or "relative".
    const qsizetype hash = rest.indexOf(u'#');
    // The fragment is cut before the query: "/a/b.html?x#y" becomes "/a/b.html?x", then
    // "/a/b.html".
    if (hash >= 0)
        rest.truncate(hash);
    const qsizetype query = rest.indexOf(u'?');
    if (query >= 0)
        rest.truncate(query);
    QString path;
    if (rest.startsWith(QLatin1String("//"))) {
        const QUrl url(QStringLiteral("file:") + rest);
        // Only an empty host or localhost passes; "//server/share/x" is refused.
        if (!url.isValid() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return std::nullopt;
        path = url.path();
    } else {
        // Decoded before the dot check, so "%2E%2E" counts as ".." and is refused.
        path = QUrl::fromPercentEncoding(rest.toUtf8());
    }
    if (path.isEmpty())
        return std::nullopt;
    // "a/./b" and "a/../b" are refused; the empty segments of a doubled slash are not.
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    if (!path.startsWith(u'/'))
        path = programFolder + path;
    return QUrl::fromLocalFile(path);
}

} // namespace

std::optional<QUrl> browserAddress(const QString &text, AddressOrigin origin, const QUrl &page,
                                   const QString &programFolder)
{
    const QString trimmed = text.trimmed();
    // Blank text, or text of blanks only, opens nothing.
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression schemeForm(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto scheme = schemeForm.match(trimmed);
    if (!scheme.hasMatch()) {
        // No scheme: a host name typed or listed without one.
        if (trimmed.startsWith(u'/') || trimmed.startsWith(u'.'))
            return std::nullopt;
        const QUrl url = QUrl::fromUserInput(trimmed);
        if (url.isValid() &&
            (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            return url;
        return std::nullopt;
    }
    const QString name = scheme.captured(1).toLower();
    if (name == QLatin1String("http") || name == QLatin1String("https")) {
        const QUrl url(trimmed, QUrl::StrictMode);
        // StrictMode and a required host refuse "http:foo".
        if (url.isValid() && !url.host().isEmpty())
            return url;
        return std::nullopt;
    }
    if (name == QLatin1String("file")) {
        // An article's link (News) never opens a file; a page's link does only when that page is
        // itself a file.
        const bool allowed =
            origin == AddressOrigin::List || (origin == AddressOrigin::Page && page.isLocalFile());
        if (!allowed)
            return std::nullopt;
        // mid(5) drops the five characters of "file:".
        return fileAddress(trimmed.mid(5), programFolder);
    }
    return std::nullopt;
}

QList<FeedEntry> parseAddressList(const QString &text)
{
    QList<FeedEntry> entries;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : text.split(breaks)) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            entries << FeedEntry{line, QString()};
        else
            entries << FeedEntry{line.left(eq), line.mid(eq + 1)};
    }
    return entries;
}

std::optional<QString> addressOf(const QList<FeedEntry> &list, const QString &name)
{
    for (const FeedEntry &e : list)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

QString zoomIn(const QString &zoom)
{
    const auto &ladder = webwire::kZoomLadder;
    // Stops one short of the end, so the last rung has no next and stays.
    for (size_t i = 0; i + 1 < ladder.size(); ++i)
        if (zoom == QLatin1String(ladder[i]))
            return QLatin1String(ladder[i + 1]);
    return zoom;
}

QString zoomOut(const QString &zoom)
{
    const auto &ladder = webwire::kZoomLadder;
    // Starts at 1, so the first rung has no previous and stays.
    for (size_t i = 1; i < ladder.size(); ++i)
        if (zoom == QLatin1String(ladder[i]))
            return QLatin1String(ladder[i - 1]);
    return zoom;
}

QString plainLine(const QString &text, int max)
{
    // Cut first, so the result never exceeds max characters; each control character becomes a
    // blank rather than being removed.
    QString out = text.left(max);
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return out;
}

} // namespace velmo
