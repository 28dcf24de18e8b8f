// Writes the demo films: pictures painted here frame by frame and a tone
// synthesised here, both pushed into GStreamer encoders through appsrc. Every
// frame shows the film's name and its own time code and the tone steps up
// each second, so a seek is both seen and heard. A DVD folder is authored
// from a short MPEG-2 program stream by dvdauthor when it is installed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

enum class Look { TestCard, ColourBars, Dvd };

enum class Container { Avi, Mp4, DvdProgramStream };

struct Film
{
    QString name; // shown in every frame
    Look look;
    Container container;
    int width;
    int height;
    int seconds;
    int fps;
    int audioRate;
};

// One semitone up each second from A3, so every second sounds different.
double toneAt(int second)
{
    return 220.0 * std::pow(2.0, (second % 24) / 12.0);
}

// `pixelAspect`: the width of a stored pixel on screen, so the circle is
// round only when the player honours it (PAL DVD pixels are 16/15 wide).
void paintTestCard(QPainter &p, int w, int h, int frame, int fps, double pixelAspect)
{
    p.fillRect(0, 0, w, h, QColor(70, 70, 70));
    p.setPen(QPen(QColor(200, 200, 200), 1));
    const int step = h / 9;
    for (int x = (w % step) / 2; x <= w; x += step)
        p.drawLine(x, 0, x, h);
    for (int y = (h % step) / 2; y <= h; y += step)
        p.drawLine(0, y, w, y);
    // Grey steps and colour patches across the middle band.
    const int band = w * 3 / 4;
    const int left = (w - band) / 2;
    for (int i = 0; i < 8; ++i) {
        const int v = i * 255 / 7;
        p.fillRect(left + band * i / 8, h / 2 - step, band / 8 + 1, step, QColor(v, v, v));
    }
    const QColor patches[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    for (int i = 0; i < 6; ++i)
        p.fillRect(left + band * i / 6, h / 2, band / 6 + 1, step, patches[i]);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), h * 0.4 / pixelAspect, h * 0.4);
    // A sweep hand turning once a second shows motion at a glance.
    const double angle = 2 * M_PI * (frame % fps) / fps;
    p.setPen(QPen(QColor(255, 200, 0), 4));
    p.drawLine(QPointF(w / 2.0, h / 2.0),
               QPointF(w / 2.0 + std::sin(angle) * h * 0.38 / pixelAspect,
                       h / 2.0 - std::cos(angle) * h * 0.38));
}

void paintColourBars(QPainter &p, int w, int h, int frame, int fps)
{
    const QColor bars[] = {QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191),
                           QColor(0, 191, 0),     QColor(191, 0, 191), QColor(191, 0, 0),
                           QColor(0, 0, 191)};
    for (int i = 0; i < 7; ++i)
        p.fillRect(w * i / 7, 0, w / 7 + 1, h * 2 / 3, bars[i]);
    p.fillRect(0, h * 2 / 3, w, h - h * 2 / 3, QColor(16, 16, 16));
    // A white block runs along the bottom band once a second.
    const int x = (w - w / 10) * (frame % fps) / (fps - 1);
    p.fillRect(x, h * 2 / 3 + 4, w / 10, h / 12, Qt::white);
}

QImage paintFrame(const Film &film, int frame)
{
    QImage image(film.width, film.height, QImage::Format_RGB32);
    QPainter p(&image);
    if (film.look == Look::ColourBars)
        paintColourBars(p, film.width, film.height, frame, film.fps);
    else
        paintTestCard(p, film.width, film.height, frame, film.fps,
                      film.container == Container::DvdProgramStream ? 16.0 / 15.0 : 1.0);

    const int totalSeconds = frame / film.fps;
    const QString timeCode = QStringLiteral("%1:%2:%3.%4")
                                 .arg(totalSeconds / 3600)
                                 .arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
                                 .arg(frame % film.fps, 2, 10, QLatin1Char('0'));
    const int lineHeight = film.height / 8;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(lineHeight * 6 / 10);
    p.setFont(font);
    const QRect top(0, lineHeight / 4, film.width, lineHeight);
    const QRect bottom(0, film.height - lineHeight * 5 / 4, film.width, lineHeight);
    for (const QRect &r : {top, bottom})
        p.fillRect(r.adjusted(film.width / 5, 0, -film.width / 5, 0), QColor(0, 0, 0, 200));
    p.setPen(Qt::white);
    p.drawText(top, Qt::AlignCenter, film.name);
    p.setPen(QColor(120, 255, 0));
    p.drawText(bottom, Qt::AlignCenter, timeCode);
    return image;
}

