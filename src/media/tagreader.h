#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmo {

// The tag fields the now-playing lines show, as texts, empty when absent.
// `Genre` is the content group (ID3v2 TIT1), which the track lines have
// always shown under that name.
struct TrackTags
{
    QString Title;
    QString Artist;
    QString Album;
    QString Track;
    QString Year;
    QString Genre;
    QString SubTitle;
};

// Reads what a music file says about itself: its tags (TagLib), the bit
// rate of its first MPEG audio frame (our own reader), and a cover picture
// stored inside it. No widgets; every text is outside text, so lines are
// cut to a bounded length and hold no control characters.
class TagReader
{
public:
    // An MPEG file with an ID3v2 tag reads that tag, one without reads its
    // ID3v1 tag; other formats read their own (Vorbis comments, MP4, ASF...).
    TrackTags read(const QString &path) const;

    // The lines added below the folder and name: title, artist, album,
    // "Track " + number, year, genre, subtitle, each only when not empty.
    QStringList ReadTrackInfo(const QString &path) const;

    // "192 kBit/sec", "variable b/r", or empty when the file has no MPEG
    // audio frame where one is expected.
    QString getbitrate(const QString &path) const;

    // The bytes of the picture stored in the file: the front cover, else
    // the first picture (ID3v2 APIC, FLAC and Vorbis pictures, MP4 "covr",
    // ASF WM/Picture). Empty when there is none or it is over the size cap.
    QByteArray embeddedPicture(const QString &path) const;
    bool hasEmbeddedPicture(const QString &path) const;

    static constexpr int kMaxLineLength = 255;
    static constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
};

// The MPEG audio reader on its own, for bytes in memory: the first frame
// after an ID3v2 tag, confirmed by the header of the frame that follows it
// (or the end of the data). Bit rate in kbit/s, -1 for a variable bit rate
// (a "Xing" or "VBRI" header; "Info" marks a constant one), 0 when no frame
// is found.
int mpegBitrate(const QByteArray &head);

} // namespace velmo
