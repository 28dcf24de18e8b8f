#include "online/rssfeed.h"

#include "platform/textfile.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

namespace velmo {

namespace {

// HTML's named entities as news feeds use them. Unknown names stay as written.
const QHash<QString, char32_t> &htmlEntities()
{
    static const QHash<QString, char32_t> table = {
        {"amp", '&'},       {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
        {"apos", '\''},     {"nbsp", 0xA0},     {"auml", 0xE4},    {"ouml", 0xF6},
        {"uuml", 0xFC},     {"Auml", 0xC4},     {"Ouml", 0xD6},    {"Uuml", 0xDC},
        {"szlig", 0xDF},    {"eacute", 0xE9},   {"egrave", 0xE8},  {"ecirc", 0xEA},
        {"Eacute", 0xC9},   {"aacute", 0xE1},   {"agrave", 0xE0},  {"acirc", 0xE2},
        {"iacute", 0xED},   {"oacute", 0xF3},   {"uacute", 0xFA},  {"ccedil", 0xE7},
        {"ntilde", 0xF1},   {"oslash", 0xF8},   {"aring", 0xE5},   {"aelig", 0xE6},
        {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013}, {"lsquo", 0x2018},
        {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C}, {"rdquo", 0x201D},
        {"bdquo", 0x201E},  {"laquo", 0xAB},    {"raquo", 0xBB},   {"lsaquo", 0x2039},
        {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"pound", 0xA3},   {"copy", 0xA9},
        {"reg", 0xAE},      {"trade", 0x2122},  {"deg", 0xB0},     {"middot", 0xB7},
        {"bull", 0x2022},   {"acute", 0xB4},    {"shy", 0xAD},     {"times", 0xD7},
        {"sup2", 0xB2},     {"sup3", 0xB3},     {"frac12", 0xBD},  {"para", 0xB6},
        {"sect", 0xA7},     {"iexcl", 0xA1},    {"iquest", 0xBF},  {"cent", 0xA2},
        {"yen", 0xA5},      {"micro", 0xB5},    {"plusmn", 0xB1},  {"thinsp", 0x2009},
        {"ensp", 0x2002},   {"emsp", 0x2003},   {"zwnj", 0x200C},  {"zwj", 0x200D},
        {"dagger", 0x2020}, {"permil", 0x2030}, {"prime", 0x2032}, {"uml", 0xA8},
    };
    return table;
}

QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The reference starting at text[i] ("&name;", "&#123;", "&#x1F;"): its
// length and character, or nothing when it is none we know.
std::optional<std::pair<int, QString>> entityAt(QStringView text, qsizetype i)
{
    const qsizetype semi = text.indexOf(u';', i + 1);
    if (semi < 0 || semi - i > 12)
        return std::nullopt;
    const QStringView body = text.mid(i + 1, semi - i - 1);
    if (body.isEmpty())
        return std::nullopt;
    if (body.front() == u'#') {
        bool ok = false;
        uint code = 0;
        if (body.size() > 1 && (body[1] == u'x' || body[1] == u'X'))
            code = body.mid(2).toUInt(&ok, 16);
        else
            code = body.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        return std::make_pair(int(semi - i + 1), fromCodePoint(code));
    }
    const auto it = htmlEntities().constFind(body.toString());
    if (it == htmlEntities().constEnd())
        return std::nullopt;
    return std::make_pair(int(semi - i + 1), fromCodePoint(*it));
}

// Bytes to text: valid UTF-8 stays, each byte that breaks it is read as
// code page 1252 (feeds glued together from several sources).
QString decodeMixed(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = len > 0 && i + len <= n;
        for (int k = 1; valid && k < len; ++k)
            valid = (p[i + k] & 0xC0) == 0x80;
        if (valid) {
            const QString piece = QString::fromUtf8(reinterpret_cast<const char *>(p + i), len);
            if (!piece.contains(QChar::ReplacementCharacter)) {
                out.append(piece);
                i += len;
                continue;
            }
        }
        out.append(decodeCp1252(QByteArray(1, char(b))));
        ++i;
    }
    return out;
}

// The document as the XML reader can take it: from the first "<", control
// characters out, "&" that starts no known reference escaped, HTML's named
// entities as numbers. CDATA sections are left as they are.
QString prepareDocument(const QByteArray &bytes)
{
    // A document that declares a Western single-byte code is read as one.
    static const QRegularExpression declared(
        QStringLiteral("<\\?xml[^>]*encoding\\s*=\\s*[\"'](iso-8859-1|iso-8859-15|latin-?1|"
                       "windows-1252|cp1252)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    const bool singleByte = declared.match(QString::fromLatin1(bytes.left(300))).hasMatch();
    QString text = singleByte ? decodeCp1252(bytes) : decodeMixed(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const qsizetype first = text.indexOf(u'<');
    if (first < 0)
        return {};
    text.remove(0, first);

    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'<' && QStringView(text).mid(i, 9) == u"<![CDATA[") {
            qsizetype end = text.indexOf(QStringLiteral("]]>"), i + 9);
            end = end < 0 ? n : end + 3;
            for (qsizetype k = i; k < end; ++k) {
                const QChar d = text[k];
                if (d.unicode() >= 0x20 || d == u'\t' || d == u'\n' || d == u'\r')
                    out.append(d);
            }
            i = end - 1;
            continue;
        }
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        if (c != u'&') {
            out.append(c);
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        static const QStringList xmlOwn = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
        bool own = false;
        for (const QString &e : xmlOwn)
            if (rest.startsWith(e))
                own = true;
        if (own) {
            out.append(c);
            continue;
        }
        if (const auto ref = entityAt(text, i)) {
            // Numeric references pass; named ones become numbers the reader knows.
            const char32_t code = ref->second.toUcs4().value(0);
            i += ref->first - 1;
            if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
                continue; // a control character the XML reader would stop at
            out.append(QStringLiteral("&#%1;").arg(uint(code)));
            continue;
        }
        out.append(QStringLiteral("&amp;"));
    }
    return out;
}

QString cut(QString text, int max)
{
    if (text.size() > max)
        text.truncate(max);
    return text;
}

// A link or picture address as the reader may use it: resolved against the
// feed, http(s) only; anything else counts as none.
QString webAddress(const QString &raw, const QUrl &base)
{
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed);
    if (url.isRelative() && base.isValid())
        url = base.resolved(url);
    if (!isWebAddress(url))
        return {};
    return cut(url.toString(QUrl::FullyEncoded), TRSSItemList::kMaxUrl);
}

QString firstImgSrc(const QString &html)
{
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(html);
    if (!m.hasMatch())
        return {};
    for (int g = 1; g <= 3; ++g)
        if (!m.captured(g).isEmpty())
            return m.captured(g);
    return {};
}

bool isImageType(const QString &type)
{
    return type.isEmpty() || type.startsWith(QStringLiteral("image/"), Qt::CaseInsensitive);
}

// What one item gathers before its fields are settled.
struct RawItem
{
    QString title;
    QString link;
    bool hasLink = false;
    QString description;
    bool hasDescription = false;
    QString content;
    bool hasContent = false;
    QString category;
    bool hasCategory = false;
    QString enclosure;
    QString media;
    QString imageUrl;
};

TRSSItem finishItem(const RawItem &raw, const QUrl &base)
{
    TRSSItem item;
    item.Title = cut(cleanField(raw.title), TRSSItemList::kMaxTitle);
    item.Link = webAddress(cleanField(raw.link), base);
    if (raw.hasCategory)
        item.Category = cut(cleanField(raw.category), TRSSItemList::kMaxCategory);
    const QString html = raw.hasDescription ? raw.description
                         : raw.hasContent   ? raw.content
                                            : QString();
    item.Description = cut(cleanDescription(html), TRSSItemList::kMaxDescription);

    QString photo;
    for (const QString &candidate :
         {raw.enclosure, raw.media, raw.imageUrl, decodeEntities(firstImgSrc(html))}) {
        photo = webAddress(candidate, base);
        if (!photo.isEmpty())
            break;
    }
    item.PhotoURL = photo.isEmpty() ? kNoPhotoUrl : photo;
    return item;
}

// --- the plain text road, for what the XML reader could not get through ---

QString between(const QString &text, const QString &open, const QString &close, bool *found)
{
    const qsizetype a = text.indexOf(open);
    *found = a >= 0;
    if (a < 0)
        return {};
    const qsizetype start = a + open.size();
    const qsizetype b = text.indexOf(close, start);
    return b < 0 ? text.mid(start) : text.mid(start, b - start);
}

QString dropCdata(QString text)
{
    text.remove(QStringLiteral("<![CDATA["));
    text.remove(QStringLiteral("]]>"));
    return text;
}

// Undo the XML escaping the reader would have undone.
QString xmlUnescape(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QString attribute(const QString &tag, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')")
                                    .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

RawItem scanItem(const QString &piece)
{
    RawItem raw;
    bool found = false;
    const auto field = [&](const char *name, bool *has) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(name));
        const QString close = QStringLiteral("</%1>").arg(QLatin1String(name));
        const QString text = between(piece, open, close, &found);
        if (has)
            *has = found;
        return found ? xmlUnescape(dropCdata(text)) : QString();
    };
    raw.title = field("title", nullptr);
    raw.link = field("link", &raw.hasLink);
    if (!raw.hasLink) {
        const qsizetype at = piece.indexOf(QStringLiteral("<link "));
        if (at >= 0) {
            const QString tag = piece.mid(at, piece.indexOf(u'>', at) - at);
            raw.link = xmlUnescape(attribute(tag, QStringLiteral("href")));
        }
    }
    raw.description = field("description", &raw.hasDescription);
    if (!raw.hasDescription)
        raw.description = field("summary", &raw.hasDescription);
    raw.content = field("content:encoded", &raw.hasContent);
    raw.category = field("category", &raw.hasCategory);
    const qsizetype enc = piece.indexOf(QStringLiteral("<enclosure"));
    if (enc >= 0) {
        const QString tag = piece.mid(enc, piece.indexOf(u'>', enc) - enc);
        if (isImageType(attribute(tag, QStringLiteral("type"))))
            raw.enclosure = xmlUnescape(attribute(tag, QStringLiteral("url")));
    }
    for (const char *media : {"<media:content", "<media:thumbnail"}) {
        const qsizetype at = piece.indexOf(QLatin1String(media));
        if (at >= 0 && raw.media.isEmpty()) {
            const QString tag = piece.mid(at, piece.indexOf(u'>', at) - at);
            raw.media = xmlUnescape(attribute(tag, QStringLiteral("url")));
        }
    }
    return raw;
}

// The item elements' names and their feed flavour.
bool isItemElement(QStringView name)
{
    return name == u"item" || name == u"entry" || name == u"rss:item";
}

} // namespace

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (const auto ref = entityAt(text, i)) {
                out.append(ref->second);
                i += ref->first - 1;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

namespace {
QString stockPhrases(QString text)
{
    text.replace(QStringLiteral("[mehr]"), QStringLiteral(" "));
    text.replace(QStringLiteral("mehr..."), QStringLiteral(" "));
    text.replace(QStringLiteral("+++"), QStringLiteral("."));
    return text;
}

// Text that went through a UTF-8 to code page round trip once too often
// ("Ã¤" for "ä") is decoded once more.
QString secondUtf8Pass(const QString &text)
{
    bool wide = false;
    bool high = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            wide = true;
        else if (c.unicode() >= 0x80)
            high = true;
    }
    if (wide || !high)
        return text;
    const QByteArray bytes = text.toLatin1();
    const QString decoded = QString::fromUtf8(bytes);
    return decoded.contains(QChar::ReplacementCharacter) ? text : decoded;
}
} // namespace

QString cleanField(const QString &text)
{
    QString out = decodeEntities(text);
    out.remove(QStringLiteral("<p>"));
    out.remove(QStringLiteral("</p>"));
    return stockPhrases(out).trimmed();
}

QString stripTags(const QString &html)
{
    static const QStringList blocks = {"br", "p",  "div",   "li",         "ul", "ol",
                                       "h1", "h2", "h3",    "h4",         "h5", "h6",
                                       "tr", "td", "table", "blockquote", "hr"};
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = html[i];
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        if (c != u'<' || !(next.isLetter() || next == u'/' || next == u'!' || next == u'?')) {
            out.append(c);
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0) {
            // An open tag to the end: nothing after it is text.
            break;
        }
        QStringView tag = QStringView(html).mid(i + 1, close - i - 1);
        if (tag.startsWith(u'/'))
            tag = tag.mid(1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && tag[nameEnd].isLetterOrNumber())
            ++nameEnd;
        const QString name = tag.left(nameEnd).toString().toLower();
        if (blocks.contains(name) && !out.endsWith(u' '))
            out.append(u' ');
        i = close;
    }
    return out;
}

QString cleanDescription(const QString &text)
{
    static const QString faz = QStringLiteral(
        "FAZ.NET - Homepage  | Politik  | Gesellschaft  | Wirtschaft  | Finanzmarkt  | Sport  | "
        "Feuilleton  | Reise  | Wissen  | Auto  | Computer");
    // Markup escaped twice arrives as "&lt;b&gt;": it is decoded, then stripped.
    QString out = stockPhrases(stripTags(decodeEntities(text)));
    out.remove(faz);
    out.replace(QChar(0xA0), u' ');
    out = secondUtf8Pass(out);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return out.replace(blanks, QStringLiteral(" ")).trimmed();
}

TRSSItemList ParseRSS(const QByteArray &bytes, const QUrl &feedUrl)
{
    TRSSItemList feed;
    const QString doc = prepareDocument(bytes);
    if (doc.isEmpty())
        return feed;

    QXmlStreamReader xml(doc);
    // Prefixes are kept as written: feeds use "media:" and "content:"
    // without declaring them, which a namespace-aware reader refuses.
    xml.setNamespaceProcessing(false);

    QStringList path; // open elements
    std::optional<RawItem> item;
    qsizetype itemStart = -1; // where the open item's start tag began
    int itemDepth = -1;
    QString capture;
    int captureDepth = -1;
    QString captureName;
    bool titleTaken = false;
    bool logoTaken = false;
    bool sawChannel = false;
    int held = 0;
    bool overflow = false;

    const auto commitCapture = [&]() {
        const QString name = captureName;
        const QString text = capture;
        captureDepth = -1;
        captureName.clear();
        capture.clear();
        if (item) {
            if (name == u"title" && item->title.isEmpty())
                item->title = text;
            else if (name == u"link" && !item->hasLink) {
                item->link = text;
                item->hasLink = true;
            } else if ((name == u"description" || name == u"summary") && !item->hasDescription) {
                item->description = text;
                item->hasDescription = true;
            } else if ((name == u"content:encoded" || name == u"content") && !item->hasContent) {
                item->content = text;
                item->hasContent = true;
            } else if (name == u"category" && !item->hasCategory) {
                item->category = text;
                item->hasCategory = true;
            } else if (name == u"url" && item->imageUrl.isEmpty())
                item->imageUrl = text;
            return;
        }
        if (name == u"title" && !titleTaken) {
            feed.ChannelTitle = cleanField(text);
            titleTaken = true;
        } else if ((name == u"url" || name == u"logo") && !logoTaken) {
            feed.LogoURL = webAddress(text, feedUrl);
            logoTaken = !feed.LogoURL.isEmpty();
        } else if (name == u"icon" && feed.LogoURL.isEmpty()) {
            feed.LogoURL = webAddress(text, feedUrl);
        }
    };

    while (!xml.atEnd()) {
        const qsizetype before = xml.characterOffset();
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            const QString parent = path.value(path.size() - 1);
            path << name;
            const int depth = int(path.size());
            if (path.size() == 1 && name != u"rss" && name != u"rdf:RDF" && name != u"RDF" &&
                name != u"feed")
                break; // not a news feed
            if (name == u"channel" || (name == u"feed" && depth == 1))
                sawChannel = true;
            if (!item && isItemElement(name)) {
                if (held >= TRSSItemList::kMaxItems) {
                    overflow = true;
                    break;
                }
                item = RawItem{};
                itemDepth = depth;
                itemStart = before;
                continue;
            }
            if (captureDepth >= 0) {
                // Markup inside a field (Atom's xhtml): its text counts, its
                // elements part the words.
                capture += u' ';
                continue;
            }
            const QXmlStreamAttributes attrs = xml.attributes();
            if (item) {
                if (name == u"link" && depth == itemDepth + 1 &&
                    !attrs.value(QStringLiteral("href")).isEmpty()) {
                    const QString rel = attrs.value(QStringLiteral("rel")).toString();
                    const QString href = attrs.value(QStringLiteral("href")).toString();
                    if ((rel.isEmpty() || rel == u"alternate") && !item->hasLink) {
                        item->link = href;
                        item->hasLink = true;
                    } else if (rel == u"enclosure" && item->enclosure.isEmpty() &&
                               isImageType(attrs.value(QStringLiteral("type")).toString()))
                        item->enclosure = href;
                    continue;
                }
                if (name == u"enclosure" && item->enclosure.isEmpty() &&
                    isImageType(attrs.value(QStringLiteral("type")).toString())) {
                    item->enclosure = attrs.value(QStringLiteral("url")).toString();
                    continue;
                }
                if ((name == u"media:content" || name == u"media:thumbnail") &&
                    item->media.isEmpty()) {
                    const QString medium = attrs.value(QStringLiteral("medium")).toString();
                    const QString type = attrs.value(QStringLiteral("type")).toString();
                    const bool picture = name == u"media:thumbnail" || medium == u"image" ||
                                         (medium.isEmpty() && isImageType(type));
                    if (picture)
                        item->media = attrs.value(QStringLiteral("url")).toString();
                    continue;
                }
                if (name == u"category" && depth == itemDepth + 1 &&
                    attrs.hasAttribute(QStringLiteral("term")) && !item->hasCategory) {
                    item->category = attrs.value(QStringLiteral("term")).toString();
                    item->hasCategory = true;
                    continue;
                }
                const bool direct = depth == itemDepth + 1;
                const bool imageUrl = name == u"url" && parent == u"image";
                if ((direct && (name == u"title" || name == u"link" || name == u"description" ||
                                name == u"summary" || name == u"content:encoded" ||
                                name == u"content" || name == u"category")) ||
                    imageUrl) {
                    captureDepth = depth;
                    captureName = name;
                }
                continue;
            }
            // Channel header: its title, its logo.
            const bool headerParent = parent == u"channel" || parent == u"feed";
            if ((name == u"title" && headerParent) || (name == u"url" && parent == u"image") ||
                ((name == u"logo" || name == u"icon") && parent == u"feed")) {
                captureDepth = depth;
                captureName = name;
            }
            continue;
        }
        if (token == QXmlStreamReader::Characters) {
            if (captureDepth >= 0)
                capture += xml.text();
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            const int depth = int(path.size());
            if (captureDepth == depth)
                commitCapture();
            if (item && depth == itemDepth) {
                feed.Items << finishItem(*item, feedUrl);
                ++held;
                item.reset();
                itemDepth = -1;
            }
            path.removeLast();
            if (path.isEmpty())
                break; // the root is closed; anything after it is no feed
        }
    }