// A pipeline assembled element by element; names never go into a pipeline text.
class Pipeline
{
public:
    Pipeline() : m_pipeline(gst_pipeline_new("videogen")) {}
    ~Pipeline()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    GstElement *add(const char *factory)
    {
        GstElement *e = gst_element_factory_make(factory, nullptr);
        if (!e) {
            err() << "GStreamer element missing: " << factory << "\n";
            m_ok = false;
            return nullptr;
        }
        gst_bin_add(GST_BIN(m_pipeline), e);
        return e;
    }

    GstElement *capsFilter(const char *caps)
    {
        GstElement *e = add("capsfilter");
        if (e) {
            GstCaps *c = gst_caps_from_string(caps);
            g_object_set(e, "caps", c, nullptr);
            gst_caps_unref(c);
        }
        return e;
    }

    // Links the chain in order; a missing element fails the whole pipeline.
    void chain(std::initializer_list<GstElement *> elements)
    {
        GstElement *previous = nullptr;
        for (GstElement *e : elements) {
            if (!e) {
                m_ok = false;
                return;
            }
            if (previous && !gst_element_link(previous, e)) {
                err() << "cannot link " << GST_ELEMENT_NAME(previous) << " to "
                      << GST_ELEMENT_NAME(e) << "\n";
                m_ok = false;
                return;
            }
            previous = e;
        }
    }

    bool ok() const { return m_ok; }
    GstElement *element() const { return m_pipeline; }

private:
    GstElement *m_pipeline;
    bool m_ok = true;
};

GstElement *appSource(Pipeline &pipeline, const QByteArray &caps, guint64 maxBytes)
{
    GstElement *src = pipeline.add("appsrc");
    if (!src)
        return nullptr;
    GstCaps *c = gst_caps_from_string(caps.constData());
    g_object_set(src, "caps", c, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes", maxBytes,
                 nullptr);
    gst_caps_unref(c);
    return src;
}

GstElement *set(GstElement *e, std::initializer_list<std::pair<const char *, int>> properties)
{
    if (e) {
        for (const auto &[name, value] : properties)
            gst_util_set_object_arg(G_OBJECT(e), name, QByteArray::number(value).constData());
    }
    return e;
}

// The MPEG-4 (DivX) encoder of this GStreamer (libav 1.22.0) hands out its
// pictures without time stamps, in a segment that starts 1000 hours in; the
// AVI muxer then writes all sound before the first picture. Frames leave the
// encoder in order (no B-frames), so they are stamped again from a count,
// in a segment that starts at zero.
struct Restamp
{
    GstClockTime frameDuration;
    guint64 count = 0;
};

GstPadProbeReturn restampFrames(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *restamp = static_cast<Restamp *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_BUFFER_PTS(buffer) = restamp->count++ * restamp->frameDuration;
        GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
        GST_BUFFER_DURATION(buffer) = restamp->frameDuration;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT) {
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_event_unref(GST_PAD_PROBE_INFO_EVENT(info));
        GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&segment);
    }
    return GST_PAD_PROBE_OK;
}

// The bus message that ends the run: an error, or the end of both streams.
bool finish(Pipeline &pipeline, const QString &path)
{
    GstBus *bus = gst_element_get_bus(pipeline.element());
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 300 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (!ok) {
        GError *error = nullptr;
        if (m)
            gst_message_parse_error(m, &error, nullptr);
        err() << "encoding failed: " << path << ": " << (error ? error->message : "time-out")
              << "\n";
        g_clear_error(&error);
    }
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    return ok;
}

