/*
 * Reads a track's tags, its MPEG bitrate and its embedded cover through TagLib, with a small
 * parser for MPEG frame headers and ID3v2 tag sizes. read() takes the MPEG class for .mp3 and .mp2
 * so the ID3v2 tag is preferred over ID3v1, and otherwise uses TagLib's generic property map;
 * every text value passes through cleanLine(). getbitrate() reads raw bytes itself, skipping ID3v2
 * tags by their declared sizes before scanning for a confirmed frame. embeddedPicture() dispatches
 * on TagLib's file class and returns the front cover, else the first picture, within
 * kMaxPictureBytes.
 */
#include "media/tagreader.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace velmo {

namespace {

QString toQString(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

// Tag text is outside text: one line each, bounded.
QString cleanLine(QString text)
{
    // Control characters, newline and tab included, and Unicode line and paragraph separators all
    // become spaces, so a value stays one line.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    text = text.trimmed();
    if (text.size() > TagReader::kMaxLineLength)
        text.truncate(TagReader::kMaxLineLength);
    return text;
}

QString property(const TagLib::PropertyMap &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->second.isEmpty())
        return QString();
    // Several values under one key are joined with " / ".
    return cleanLine(toQString(it->second.toString(" / ")));
}

// A date ("2019", "2019-05-01", "2019-05-01T10:00") read as its year.
QString yearOf(const QString &date)
{
    const qsizetype cut = date.indexOf(QLatin1Char('-'));
    // cut > 0 keeps a date that starts with '-' whole; "2019-05-01" gives "2019", while "2019"
    // stays as it is.
    return cut > 0 ? date.left(cut) : date;
}

TrackTags fromProperties(const TagLib::PropertyMap &map)
{
    TrackTags t;
    t.Title = property(map, "TITLE");
    t.Artist = property(map, "ARTIST");
    t.Album = property(map, "ALBUM");
    t.Track = property(map, "TRACKNUMBER");
    t.Year = yearOf(property(map, "DATE"));
    t.Genre = property(map, "WORK");
    if (t.Genre.isEmpty())
        t.Genre = property(map, "CONTENTGROUP");
    t.SubTitle = property(map, "SUBTITLE");
    return t;
}

TrackTags fromId3v2(TagLib::ID3v2::Tag *tag)
{
    TrackTags t = fromProperties(tag->properties());
    // The content group is the frame TIT1 whatever name the library's
    // property map gives it.
    const TagLib::ID3v2::FrameList group = tag->frameListMap()["TIT1"];
    // When a TIT1 frame exists, its first value replaces whatever Genre the property map gave.
    if (!group.isEmpty())
        t.Genre = cleanLine(toQString(group.front()->toString()));
    return t;
}

QByteArray bounded(const TagLib::ByteVector &data)
{
    // Empty or larger than kMaxPictureBytes gives an empty array, which callers treat as no
    // picture.
    if (data.isEmpty() || qint64(data.size()) > TagReader::kMaxPictureBytes)
        return QByteArray();
    return QByteArray(data.data(), int(data.size()));
}

template <typename Picture> QByteArray frontOrFirst(const TagLib::List<Picture *> &pictures)
{
    for (Picture *p : pictures) {
        if (p->type() == Picture::FrontCover)
            return bounded(p->data());
    }
    // Without a front cover the first picture is used, even if it is over the cap and so comes
    // back empty.
    return pictures.isEmpty() ? QByteArray() : bounded(pictures.front()->data());
}

QByteArray xiphPicture(TagLib::Ogg::XiphComment *comment)
{
    return comment ? frontOrFirst(comment->pictureList()) : QByteArray();
}

// --- MPEG audio frame headers ---

struct FrameHeader
{
    int version = 0; // 1, 2 or 25 (MPEG 2.5)
    int layer = 0;
    int bitrate = 0; // kbit/s
    int sampleRate = 0;
    bool padding = false;
    bool mono = false;
    int length = 0; // bytes of the whole frame
};

bool parseHeader(const uchar *h, FrameHeader &f)
{
    // The first 11 bits must all be set: the frame sync.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (h[1] >> 3) & 3;
    const int layerBits = (h[1] >> 1) & 3;
    const int rateIndex = h[2] >> 4;
    const int sampleIndex = (h[2] >> 2) & 3;
    // Reserved version or layer codes, a free or invalid bitrate index and the reserved
    // sample-rate code are rejected, since no frame length follows from them.
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return false;
    // Version code 3 is MPEG 1, 2 is MPEG 2 and 0 is MPEG 2.5; layer code 3 is layer I, hence 4 -
    // code.
    f.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    f.layer = 4 - layerBits;
    static const int rates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // 2, II/III
    };
    const int table = f.version == 1 ? f.layer - 1 : (f.layer == 1 ? 3 : 4);
    f.bitrate = rates[table][rateIndex];
    static const int samples[3] = {44100, 48000, 32000};
    // MPEG 2 halves the rate and 2.5 quarters it: index 0 gives 44100, 22050 or 11025.
    f.sampleRate = samples[sampleIndex] / (f.version == 1 ? 1 : f.version == 2 ? 2 : 4);
    f.padding = h[2] & 2;
    // Channel mode 3 in the top two bits is single channel; it picks the side-information size in
    // mpegBitrate().
    f.mono = (h[3] >> 6) == 3;
    if (f.layer == 1)
        f.length = (12 * f.bitrate * 1000 / f.sampleRate + (f.padding ? 1 : 0)) * 4;
    else if (f.layer == 3 && f.version != 1)
        f.length = 72 * f.bitrate * 1000 / f.sampleRate + (f.padding ? 1 : 0);
    else
        f.length = 144 * f.bitrate * 1000 / f.sampleRate + (f.padding ? 1 : 0);
    // Rejects a length too short to go past the header.
    return f.length > 4;
}

