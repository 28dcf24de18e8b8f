/*
 * Turns a feed's bytes into a TRSSItemList. prepareDocument decodes the text as code page 1252
 * when the document declares it, and otherwise as UTF-8 with a 1252 fallback per byte. It then
 * cuts everything before the first "<", drops control characters and rewrites entities, so
 * QXmlStreamReader can read the result. ParseRSS walks the elements, gathers each item into a
 * RawItem and takes the channel's title and logo. finishItem cleans the fields with cleanField,
 * cleanDescription and webAddress and picks a photo. If the reader stops on an error, the rest is
 * split at item tags and read by scanItem as plain text. Helpers for feed-list text and cache file
 * names close the file.
 */
#include "online/rssfeed.h"

#include "platform/textfile.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>

namespace velmo {

namespace {

// HTML's named entities as news feeds use them. Unknown names stay as written.
const QHash<QString, char32_t> &htmlEntities()
{
    // Names are matched exactly and case-sensitively, so a capitalised name and its lower-case
    // form are separate entries.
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
    // The ";" must lie at most 12 characters after the "&". For example, "&hellip;" has its ";" 7
    // places on and passes, while a bare "&" followed by a ";" far away in the text is no
    // reference.
    const qsizetype semi = text.indexOf(u';', i + 1);
    if (semi < 0 || semi - i > 12)
        return std::nullopt;
    const QStringView body = text.mid(i + 1, semi - i - 1);
    if (body.isEmpty())
        return std::nullopt;
    // "#228" is read as decimal and "#xE4" as hex. Zero, values above 0x10FFFF and the surrogate
    // range are refused, since none of them is a character. The length counts from "&" to ";":
    // "&#228;" gives 6.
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
    // Nearly every feed is clean UTF-8: one pass of the decoder does it. A
    // replacement character already in the bytes takes the slow road, which
    // reads its bytes as code page 1252 like any other doubtful sequence.
    // Byte order marks are dropped wherever they are (glued feeds carry one
    // per part), as the slow road does. A cut sequence at the end is an error too.
    {
        // Stateless keeps no half sequence between calls. ConvertInitialBom turns a leading byte
        // order mark into U+FEFF, which the remove below deletes along with any later marks.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString whole = utf8(bytes);
        if (!utf8.hasError() && !whole.contains(QChar::ReplacementCharacter))
            return whole.remove(QChar(0xFEFF));
    }
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        // ASCII bytes are copied a whole run at a time without decoding.
        if (b < 0x80) {
            qsizetype end = i + 1;
            while (end < n && p[end] < 0x80)
                ++end;
            out.append(QLatin1StringView(reinterpret_cast<const char *>(p + i), end - i));
            i = end;
            continue;
        }
        // The lead byte gives the sequence length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
        // gives 4. Continuation and other bytes give 0 and are read as code page 1252. For
        // example, C3 A4 passes, while a lone E4 followed by ASCII fails the continuation check.
        int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = len > 0 && i + len <= n;
        for (int k = 1; valid && k < len; ++k)
            valid = (p[i + k] & 0xC0) == 0x80;
        if (valid) {
            const QString piece = QString::fromUtf8(reinterpret_cast<const char *>(p + i), len);
            // A well-formed but overlong or surrogate sequence decodes to the replacement
            // character. Its bytes are then taken one by one as code page 1252.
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
    // Only the first 300 bytes are examined, read as Latin-1, so the declaration can be found
    // whatever the real encoding is.
    const bool singleByte = declared.match(QString::fromLatin1(bytes.left(300))).hasMatch();
    const QString text = singleByte ? decodeCp1252(bytes) : decodeMixed(bytes);
    // A leading byte order mark is skipped. When there is no "<" at all the result is empty and
    // ParseRSS returns an empty feed.
    const qsizetype first = text.indexOf(u'<', text.startsWith(QChar(0xFEFF)) ? 1 : 0);
    if (first < 0)
        return {};

    // Ordinary characters are copied a run at a time; only the ones that
    // need a decision end a run.
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const QStringView all(text);
    const qsizetype n = text.size();
    qsizetype run = first;
    // Appends the pending run from run up to upTo; an empty run adds nothing.
    const auto flush = [&](qsizetype upTo) {
        if (upTo > run)
            out.append(all.sliced(run, upTo - run));
    };
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = all[i].unicode();
        // Ordinary characters only extend the current run; control characters, "&", "<" and the
        // two non-characters need a decision.
        if (c >= 0x20 && c != u'&' && c != u'<' && c != 0xFFFE && c != 0xFFFF)
            continue;
        // Tab, line feed and carriage return are the only control characters XML allows, so they
        // stay in the run.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c == u'<') {
            // Other tags stay in the run. A CDATA section is copied character by character without
            // its control characters, and one with no "]]>" runs to the end of the text.
            if (!all.sliced(i).startsWith(u"<![CDATA["))
                continue;
            flush(i);
            qsizetype end = text.indexOf(QStringLiteral("]]>"), i + 9);
            end = end < 0 ? n : end + 3;
            for (qsizetype k = i; k < end; ++k) {
                const QChar d = all[k];
                if (d.unicode() >= 0x20 || d == u'\t' || d == u'\n' || d == u'\r')
                    out.append(d);
            }
            // Set to end - 1 so that the loop's ++i continues right after the section.
            i = end - 1;
            run = end;
            continue;
        }
        flush(i);
        run = i + 1;
        if (c != u'&')
            continue; // a control character or a non-character: dropped
        const QStringView rest = all.sliced(i);
        if (rest.startsWith(u"&amp;") || rest.startsWith(u"&lt;") || rest.startsWith(u"&gt;") ||
            rest.startsWith(u"&quot;") || rest.startsWith(u"&apos;")) {
            // Setting run to i puts the "&" back at the start of the next run instead of dropping
            // it.
            run = i; // the XML reader's own: it stays
            continue;
        }
        if (const auto ref = entityAt(all, i)) {
            // Numeric references pass; named ones become numbers the reader knows.
            const char32_t code = ref->second.toUcs4().value(0);
            // The whole reference is skipped. A numeric reference in hex comes out in decimal, so
            // "&#x41;" becomes "&#65;", and a named one becomes its decimal code.
            i += ref->first - 1;
            run = i + 1;
            // For example, "&#7;" disappears completely rather than reaching the reader as a
            // forbidden character.
            if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
                continue; // a control character the XML reader would stop at
            out.append(u"&#");
            out.append(QString::number(uint(code)));
            out.append(u';');
            continue;
        }
        // An "&" that starts no known reference is escaped, so "AT&T" reaches the reader as
        // "AT&amp;T" and comes back out as "AT&T".
        out.append(QLatin1StringView("&amp;"));
    }
    flush(n);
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
    // Surrounding blanks are removed first; a blank or empty address counts as none.
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed);
    // A relative address is resolved against the feed's address only when that address is valid;
    // otherwise it stays relative and fails isWebAddress.
    if (url.isRelative() && base.isValid())
        url = base.resolved(url);
    if (!isWebAddress(url))
        return {};
    // The result is encoded in full and then cut to kMaxUrl characters.
    return cut(url.toString(QUrl::FullyEncoded), TRSSItemList::kMaxUrl);
}