bool encode(const Film &film, const QString &path)
{
    Restamp restamp{gst_util_uint64_scale(1, GST_SECOND, film.fps)}; // outlives the pipeline
    Pipeline pipeline;
    const QByteArray videoCaps = QStringLiteral("video/x-raw,format=BGRx,width=%1,height=%2,"
                                                "framerate=%3/1%4")
                                     .arg(film.width)
                                     .arg(film.height)
                                     .arg(film.fps)
                                     .arg(film.container == Container::DvdProgramStream
                                              ? QStringLiteral(",pixel-aspect-ratio=16/15")
                                              : QStringLiteral(",pixel-aspect-ratio=1/1"))
                                     .toLatin1();
    const QByteArray audioCaps =
        QStringLiteral("audio/x-raw,format=S16LE,layout=interleaved,rate=%1,channels=2")
            .arg(film.audioRate)
            .toLatin1();
    const guint64 frameBytes = guint64(film.width) * film.height * 4;
    GstElement *video = appSource(pipeline, videoCaps, frameBytes * 4);
    GstElement *audio = appSource(pipeline, audioCaps, 0); // 0: no limit

    GstElement *mux = nullptr;
    GstElement *videoEncoder = nullptr;
    GstElement *audioEncoder = nullptr;
    switch (film.container) {
    case Container::Avi:
        mux = pipeline.add("avimux");
        videoEncoder = set(pipeline.add("avenc_mpeg4"), {{"bitrate", 600000}, {"gop-size", 25}});
        if (videoEncoder) {
            GstPad *pad = gst_element_get_static_pad(videoEncoder, "src");
            gst_pad_add_probe(
                pad,
                GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                restampFrames, &restamp, nullptr);
            gst_object_unref(pad);
        }
        pipeline.chain({video, pipeline.add("queue"), pipeline.add("videoconvert"),
                        pipeline.capsFilter("video/x-raw,format=I420"), videoEncoder, mux});
        audioEncoder =
            set(pipeline.add("lamemp3enc"), {{"target", 1}, {"bitrate", 128}, {"cbr", 1}});
        pipeline.chain({audio, pipeline.add("queue"), pipeline.add("audioconvert"), audioEncoder,
                        pipeline.capsFilter("audio/mpeg,rate=44100"),
                        pipeline.add("mpegaudioparse"), mux});
        break;
    case Container::Mp4:
        mux = set(pipeline.add("mp4mux"), {{"faststart", 1}});
        videoEncoder = set(pipeline.add("x264enc"),
                           {{"bitrate", 500}, {"key-int-max", 25}, {"speed-preset", 6}});
        pipeline.chain({video, pipeline.add("queue"), pipeline.add("videoconvert"),
                        pipeline.capsFilter("video/x-raw,format=I420"), videoEncoder,
                        pipeline.capsFilter("video/x-h264,profile=main"), pipeline.add("h264parse"),
                        mux});
        audioEncoder =
            set(pipeline.add("lamemp3enc"), {{"target", 1}, {"bitrate", 128}, {"cbr", 1}});
        pipeline.chain({audio, pipeline.add("queue"), pipeline.add("audioconvert"), audioEncoder,
                        pipeline.capsFilter("audio/mpeg,rate=44100"),
                        pipeline.add("mpegaudioparse"), mux});
        break;
    case Container::DvdProgramStream:
        // format 8: DVD MPEG-2 for dvdauthor, PAL 4:3; mplex then writes the
        // navigation packs dvdauthor fills in.
        mux = set(pipeline.add("mplex"), {{"format", 8}});
        videoEncoder = set(pipeline.add("mpeg2enc"), {{"format", 8},
                                                      {"norm", 'p'},
                                                      {"aspect", 2},
                                                      {"bitrate", 2500},
                                                      {"closed-gop", 1},
                                                      {"min-gop-size", 12},
                                                      {"max-gop-size", 12}});
        pipeline.chain({video, pipeline.add("queue"), pipeline.add("videoconvert"),
                        pipeline.capsFilter("video/x-raw,format=I420"), videoEncoder, mux});
        audioEncoder = set(pipeline.add("avenc_ac3"), {{"bitrate", 192000}});
        pipeline.chain({audio, pipeline.add("queue"), pipeline.add("audioconvert"), audioEncoder,
                        pipeline.add("ac3parse"), mux});
        break;
    }
    GstElement *out = pipeline.add("filesink");
    pipeline.chain({mux, out});
    if (!pipeline.ok())
        return false;
    g_object_set(out, "location", QFile::encodeName(path).constData(), nullptr);

    if (gst_element_set_state(pipeline.element(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        err() << "cannot start the encoder for " << path << "\n";
        return false;
    }

    // The whole tone goes in first (a few megabytes): the DVD multiplexer
    // reads far ahead on both inputs, so sound pushed in step with the
    // pictures from this one thread would stall it. The pictures follow,
    // a few frames queued at a time.
    const int frames = film.seconds * film.fps;
    const int samplesPerFrame = film.audioRate / film.fps;
    double phase = 0;
    for (int frame = 0; frame < frames; ++frame) {
        GstBuffer *sound = gst_buffer_new_allocate(nullptr, gsize(samplesPerFrame) * 4, nullptr);
        GstMapInfo map;
        gst_buffer_map(sound, &map, GST_MAP_WRITE);
        auto *samples = reinterpret_cast<gint16 *>(map.data);
        const double step = 2 * M_PI * toneAt(frame / film.fps) / film.audioRate;
        for (int i = 0; i < samplesPerFrame; ++i) {
            const auto v = gint16(std::sin(phase) * 9000);
            samples[2 * i] = v;
            samples[2 * i + 1] = v;
            phase = std::fmod(phase + step, 2 * M_PI);
        }
        gst_buffer_unmap(sound, &map);
        GST_BUFFER_PTS(sound) =
            gst_util_uint64_scale(guint64(frame) * samplesPerFrame, GST_SECOND, film.audioRate);
        GST_BUFFER_DURATION(sound) =
            gst_util_uint64_scale(samplesPerFrame, GST_SECOND, film.audioRate);
        if (gst_app_src_push_buffer(GST_APP_SRC(audio), sound) != GST_FLOW_OK)
            break;
    }
    gst_app_src_end_of_stream(GST_APP_SRC(audio));
    for (int frame = 0; frame < frames; ++frame) {
        const QImage image = paintFrame(film, frame);
        GstBuffer *picture = gst_buffer_new_memdup(image.constBits(), image.sizeInBytes());
        GST_BUFFER_PTS(picture) = gst_util_uint64_scale(frame, GST_SECOND, film.fps);
        GST_BUFFER_DURATION(picture) = gst_util_uint64_scale(1, GST_SECOND, film.fps);
        if (gst_app_src_push_buffer(GST_APP_SRC(video), picture) != GST_FLOW_OK)
            break;
    }
    gst_app_src_end_of_stream(GST_APP_SRC(video));
    return finish(pipeline, path);
}

// The video list names a film's codec by the four bytes at offset 112, the
// first stream header's handler, which the AVI muxer sets to "DIVX" for
// MPEG-4 video. A muxer writing other headers would show as a wrong codec,
// so the generator checks rather than trusts it.
bool hasDivxCode(const QString &path)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly) && file.seek(108) && file.read(8) == "vidsDIVX";
    if (!ok)
        err() << "no DIVX code at offset 112: " << path << "\n";
    return ok;
}