qsizetype id3v2Length(const QByteArray &data, qsizetype at)
{
    // Needs a 10-byte header starting with the ID3 marker; 0 means no tag here.
    if (data.size() - at < 10 || data.mid(at, 3) != "ID3")
        return 0;
    const auto *h = reinterpret_cast<const uchar *>(data.constData() + at);
    // Each size byte carries 7 bits; a set top bit means this is not a tag.
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
        return 0;
    // Example: size bytes 00 00 02 01 give 2 << 7 | 1 = 257, so the tag spans 10 + 257 = 267
    // bytes, plus 10 more when the footer flag 0x10 is set.
    const qsizetype size = (qsizetype(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);
}

// How far past an ID3v2 tag the first frame is looked for.
constexpr qsizetype kSearchBytes = 64 * 1024;

// Whether an MPEG file's first bytes are a frame header confirmed by the
// next one. TagLib looks for an ID3v2 tag only before the first frame, so
// such a file holds no picture and need not be parsed for one.
bool beginsWithMpegFrame(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 4096 bytes are read, so a frame longer than that cannot be confirmed and the
    // file goes on to TagLib.
    const QByteArray head = file.read(4096);
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    FrameHeader f;
    if (head.size() < 4 || !parseHeader(bytes, f))
        return false;
    FrameHeader g;
    // The second header must match in version, layer and sample rate; one matching header alone
    // could be chance bytes.
    return f.length > 0 && f.length + 4 <= head.size() && parseHeader(bytes + f.length, g) &&
           g.version == f.version && g.layer == f.layer && g.sampleRate == f.sampleRate;
}

bool isMpegName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("mp2"), Qt::CaseInsensitive) == 0;
}

} // namespace

int mpegBitrate(const QByteArray &head)
{
    qsizetype start = 0;
    // Back-to-back tags are all skipped; each returned length is at least 10, so the loop always
    // advances.
    while (const qsizetype tag = id3v2Length(head, start))
        start += tag;
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    // The scan stops 64 KiB past the tags or at the end of the data, whichever comes first.
    const qsizetype end = qMin(head.size(), start + kSearchBytes);
    for (qsizetype at = start; at + 4 <= end; ++at) {
        FrameHeader f;
        if (!parseHeader(bytes + at, f))
            continue;
        // A frame is believed when the next one follows where its length
        // says, or the data ends there.
        const qsizetype next = at + f.length;
        FrameHeader g;
        // A header whose successor would lie beyond the data is accepted unchecked.
        if (next + 4 <= head.size() && (!parseHeader(bytes + next, g) || g.version != f.version ||
                                        g.layer != f.layer || g.sampleRate != f.sampleRate))
            continue;
        // The VBR headers sit after the side information.
        const int side = f.version == 1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
        const QByteArray xing = head.mid(at + 4 + side, 4);
        // A Xing header after the side information or a VBRI header 36 bytes in marks the file as
        // variable, reported as -1; 0 means no frame was found.
        if (xing == "Xing" || head.mid(at + 36, 4) == "VBRI")
            return -1;
        return f.bitrate;
    }
    return 0;
}

