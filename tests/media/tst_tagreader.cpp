/*
 * Tests TagReader's bitrate detection, track-info lines and embedded-picture extraction against
 * files built in temporary folders. The helpers in the anonymous namespace assemble raw MPEG
 * frames, padding-only ID3v2 tags, JPEG images and a minimal FLAC stream byte by byte. Each test
 * writes these bytes to a QTemporaryDir and, where needed, adds tags through TagLib inside an
 * inner scope, so the TagLib file object is saved and destroyed before a fresh TagReader opens the
 * path. Expected values are exact strings or byte arrays, and an empty result stands for "nothing
 * found".
 */
#include "media/tagreader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

using namespace velmo;

namespace {

// MPEG-1 Layer III frames of silence: 44.1 kHz, the given bit rate index
// (9 = 128 kbit/s, 11 = 192 kbit/s), stereo or mono. `mark` goes where a
// VBR or "Info" header would be written into the first frame.
QByteArray mpegFrames(int rateIndex, bool mono, int count, const QByteArray &mark = {},
                      int markAt = -1)
{
    // Bit rates in kbit/s, indexed by the 4-bit bitrate index of an MPEG-1 Layer III header;
    // callers pass 9 or 11.
    static const int rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // Layer III frame size is 144 * bitrate / sample rate with the padding bit clear, truncated:
    // index 9 gives 18432000 / 44100 = 417 bytes, index 11 gives 27648000 / 44100 = 626 bytes.
    const int length = 144 * rates[rateIndex] * 1000 / 44100;
    QByteArray frame(length, '\0');
    // 0xFF and 0xFB form the 11-bit sync, then MPEG-1, Layer III and no CRC.
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    // The bitrate index sits in the high nibble; sample-rate index 0 (44.1 kHz) and the padding
    // bit stay zero.
    frame[2] = char(rateIndex << 4);
    // Channel mode bits 11 mark mono and 00 mark stereo.
    frame[3] = char(mono ? 0xC0 : 0x00);
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame;
    if (!mark.isEmpty())
        out.replace(markAt < 0 ? (mono ? 21 : 36) : markAt, mark.size(), mark);
    return out;
}

// An ID3v2.4 tag holding only padding, `size` bytes after its header.
QByteArray emptyId3v2(int size)
{
    // "ID3", version 4, revision 0, no flags; the size bytes follow.
    QByteArray tag("ID3\x04\x00\x00", 6);
    // The tag size is syncsafe, 7 bits per byte with the top bit clear: 300 = 2 * 128 + 44 gives
    // 0, 0, 2, 44.
    tag += char((size >> 21) & 0x7F);
    tag += char((size >> 14) & 0x7F);
    tag += char((size >> 7) & 0x7F);
    tag += char(size & 0x7F);
    return tag + QByteArray(size, '\0');
}

// Returns an empty string when the file cannot be opened or is written short, so the test then
// queries an empty path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Goes through a wide string so text outside Latin-1 reaches TagLib unchanged.
TagLib::String ts(const QString &s)
{
    return TagLib::String(s.toStdWString());
}

// The tests compare the reader's result with these exact encoded bytes, not with decoded pixels.
QByteArray jpeg(const QColor &colour, int size = 8)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

void addPicture(TagLib::ID3v2::Tag *tag, const QByteArray &data,
                TagLib::ID3v2::AttachedPictureFrame::Type type)
{
    // addFrame hands the frame over to the tag, which owns it from then on.
    auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/jpeg");
    frame->setType(type);
    frame->setPicture(TagLib::ByteVector(data.constData(), uint(data.size())));
    tag->addFrame(frame);
}

// The smallest FLAC stream TagLib accepts: the marker and a STREAMINFO
// block (44.1 kHz, stereo, 16 bits), no audio frames.
QByteArray bareFlac()
{
    QByteArray out("fLaC");
    // 0x80 sets the last-block flag with block type 0 (STREAMINFO), and 0x22 is the 34-byte
    // length.
    out += QByteArray("\x80\x00\x00\x22", 4); // last block, STREAMINFO, 34 bytes
    QByteArray info(34, '\0');
    info[0] = 0x10; // minimum block size 4096
    info[2] = 0x10; // maximum block size 4096
    // 44100 Hz (20 bits), 2 channels - 1 (3 bits), 16 bits - 1 (5 bits)
    info[10] = char(0x0A);
    // The bits run 0000 1010 1100 0100 0100 for 44100, then 001 for channels, then 01111 for bits
    // per sample. Packed, these give 0x0A, 0xC4, 0x42 and 0xF0, whose low nibble opens a zero
    // total-sample count.
    info[11] = char(0xC4);
    info[12] = char(0x42);
    info[13] = char(0xF0);
    return out + info;
}

} // namespace

class TstTagReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs raw file bytes with the expected bitrate text; an empty string means no
    // usable frame was found.
    void bitrateOfTheFirstFrame_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("128 CBR, no marks") << mpegFrames(9, false, 3) << "128 kBit/sec";
        // The 300 padding bytes must be skipped by their declared size before the frames are
        // searched.
        QTest::newRow("192 after an ID3v2 tag")
            << emptyId3v2(300) + mpegFrames(11, false, 3) << "192 kBit/sec";
        // "Info" at the Xing position still counts as constant bit rate.
        QTest::newRow("Info is LAME's mark on CBR")
            << mpegFrames(11, false, 3, "Info") << "192 kBit/sec";
        QTest::newRow("Xing stereo") << mpegFrames(9, false, 3, "Xing") << "variable b/r";
        QTest::newRow("Xing mono sits earlier") << mpegFrames(9, true, 3, "Xing") << "variable b/r";
        // A mono frame carries its Xing mark at 21, so at 36 the mark falls inside the audio data
        // and the frame reads as 128 CBR.
        QTest::newRow("Xing at the stereo place of a mono frame is audio")
            << mpegFrames(9, true, 3, "Xing", 36) << "128 kBit/sec";
        // The VBRI mark is always placed at offset 36, even in this stereo frame.
        QTest::newRow("VBRI") << mpegFrames(9, false, 3, "VBRI", 36) << "variable b/r";
        QTest::newRow("a stray sync before the frames")
            << QByteArray("\xFF\xFB\x90\x00junk", 8) + mpegFrames(11, false, 3) << "192 kBit/sec";
        QTest::newRow("garbage") << QByteArray(5000, '\x5A') << "";
        // A single plausible header with no second frame behind it yields nothing.
        QTest::newRow("a lone sync in garbage")
            << QByteArray(100, 'x') + QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(900, 'y')
            << "";
        QTest::newRow("an Ogg page") << QByteArray("OggS\0\2", 6) + QByteArray(2000, '\0') << "";
        QTest::newRow("empty") << QByteArray() << "";
        // Only 20 of the tag's 310 bytes are kept, so the header announces 300 bytes the file
        // lacks.
        QTest::newRow("tag that claims more than the file") << emptyId3v2(300).left(20) << "";
    }
    void bitrateOfTheFirstFrame()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("t.mp3"), bytes);
        QCOMPARE(TagReader().getbitrate(path), expected);
    }

    // A big picture inside the tag is skipped, not searched through.
    void bitrateAfterALargeTag()
    {
        QTemporaryDir dir;
        // The 3 MiB tag has size bytes 1, 64, 0, 0 (3145728 >> 21 = 1, (>> 14) & 0x7F = 64).
        const QString path = write(dir, QStringLiteral("big.mp3"),
                                   emptyId3v2(3 * 1024 * 1024) + mpegFrames(11, false, 2));
        QCOMPARE(TagReader().getbitrate(path), QStringLiteral("192 kBit/sec"));
        // A missing file gives an empty string, not an error.
        QCOMPARE(TagReader().getbitrate(dir.filePath(QStringLiteral("missing.mp3"))), QString());
    }

    void trackLines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        QTest::addColumn<uint>("year");
        QTest::addColumn<QStringList>("expected");
        // Lines come in the order title, artist, album, "Track N", year, content group (TIT1),
        // subtitle (TIT3). The other rows show that an empty group and year 0 produce no line at
        // all.
        QTest::newRow("fully tagged")
            << "Harbour Wind"
            << "Coastal Set" << 2019u
            << QStringList{"Harbour Wind", "Aurora Lanes", "Northern Roads", "Track 2",
                           "2019",         "Coastal Set",  "Live take"};
        QTest::newRow("no content group, no year")
            << "Harbour Wind"
            << "" << 0u
            << QStringList{"Harbour Wind", "Aurora Lanes", "Northern Roads", "Track 2",
                           "Live take"};
        QTest::newRow("a title with a line break stays one line")
            << "First\r\nLight"
            << "" << 0u
            << QStringList{"First  Light", "Aurora Lanes", "Northern Roads", "Track 2",
                           "Live take"};
        QTest::newRow("rich text is just text")
            << "<img src=x>"
            << "" << 0u
            << QStringList{"<img src=x>", "Aurora Lanes", "Northern Roads", "Track 2", "Live take"};
        QTest::newRow("a long title is cut")
            << QString(300, QLatin1Char('w')) << "" << 0u
            << QStringList{QString(255, QLatin1Char('w')), "Aurora Lanes", "Northern Roads",
                           "Track 2", "Live take"};
    }
    void trackLines()
    {
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(uint, year);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("t.mp3"), mpegFrames(9, false, 4));
        {
            // Passing false skips audio-property reading. The scope closes the file before
            // TagReader reads it.
            TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
            TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
            tag->setTitle(ts(title));
            tag->setArtist("Aurora Lanes");
            tag->setAlbum("Northern Roads");
            tag->setTrack(2);
            tag->setYear(year); // written as TDRC
            if (!group.isEmpty()) {
                auto *frame = new TagLib::ID3v2::TextIdentificationFrame("TIT1");
                frame->setText(ts(group));
                tag->addFrame(frame);
            }
            auto *sub = new TagLib::ID3v2::TextIdentificationFrame("TIT3");
            sub->setText("Live take");
            tag->addFrame(sub);
            QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
        }
        QCOMPARE(TagReader().ReadTrackInfo(path), expected);
        // The tag does not hide the audio behind it.
        QCOMPARE(TagReader().getbitrate(path), QStringLiteral("128 kBit/sec"));
    }

    // ID3v1 is read only when there is no ID3v2 tag; no tag, no lines.
    void id3v1OnlyWithoutId3v2()
    {
        QTemporaryDir dir;
        const QString v1 = write(dir, QStringLiteral("v1.mp3"), mpegFrames(9, false, 4));
        const QString both = write(dir, QStringLiteral("both.mp3"), mpegFrames(9, false, 4));
        const QString none = write(dir, QStringLiteral("none.mp3"), mpegFrames(9, false, 4));
        // Both files get the same ID3v1 tag; only "both" also gets an ID3v2 title.
        for (const QString &path : {v1, both}) {
            TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
            TagLib::ID3v1::Tag *tag = file.ID3v1Tag(true);
            tag->setTitle("Old Title");
            tag->setArtist("Old Artist");
            tag->setYear(1999);
            if (path == both)
                file.ID3v2Tag(true)->setTitle("New Title");
            // Not duplicated: the ID3v2 tag keeps only its own title.
            QVERIFY(file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers,
                              TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
        }
        // The v1 album and track are never set, so no lines appear for them.
        QCOMPARE(TagReader().ReadTrackInfo(v1), (QStringList{"Old Title", "Old Artist", "1999"}));
        // When an ID3v2 tag exists the v1 fields are not read, so the old artist and year are
        // absent.
        QCOMPARE(TagReader().ReadTrackInfo(both), QStringList{"New Title"});
        QCOMPARE(TagReader().ReadTrackInfo(none), QStringList());
        QCOMPARE(TagReader().ReadTrackInfo(dir.filePath(QStringLiteral("missing.mp3"))),
                 QStringList());
    }

    void embeddedPictures()
    {
        QTemporaryDir dir;
        const QByteArray red = jpeg(Qt::red);
        const QByteArray blue = jpeg(Qt::blue);

        // ID3v2: the front cover even when another picture comes first.
        const QString mp3 = write(dir, QStringLiteral("a.mp3"), mpegFrames(9, false, 4));
        const QString onlyBack = write(dir, QStringLiteral("b.mp3"), mpegFrames(9, false, 4));
        {
            TagLib::MPEG::File file(QFile::encodeName(mp3).constData(), false);
            // The back cover is added before the front cover, so taking the first frame would
            // return red instead of blue.
            addPicture(file.ID3v2Tag(true), red, TagLib::ID3v2::AttachedPictureFrame::BackCover);
            addPicture(file.ID3v2Tag(true), blue, TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
            TagLib::MPEG::File other(QFile::encodeName(onlyBack).constData(), false);
            addPicture(other.ID3v2Tag(true), red, TagLib::ID3v2::AttachedPictureFrame::BackCover);
            QVERIFY(other.save(TagLib::MPEG::File::ID3v2));
        }
        QCOMPARE(TagReader().embeddedPicture(mp3), blue);
        // With no front cover, the only picture present is returned.
        QCOMPARE(TagReader().embeddedPicture(onlyBack), red);

        // FLAC's own picture blocks.
        const QString flac = write(dir, QStringLiteral("c.flac"), bareFlac());
        {
            TagLib::FLAC::File file(QFile::encodeName(flac).constData(), false);
            // Confirms that bareFlac() is accepted as a FLAC stream before a picture block is
            // added to it.
            QVERIFY(file.isValid());
            auto *picture = new TagLib::FLAC::Picture;
            picture->setType(TagLib::FLAC::Picture::FrontCover);
            picture->setMimeType("image/jpeg");
            picture->setData(TagLib::ByteVector(red.constData(), uint(red.size())));
            // The file takes ownership of the picture.
            file.addPicture(picture);
            QVERIFY(file.save());
        }
        QCOMPARE(TagReader().embeddedPicture(flac), red);

        const QString plain = write(dir, QStringLiteral("d.mp3"), mpegFrames(9, false, 4));
        QVERIFY(!TagReader().hasEmbeddedPicture(plain));
        QVERIFY(TagReader().hasEmbeddedPicture(mp3));
        const QString text = write(dir, QStringLiteral("e.mp3"), "not audio at all");
        // A file that is not audio reports no picture rather than failing.
        QVERIFY(!TagReader().hasEmbeddedPicture(text));
    }

    // MP4 covers: the demo film serves as a real MP4 to write one into.
    void mp4Cover()
    {
        QTemporaryDir dir;
        const QString mp4 = dir.filePath(QStringLiteral("film.m4a"));
        // VELMO_DEFAULT_DATA_DIR comes from the build; the test needs a real MP4 container because
        // TagLib cannot create one from nothing.
        QVERIFY(QFile::copy(QStringLiteral(VELMO_DEFAULT_DATA_DIR "/videos/Colour Bars.mp4"), mp4));
        // Makes the copy owner-writable so file.save() can rewrite it, whatever permissions came
        // from the source.
        QFile(mp4).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!TagReader().hasEmbeddedPicture(mp4));
        const QByteArray green = jpeg(Qt::green);
        {
            TagLib::MP4::File file(QFile::encodeName(mp4).constData(), false);
            QVERIFY(file.isValid());
            TagLib::MP4::CoverArtList covers;
            covers.append(
                TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG,
                                      TagLib::ByteVector(green.constData(), uint(green.size()))));
            // "covr" is the MP4 item that holds cover art.
            file.tag()->setItem("covr", covers);
            QVERIFY(file.save());
        }
        QCOMPARE(TagReader().embeddedPicture(mp4), green);
    }

    // A picture over the cap is not handed out.
    void oversizedPictureIsRefused()
    {
        QTemporaryDir dir;
        const QString mp3 = write(dir, QStringLiteral("huge.mp3"), mpegFrames(9, false, 4));
        {
            TagLib::MPEG::File file(QFile::encodeName(mp3).constData(), false);
            addPicture(file.ID3v2Tag(true),
                       jpeg(Qt::red) + QByteArray(TagReader::kMaxPictureBytes, '\0'),
                       TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
        }
        QVERIFY(TagReader().embeddedPicture(mp3).isEmpty());
        // The oversized picture still sits inside the tag, which must be skipped by its size to
        // reach the audio.
        QCOMPARE(TagReader().getbitrate(mp3), QStringLiteral("128 kBit/sec"));
    }
};

// Creates only a QCoreApplication, since these tests open no windows.
QTEST_GUILESS_MAIN(TstTagReader)
#include "tst_tagreader.moc"