bool authorDvd(const QString &programStream, const QString &folder)
{
    const QString dvdauthor = QStandardPaths::findExecutable(QStringLiteral("dvdauthor"));
    if (dvdauthor.isEmpty()) {
        err() << "dvdauthor is not installed: the demo DVD is left out\n";
        return true;
    }
    QDir(folder).removeRecursively();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
    const QList<QStringList> runs = {
        {QStringLiteral("-o"), folder, QStringLiteral("-t"), programStream},
        {QStringLiteral("-o"), folder, QStringLiteral("-T")},
    };
    for (const QStringList &args : runs) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(dvdauthor, args);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            err() << "dvdauthor failed:\n" << QString::fromLocal8Bit(process.readAll()) << "\n";
            return false;
        }
    }
    return QFileInfo(folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")).isFile();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    gst_init(&argc, &argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err() << "usage: velmo_videogen <videos folder>\n";
        return 2;
    }
    const QDir out(args.at(1));
    if (!QDir().mkpath(out.path()))
        return 1;

    const Film testCard{
        QStringLiteral("Test Card"), Look::TestCard, Container::Avi, 640, 360, 12, 25, 44100};
    const Film colourBars{
        QStringLiteral("Colour Bars"), Look::ColourBars, Container::Mp4, 640, 360, 12, 25, 44100};
    const Film dvd{QStringLiteral("Demo DVD"),
                   Look::TestCard,
                   Container::DvdProgramStream,
                   720,
                   576,
                   8,
                   25,
                   48000};

    const QString avi = out.filePath(QStringLiteral("Test Card.avi"));
    if (!encode(testCard, avi) || !hasDivxCode(avi))
        return 1;
    if (!encode(colourBars, out.filePath(QStringLiteral("Colour Bars.mp4"))))
        return 1;

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString programStream = work.filePath(QStringLiteral("dvd.mpg"));
    if (!encode(dvd, programStream))
        return 1;
    return authorDvd(programStream, out.filePath(QStringLiteral("Demo DVD"))) ? 0 : 1;
}