QString firstImgSrc(const QString &html)
{
    // Most descriptions hold no picture: a look at each "<" spares the pattern.
    const QStringView all(html);
    // The cheap scan stops at the first "<" followed by "img" in any case. Only then does the
    // regular expression run.
    bool maybe = false;
    for (qsizetype i = html.indexOf(u'<'); i >= 0 && !maybe; i = html.indexOf(u'<', i + 1))
        maybe = all.sliced(i + 1).startsWith(u"img", Qt::CaseInsensitive);
    if (!maybe)
        return {};
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(html);
    if (!m.hasMatch())
        return {};
    // The three groups are the double-quoted, single-quoted and unquoted forms of src. The first
    // non-empty one is returned, so src="" gives nothing.
    for (int g = 1; g <= 3; ++g)
        if (!m.captured(g).isEmpty())
            return m.captured(g);
    return {};
}

bool isImageType(const QString &type)
{
    // A missing type counts as a picture, so enclosures without a type attribute are accepted.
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
    // A present description wins over content even when it is empty, because only hasDescription
    // is checked.
    const QString html = raw.hasDescription ? raw.description
                         : raw.hasContent   ? raw.content
                                            : QString();
    item.Description = cut(cleanDescription(html), TRSSItemList::kMaxDescription);

    QString photo;
    // Photo order: the enclosure, the media element, the image url, then the first img in the
    // description. The first that gives a web address is used; with none, kNoPhotoUrl is used.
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
    // *found reports only whether the opening tag was found. Without a closing tag, the rest of
    // the text is taken.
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
    // Removes the markers wherever they stand, but keeps the text between them.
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
    // "&amp;" is undone last, so "&amp;lt;" becomes "&lt;" and not "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// The value of one of the attributes the plain road reads: "url", "type", "href".
QString attribute(const QString &tag, QLatin1StringView name)
{
    // The three expressions are compiled once; any name other than "url" or "type" reads href.
    const auto pattern = [](const char *attr) {
        return QRegularExpression(
            QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')").arg(QLatin1String(attr)));
    };
    static const QRegularExpression url = pattern("url");
    static const QRegularExpression type = pattern("type");
    static const QRegularExpression href = pattern("href");
    const QRegularExpression &re = name == u"url" ? url : name == u"type" ? type : href;
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    // Group 1 is the double-quoted value and group 2 the single-quoted one.
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

RawItem scanItem(const QString &piece)
{
    RawItem raw;
    bool found = false;
    // found is shared by all calls of the lambda; has, when given, gets the result of this call.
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
        // Atom's <link href=...> form is used only when no <link>...</link> pair was found.
        const qsizetype at = piece.indexOf(QStringLiteral("<link "));
        if (at >= 0) {
            const QString tag = piece.mid(at, piece.indexOf(u'>', at) - at);
            raw.link = xmlUnescape(attribute(tag, QLatin1StringView("href")));
        }
    }
    raw.description = field("description", &raw.hasDescription);
    if (!raw.hasDescription)
        raw.description = field("summary", &raw.hasDescription);
    raw.content = field("content:encoded", &raw.hasContent);
    raw.category = field("category", &raw.hasCategory);
    // Only the first <enclosure> is looked at, and only when its type is empty or starts with
    // "image/".
    const qsizetype enc = piece.indexOf(QStringLiteral("<enclosure"));
    if (enc >= 0) {
        const QString tag = piece.mid(enc, piece.indexOf(u'>', enc) - enc);
        if (isImageType(attribute(tag, QLatin1StringView("type"))))
            raw.enclosure = xmlUnescape(attribute(tag, QLatin1StringView("url")));
    }
    // media:content is tried first. A thumbnail is used only while raw.media is still empty.
    for (const char *media : {"<media:content", "<media:thumbnail"}) {
        const qsizetype at = piece.indexOf(QLatin1String(media));
        if (at >= 0 && raw.media.isEmpty()) {
            const QString tag = piece.mid(at, piece.indexOf(u'>', at) - at);
            raw.media = xmlUnescape(attribute(tag, QLatin1StringView("url")));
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
    // The scheme is compared in lower case, so "HTTP" counts. The address must also have a host.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString decodeEntities(const QString &text)
{
    // Text without any "&" is returned unchanged without copying.
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    qsizetype run = 0;
    while (amp >= 0) {
        if (const auto ref = entityAt(all, amp)) {
            out.append(all.sliced(run, amp - run));
            out.append(ref->second);
            run = amp + ref->first;
            amp = text.indexOf(u'&', run);
        } else {
            // An unknown or malformed reference stays as written; the search moves on from the
            // next character.
            amp = text.indexOf(u'&', amp + 1);
        }
    }
    out.append(all.sliced(run));
    return out;
}

namespace {
QString stockPhrases(QString text)
{
    // Fixed teaser markers become a blank, and "+++" separators become a full stop.
    text.replace(QStringLiteral("[mehr]"), QStringLiteral(" "));
    text.replace(QStringLiteral("mehr..."), QStringLiteral(" "));
    text.replace(QStringLiteral("+++"), QStringLiteral("."));
    return text;
}

// Text that went through a UTF-8 to code page round trip once too often
// ("Ã¤" for "ä") is decoded once more.
QString secondUtf8Pass(const QString &text)
{
    // Any character above 0xFF means the text did not come from such a round trip, and no
    // character at or above 0x80 means there is nothing to fix.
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
    // When the Latin-1 bytes are not valid UTF-8, the text is kept as it is; a lone "ü", for
    // example, stays "ü".
    return decoded.contains(QChar::ReplacementCharacter) ? text : decoded;
}
} // namespace

QString cleanField(const QString &text)
{
    // Entities are decoded before the paragraph tags are removed, so escaped paragraph tags are
    // removed too.
    QString out = decodeEntities(text);
    out.remove(QStringLiteral("<p>"));
    out.remove(QStringLiteral("</p>"));
    return stockPhrases(out).trimmed();
}

QString stripTags(const QString &html)
{
    // These block tags become a single blank, so words on either side of them do not run together.
    static const QLatin1StringView blocks[] = {
        QLatin1StringView("br"),         QLatin1StringView("p"),  QLatin1StringView("div"),
        QLatin1StringView("li"),         QLatin1StringView("ul"), QLatin1StringView("ol"),
        QLatin1StringView("h1"),         QLatin1StringView("h2"), QLatin1StringView("h3"),
        QLatin1StringView("h4"),         QLatin1StringView("h5"), QLatin1StringView("h6"),
        QLatin1StringView("tr"),         QLatin1StringView("td"), QLatin1StringView("table"),
        QLatin1StringView("blockquote"), QLatin1StringView("hr")};
    QString out;
    out.reserve(html.size());
    const QStringView all(html);
    const qsizetype n = html.size();
    qsizetype run = 0; // start of the text not yet copied
    for (qsizetype i = html.indexOf(u'<'); i >= 0 && i < n; i = html.indexOf(u'<', i + 1)) {
        const QChar next = i + 1 < n ? all[i + 1] : QChar();
        // A "<" not followed by a letter, "/", "!" or "?" is literal text; "a < b" stays as it is.
        if (!(next.isLetter() || next == u'/' || next == u'!' || next == u'?'))
            continue;
        out.append(all.sliced(run, i - run));
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0) {
            // An open tag to the end: nothing after it is text.
            return out;
        }
        QStringView tag = all.mid(i + 1, close - i - 1);
        if (tag.startsWith(u'/'))
            tag = tag.mid(1);
        qsizetype nameEnd = 0;
        // The name ends at the first character that is not a letter or digit and is compared in
        // lower case: "<BR/>" gives "br".
        while (nameEnd < tag.size() && tag[nameEnd].isLetterOrNumber())
            ++nameEnd;
        const QString name = tag.left(nameEnd).toString().toLower();
        bool block = false;
        for (const QLatin1StringView b : blocks)
            block = block || name == b;
        // No blank is added when the output already ends in one, so "</p><p>" gives a single
        // blank.
        if (block && !out.endsWith(u' '))
            out.append(u' ');
        i = close;
        run = close + 1;
    }
    out.append(all.sliced(run));
    return out;
}

namespace {
// What "\s+" replaced by one blank did: every run of ASCII white space
// (tab, line feed, vertical tab, form feed, carriage return, blank)
// becomes a single blank; other spaces stay.
QString collapseBlanks(const QString &text)
{
    // The range from \t to \r covers the codes 9 to 13.
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!blank(all[i].unicode()))
            continue;
        qsizetype end = i + 1;
        while (end < n && blank(all[end].unicode()))
            ++end;
        if (end - i == 1 && all[i] == u' ')
            continue; // a single blank stays as it is
        out.append(all.sliced(run, i - run));
        out.append(u' ');
        run = end;
        i = end - 1;
    }
    out.append(all.sliced(run));
    return out;
}
} // namespace

QString cleanDescription(const QString &text)
{
    // A fixed navigation line that some descriptions carry is removed whole.
    static const QString faz = QStringLiteral(
        "FAZ.NET - Homepage  | Politik  | Gesellschaft  | Wirtschaft  | Finanzmarkt  | Sport  | "
        "Feuilleton  | Reise  | Wissen  | Auto  | Computer");
    // Markup escaped twice arrives as "&lt;b&gt;": it is decoded, then stripped.
    QString out = stockPhrases(stripTags(decodeEntities(text)));
    out.remove(faz);
    // No-break spaces become blanks. The collapse does not count them as white space, so this lets
    // them merge with the blanks beside them.
    out.replace(QChar(0xA0), u' ');
    return collapseBlanks(secondUtf8Pass(out)).trimmed();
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
    // itemDepth is the depth of the open item's element; fields are taken only from its direct
    // children.
    int itemDepth = -1;
    QString capture;
    int captureDepth = -1;
    QString captureName;
    bool titleTaken = false;
    bool logoTaken = false;
    bool sawChannel = false;
    int held = 0;
    bool overflow = false;

    // Inside an item the first value of each field wins. Outside an item the channel title is
    // taken once; the logo comes from url or logo until one gives a web address; icon is used only
    // while there is still no logo.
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
            // Set only when the address is usable, so a later url or logo element can still supply
            // the logo.
            logoTaken = !feed.LogoURL.isEmpty();
        } else if (name == u"icon" && feed.LogoURL.isEmpty()) {
            feed.LogoURL = webAddress(text, feedUrl);
        }
    };

    while (!xml.atEnd()) {
        // Taken before readNext, so itemStart points at the item's start tag for the plain-text
        // fallback.
        const qsizetype before = xml.characterOffset();
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            const QString parent = path.value(path.size() - 1);
            path << name;
            const int depth = int(path.size());
            // The root must be rss, RDF or feed; any other root ends the parse with no items.
            if (path.size() == 1 && name != u"rss" && name != u"rdf:RDF" && name != u"RDF" &&
                name != u"feed")
                break; // not a news feed
            if (name == u"channel" || (name == u"feed" && depth == 1))
                sawChannel = true;
            // An item element inside an open item is treated as an ordinary element. Reaching
            // kMaxItems sets overflow and ends the walk, which also rules out the fallback below.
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
            // Markup inside a captured field adds a blank and is otherwise skipped.
            if (captureDepth >= 0) {
                // Markup inside a field (Atom's xhtml): its text counts, its
                // elements part the words.
                capture += u' ';
                continue;
            }
            const QXmlStreamAttributes attrs = xml.attributes();
            if (item) {
                // Only a direct child link with an href: rel empty or alternate gives the link,
                // and rel enclosure with a picture type gives the enclosure.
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
                    // A thumbnail always counts as a picture. content counts when medium is image,
                    // or, with no medium, when its type is empty or starts with "image/".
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
                // A url inside an image element counts at any depth inside the item.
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
            // A field is committed when its own element closes, not when a nested element does.
            if (captureDepth == depth)
                commitCapture();
            // Closing the item's element finishes it, so items are added in document order.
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
        // The split removes the start tags. Text before the first item becomes a piece, but it
        // counts only if it holds an end tag.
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
    // A channel or feed element, or any item, marks the document as a feed.
    feed.isFeed = sawChannel || !feed.Items.isEmpty();
    // One more than the number of items: three items give 4.
    feed.Count = int(feed.Items.size()) + 1;
    return feed;
}

FeedAddress splitFeedValue(const QString &value)
{
    // A value starting with "http" is all address. "News=http…" splits at the first "=http" into
    // the name "News" and the address. Anything else is taken whole as the address, with an empty
    // name.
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
    // Each line is split at its first "=", so any later "=" stays in the value. Lines without "=",
    // empty ones included, are skipped.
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
    // Each of the nine characters that file names cannot hold becomes ".".
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, u'.');
    const QByteArray utf8 = name.toUtf8();
    // A name of up to 255 UTF-8 bytes is used as it is. A longer one is cut to at most 200 bytes,
    // then "." and the 40 hex characters of the full address's SHA-1 are appended, giving at most
    // 241 bytes. The same address always gives the same name.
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
