#pragma once

#include "online/rssfeed.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace velmo {

// Where an address to be opened in the browser comes from.
enum class AddressOrigin {
    List, // the address list file
    Page, // a link of the page shown (its address given)
    News, // an article's link from the news reader
};

// The one rule for every address the browser opens: blanks trimmed; a bare
// host name ("www.example.com") becomes a web address; http and https
// always; file: only from the address list or from a page that is itself a
// file, relative paths from the program folder, never with "." or ".."
// components. Anything else (javascript:, data:, ftp: ...) is refused.
std::optional<QUrl> browserAddress(const QString &text, AddressOrigin origin, const QUrl &page,
                                   const QString &programFolder);

// The address list file's lines: a name, "=" and the address; a line
// without "=" is an entry with no address. Blank lines are left out.
QList<FeedEntry> parseAddressList(const QString &text);

// The address of a list entry: the value of the first line whose name
// equals it without regard to case; none for a name not in the list.
std::optional<QString> addressOf(const QList<FeedEntry> &list, const QString &name);

// One step along the zoom ladder; at either end, and for a text not on it,
// the text stays.
QString zoomIn(const QString &zoom);
QString zoomOut(const QString &zoom);
inline const QString kStartZoom = QStringLiteral("2.2");

// Outside text for a label: control characters as blanks, bounded.
QString plainLine(const QString &text, int max = 512);

} // namespace velmo
