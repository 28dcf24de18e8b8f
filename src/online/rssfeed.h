#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace velmo {

// One news item as the reader shows it. The defaults are what an item
// holds when its fields could not be read at all.
struct TRSSItem
{
    QString Title = QStringLiteral("no title");
    QString Link = QStringLiteral("no link");
    QString Description = QStringLiteral("no description");
    QString Category = QStringLiteral("no category");
    QString PhotoURL = QStringLiteral("no photo URL");
};

struct TRSSItemList
{
    static constexpr int kMaxItems = 256;
    static constexpr int kMaxTitle = 1000;
    static constexpr int kMaxUrl = 2048;
    static constexpr int kMaxCategory = 200;
    static constexpr int kMaxDescription = 20000;

    QList<TRSSItem> Items;
    // Items held + 1, so a feed without items counts 1.
    int Count = 1;
    QString ChannelTitle;
    QString LogoURL;
    // Neither a channel nor a single item: an HTML page, an empty answer.
    bool isFeed = false;
};

inline const QString kNoPhotoUrl = QStringLiteral("no photo URL");

// Reads RSS 2.0, RSS 1.0 (RDF) and Atom as far as the bytes allow: junk
// before the first tag, HTML entities, stray "&", code page 1252 bytes in a
// UTF-8 document, control characters and a cut-off end are all survived,
// and an item the XML reader cannot get through is read by a plain text
// scan so it does not hide the items after it. Relative addresses resolve
// against `feedUrl`; links and pictures that are not http(s) are dropped.
TRSSItemList ParseRSS(const QByteArray &bytes, const QUrl &feedUrl = {});

// Text cleaning shared by the parser's two roads.
// Entities left after XML decoding ("&auml;", "&#8222;") become their
// characters; unknown ones stay as written.
QString decodeEntities(const QString &text);
// Title, link and category: entities, "<p>" markers, "[mehr]", "+++".
QString cleanField(const QString &text);
// Description: entities, every tag out (a line break or block leaves a
// blank), the feed's stock phrases, a second UTF-8 pass.
QString cleanDescription(const QString &text);
// Every tag removed; "<" that cannot open a tag stays.
QString stripTags(const QString &html);

// The feed list file's values: a URL, or label "=" URL.
struct FeedAddress
{
    QString label;
    QString url;
};
FeedAddress splitFeedValue(const QString &value);

// One line of the feed list: its name and its value; false for a line
// without "=".
struct FeedEntry
{
    QString name;
    QString value;
};
QList<FeedEntry> parseFeedList(const QString &text);

// The name a picture has in the cache folder.
QString CacheFileName(const QString &url);

// Only http and https addresses are ever fetched or opened.
bool isWebAddress(const QUrl &url);

} // namespace velmo