TrackTags TagReader::read(const QString &path) const
{
    if (!QFileInfo(path).isFile())
        return {};
    const QByteArray name = QFile::encodeName(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mp3") || suffix == QLatin1String("mp2")) {
        // The false skips reading audio properties; taking the MPEG class directly lets an ID3v2
        // tag win over an ID3v1 tag.
        TagLib::MPEG::File file(name.constData(), false);
        if (!file.isValid())
            return {};
        if (file.hasID3v2Tag())
            return fromId3v2(file.ID3v2Tag());
        if (file.hasID3v1Tag())
            return fromProperties(file.ID3v1Tag()->properties());
        return {};
    }
    // Any other format goes through FileRef and its merged property map.
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull() || !ref.file()->isValid())
        return {};
    return fromProperties(ref.file()->properties());
}

QStringList TagReader::ReadTrackInfo(const QString &path) const
{
    const TrackTags t = read(path);
    QStringList lines;
    // Fixed order with empty values dropped; only the track number gets a "Track " prefix.
    for (const QString &line : {t.Title, t.Artist, t.Album,
                                t.Track.isEmpty() ? QString() : QStringLiteral("Track ") + t.Track,
                                t.Year, t.Genre, t.SubTitle}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QString TagReader::getbitrate(const QString &path) const
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    // Only 10-byte headers are read while skipping; each tag's body, pictures included, is jumped
    // over by seek().
    QByteArray head = file.read(10);
    // A large tag (pictures inside) is skipped, not read.
    qsizetype skip = 0;
    while (const qsizetype tag = id3v2Length(head, 0)) {
        skip += tag;
        if (!file.seek(skip))
            return QString();
        head = file.read(10);
    }
    // The data after the tags is joined to the 10 bytes already read, enough for the 64 KiB scan
    // plus a following frame.
    head += file.read(kSearchBytes + 4096);
    const int rate = mpegBitrate(head);
    if (rate == 0)
        return QString();
    return rate < 0 ? QStringLiteral("variable b/r")
                    : QString::number(rate) + QStringLiteral(" kBit/sec");
}

QByteArray TagReader::embeddedPicture(const QString &path) const
{
    // A file named .mp3 or .mp2 that opens with a confirmed frame is answered without TagLib.
    if (!QFileInfo(path).isFile() || (isMpegName(path) && beginsWithMpegFrame(path)))
        return QByteArray();
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull())
        return QByteArray();
    TagLib::File *file = ref.file();
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        if (!mpeg->hasID3v2Tag())
            return QByteArray();
        TagLib::List<TagLib::ID3v2::AttachedPictureFrame *> pictures;
        // APIC frames hold the ID3v2 pictures; the front cover wins, else the first one.
        for (TagLib::ID3v2::Frame *frame : mpeg->ID3v2Tag()->frameListMap()["APIC"]) {
            if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
                pictures.append(p);
        }
        for (auto *p : pictures) {
            if (p->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
                return bounded(p->picture());
        }
        return pictures.isEmpty() ? QByteArray() : bounded(pictures.front()->picture());
    }
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        const QByteArray own = frontOrFirst(flac->pictureList());
        // FLAC's own picture blocks come first; only without them is the Xiph comment asked.
        return own.isEmpty() ? xiphPicture(flac->xiphComment()) : own;
    }
    if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        return xiphPicture(vorbis->tag());
    if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        return xiphPicture(opus->tag());
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        TagLib::MP4::Tag *tag = mp4->tag();
        if (!tag || !tag->contains("covr"))
            return QByteArray();
        const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
        // Only the first MP4 cover is taken; its type is not checked.
        return covers.isEmpty() ? QByteArray() : bounded(covers.front().data());
    }
    if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
        TagLib::ASF::Tag *tag = asf->tag();
        if (!tag || !tag->contains("WM/Picture"))
            return QByteArray();
        const TagLib::ASF::AttributeList list = tag->attribute("WM/Picture");
        QByteArray first;
        // Invalid entries are skipped; the first valid one is kept as a fallback while the loop
        // looks for a front cover.
        for (const TagLib::ASF::Attribute &a : list) {
            const TagLib::ASF::Picture p = a.toPicture();
            if (!p.isValid())
                continue;
            if (p.type() == TagLib::ASF::Picture::FrontCover)
                return bounded(p.picture());
            if (first.isEmpty())
                first = bounded(p.picture());
        }
        return first;
    }
    return QByteArray();
}

bool TagReader::hasEmbeddedPicture(const QString &path) const
{
    // Extracts the whole picture, so a cover over the cap counts as none.
    return !embeddedPicture(path).isEmpty();
}

} // namespace velmo
