// Writes the demo music library: short chords of sine tones encoded by
// GStreamer, tagged while encoding, and cover pictures painted here. Every
// name is made up; nothing is downloaded or copied.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

#include <gst/gst.h>

namespace {

// One file in an album folder; wave is the audiotestsrc waveform name and seconds the encoded
// length.
struct Title
{
    const char *file;
    const char *title; // empty: untagged
    int track;
    int seconds;
    double root; // Hz of the chord's lowest tone
    const char *wave;
};

// coverPerTitle replaces folder.jpg with a cover beside each title; variable matters only for MP3
// titles.
struct Album
{
    const char *folder;
    const char *artist;
    const char *album;
    int year;
    QRgb colour; // cover; 0 = no cover
    QList<Title> titles;
    bool coverPerTitle = false; // the cover beside each title under its name
    bool variable = false;      // MP3 at a variable bit rate
};

// A chord of three tones (root, major third, fifth) mixed and encoded; the
// tags go to the encoder's tag setter, names never into a pipeline text.
bool encode(const QString &path, const Album &album, const Title &t)
{
    // The extension picks the format ignoring case, so "04 Signal.MP3" becomes MP3; any other
    // extension than .mp3 and .wma falls through to Ogg Vorbis.
    const bool mp3 = path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
    const bool wma = path.endsWith(QLatin1String(".wma"), Qt::CaseInsensitive);
    // Mixer, conversion to 22050 Hz mono, encoder and muxer, then the file sink; the tone sources
    // appended below link into the mixer through the "mix." reference.
    QByteArray description = "audiomixer name=mix ! audioconvert ! "
                             "audio/x-raw,rate=22050,channels=1 ! ";
    // Only the id3v2mux and vorbisenc branches are named "tagger"; the WMA branch has no such
    // element, which is why tagging below is skipped for .wma.
    if (mp3 && album.variable)
        description += "lamemp3enc target=quality quality=6 ! xingmux ! id3v2mux name=tagger";
    else if (mp3)
        description += "lamemp3enc target=bitrate bitrate=32 cbr=true ! id3v2mux name=tagger";
    else if (wma)
        description += "avenc_wmav2 bitrate=32000 ! avmux_asf";
    else
        description += "vorbisenc quality=0.0 name=tagger ! oggmux";
    description += " ! filesink name=out";
    // A root of 220 Hz gives 220, 275 and 330 Hz.
    const double ratios[] = {1.0, 1.25, 1.5};
    // Buffers of 2205 samples at 22050 Hz last 0.1 s, so seconds·10 buffers last exactly seconds:
    // 8 s means 80 buffers, the same for all three sources.
    for (double r : ratios)
        description += QStringLiteral(" audiotestsrc wave=%1 freq=%2 volume=0.2 "
                                      "samplesperbuffer=2205 num-buffers=%3 ! "
                                      "audio/x-raw,rate=22050,channels=1 ! mix.")
                           .arg(QLatin1String(t.wave))
                           .arg(t.root * r, 0, 'f', 2)
                           .arg(t.seconds * 10)
                           .toLatin1();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    // error may be unset on failure, hence the "?" fallback.
    if (!pipeline) {
        QTextStream(stderr) << "pipeline: " << (error ? error->message : "?") << "\n";
        g_clear_error(&error);
        return false;
    }
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    // Set as a property rather than written into the description, so names such as "05 Ember #5
    // (100%).ogg" need no quoting.
    g_object_set(out, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(out);
    if (*t.title && !wma) {
        GstElement *tagger = gst_bin_get_by_name(GST_BIN(pipeline), "tagger");
        GstTagSetter *setter = GST_TAG_SETTER(tagger);
        GDate *date = g_date_new_dmy(1, G_DATE_JANUARY, GDateYear(album.year));
        // REPLACE_ALL drops any tags the setter already holds; the date is 1 January of the
        // album's year.
        gst_tag_setter_add_tags(setter, GST_TAG_MERGE_REPLACE_ALL, GST_TAG_ARTIST, album.artist,
                                GST_TAG_ALBUM, album.album, GST_TAG_TITLE, t.title,
                                GST_TAG_TRACK_NUMBER, guint(t.track), GST_TAG_DATE, date, nullptr);
        // Vorbis comments take the year from the date-time tag.
        GstDateTime *when = gst_date_time_new_y(album.year);
        // APPEND adds the date-time and keeps the tags just set.
        gst_tag_setter_add_tags(setter, GST_TAG_MERGE_APPEND, GST_TAG_DATE_TIME, when, nullptr);
        gst_date_time_unref(when);
        g_date_free(date);
        gst_object_unref(tagger);
    }
    // The tags are in place before PLAYING starts the data flow.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Waits up to 120 s for end-of-stream or an error; a timeout returns null, and both that and
    // an error count as failure.
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (!ok)
        QTextStream(stderr) << "failed: " << path << "\n";
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    // Stops every element before the last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// Concentric rings and the album's name on its own colour.
QImage cover(const Album &album)
{
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = QColor::fromRgb(album.colour);
    QLinearGradient g(0, 0, 240, 240);
    // Lighter tone of the album colour at top-left, darker at bottom-right.
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(200));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    // Eight rings, radii 20, 44 … 188, around (170, 70), most of them running off the top and
    // right edges.
    for (int r = 20; r < 200; r += 24)
        p.drawEllipse(QPoint(170, 70), r, r);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"), 18, QFont::Bold);
    p.setFont(f);
    // The album name takes the band from y 150 to 190 in 18-point bold; the artist goes below in
    // 12-point regular.
    p.drawText(QRect(12, 150, 216, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(album.album));
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(12, 190, 216, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(album.artist));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication, since cover() paints text with a font.
    QGuiApplication app(argc, argv);
    gst_init(&argc, &argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: velmo_musicgen <output folder>\n";
        return 2;
    }
    const QString out = args.at(1);
    // The albums vary tags (present or empty), covers (none, one per folder, one per title),
    // folder depth (top level, nested) and format (Ogg, constant and variable MP3, WMA).
    const QList<Album> albums = {
        {"Aurora Lanes",
         "Aurora Lanes",
         "Northern Roads",
         2019,
         qRgb(40, 90, 160),
         {{"01 First Light.ogg", "First Light", 1, 8, 220.0, "sine"},
          {"02 Harbour Wind.ogg", "Harbour Wind", 2, 6, 246.94, "triangle"},
          {"03 Long Bridge.ogg", "Long Bridge", 3, 7, 196.0, "sine"}}},
        {"Cinder & Moss",
         "Cinder & Moss",
         "Slow Embers",
         2021,
         qRgb(150, 60, 30),
         {{"01 Kindling.ogg", "Kindling", 1, 6, 261.63, "triangle"},
          {"05 Ember #5 (100%).ogg", "Ember #5 (100%)", 5, 9, 174.61, "sine"}}},
        {"Kestrel Lights",
         "",
         "",
         0,
         0,
         {{"01 Hover.mp3", "", 1, 5, 293.66, "sine"},
          {"04 Signal.MP3", "", 4, 6, 329.63, "triangle"}}},
        {"",
         "Velmo Demo",
         "Singles",
         2024,
         0,
         {{"Morning Tone.ogg", "Morning Tone", 1, 5, 330.0, "sine"},
          {"Zebra Crossing.mp3", "Zebra Crossing", 2, 5, 392.0, "triangle"},
          {"Nightfall Loop.ogg", "Nightfall Loop", 3, 6, 207.65, "sine"},
          {"Überland.mp3", "Überland", 4, 5, 349.23, "sine"}}},
        {"Basalt Quartet",
         "Basalt Quartet",
         "Stone Steps",
         2018,
         0,
         {{"01 Granite.mp3", "Granite", 1, 6, 164.81, "sine"},
          {"02 Slate.mp3", "Slate", 2, 5, 185.0, "triangle"}},
         false,
         true},
        // WMA carries no tags from this generator.
        {"Delta Radio/Sessions Vol. 2",
         "",
         "",
         0,
         qRgb(30, 120, 90),
         {{"01 Delta Session.wma", "", 1, 6, 233.08, "sine"}}},
        {"", "", "", 0, 0, {{"Quiet Hour.wma", "", 1, 5, 277.18, "triangle"}}},
        // As "Copy to Fav." leaves a title: its cover beside it, same name.
        {"$  Favourites",
         "Aurora Lanes",
         "Northern Roads",
         2019,
         qRgb(40, 90, 160),
         {{"02 Harbour Wind.mp3", "Harbour Wind", 2, 5, 246.94, "triangle"}},
         true},
    };
    for (const Album &album : albums) {
        // An empty folder name puts the album's files straight into the output folder.
        const QString folder = QDir(out).filePath(QString::fromUtf8(album.folder));
        // mkpath creates every missing level, e.g. "Delta Radio" and then "Sessions Vol. 2"; any
        // failure here or below ends the run with status 1 and keeps what was already written.
        if (!QDir().mkpath(folder))
            return 1;
        if (album.colour && !album.coverPerTitle &&
            !cover(album).save(folder + QStringLiteral("/folder.jpg"), "JPG", 80))
            return 1;
        for (const Title &t : album.titles) {
            const QString path = QDir(folder).filePath(QString::fromUtf8(t.file));
            if (!encode(path, album, t))
                return 1;
            // The cover takes the title's name up to its last dot, so "02 Harbour Wind.mp3" gets
            // "02 Harbour Wind.jpg" beside it.
            if (album.coverPerTitle &&
                !cover(album).save(QFileInfo(path).path() + QLatin1Char('/') +
                                       QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"),
                                   "JPG", 80))
                return 1;
        }
    }
    // A title that cannot be played: an ID3v2 header cut short, no audio.
    QFile broken(QDir(out).filePath(QStringLiteral("Broken Signal.mp3")));
    // A write of fewer than 8 bytes counts as failure.
    if (!broken.open(QIODevice::WriteOnly) || broken.write("ID3\x03\x00\x00\x00\x7f", 8) != 8)
        return 1;
    return 0;
}