    if (xml.hasError() && !overflow && held < TRSSItemList::kMaxItems) {
        // The reader gave up: the item it was in, and whatever follows, are
        // read the plain way. Only items whose end is there count.
        const qsizetype from = item ? itemStart : xml.characterOffset();
        const QString rest = doc.mid(from);
        static const QRegularExpression split(QStringLiteral("<(?:item|entry)(?:\\s[^>]*)?>"));
        QStringList pieces = rest.split(split, Qt::SkipEmptyParts);
        for (const QString &piece : std::as_const(pieces)) {
            if (held >= TRSSItemList::kMaxItems)
                break;
            if (!piece.contains(QStringLiteral("</item>")) &&
                !piece.contains(QStringLiteral("</entry>")))
                continue;
            feed.Items << finishItem(scanItem(piece), feedUrl);
            ++held;
        }
    }
    feed.isFeed = sawChannel || !feed.Items.isEmpty();
    feed.Count = int(feed.Items.size()) + 1;
    return feed;
}

FeedAddress splitFeedValue(const QString &value)
{
    if (value.startsWith(QStringLiteral("http")))
        return {QString(), value};
    const qsizetype at = value.indexOf(QStringLiteral("=http"));
    if (at < 0)
        return {QString(), value};
    return {value.left(at), value.mid(at + 1)};
}

QList<FeedEntry> parseFeedList(const QString &text)
{
    QList<FeedEntry> entries;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        entries << FeedEntry{line.left(eq), line.mid(eq + 1)};
    }
    return entries;
}

QString CacheFileName(const QString &url)
{
    QString name = url;
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, u'.');
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= 255)
        return name;
    // Cut on a character boundary so the name stays valid text.
    qsizetype len = 200;
    while (len > 0 && (uchar(utf8[len]) & 0xC0) == 0x80)
        --len;
    const QByteArray sha = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromUtf8(utf8.left(len)) + u'.' + QString::fromLatin1(sha);
}

} // namespace velmo
