/*
 * Plays audio files, film files and DVD folders through one GStreamer playbin that build() creates
 * lazily, first through the start-up gate and again on any play call before it exists. play() and
 * playFilm() turn the path into a URI or a DVD device, set the playbin flags and pass on to
 * start(), which prerolls to PAUSED within a time limit, reads length and sample rate, and
 * switches to PLAYING. A timer drives tick(), which pops end-of-stream, error and spectrum
 * messages from the bus on the owner's thread. Pictures cross from streaming threads through
 * onNewSample, which queues a single takeFrame(). close() returns the pipeline to NULL and clears
 * per-title state; every failure path passes through it.
 */
#include "platform/gstaudioengine.h"

#include "platform/firstframe.h"
#include "platform/gstaudiosink.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace velmo {

namespace {

// Longest wait in start() for an audio title to reach PAUSED before it counts as failed.
constexpr int kPrerollSeconds = 3;
// A film waits for its first picture as well; a DVD source opens its
// navigation first.
constexpr int kFilmPrerollSeconds = 6;
// tick() pops the bus at this interval on the owner's thread, so handle() and the signals it emits
// never run on a streaming thread.
constexpr int kBusPollMs = 20;
// playbin's flags: audio, software volume; no video, no subtitles.
constexpr int kAudioOnlyFlags = 0x02 | 0x10;
// Films: video as well; still no subtitles.
constexpr int kFilmFlags = 0x01 | 0x02 | 0x10;
// The one picture format the screen paints straight from memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr char kPictureCaps[] = "video/x-raw,format=BGRx";
#else
// Each format is the in-memory byte order of QImage::Format_RGB32 on that machine, so takeFrame()
// can wrap the mapped plane without converting it.
constexpr char kPictureCaps[] = "video/x-raw,format=xRGB";
#endif

// Only the GError message is kept; the debug string is freed unread, and a message without an
// error gives "unknown error".
QString errorText(GstMessage *message)
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const QString text =
        error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (error)
        g_error_free(error);
    g_free(debug);
    return text;
}

} // namespace

// Nothing from GStreamer is touched here; the timer is only configured and is started later by
// start().
GstAudioEngine::GstAudioEngine(Output output, QObject *parent) : AudioEngine(parent)
{
    m_silent = output == Output::Silent;
    m_timer.setInterval(kBusPollMs);
    connect(&m_timer, &QTimer::timeout, this, &GstAudioEngine::tick);
    // The log lines of the set-up go out once the owner is listening, and
    // after the shell's first frame: loading GStreamer would hold it back.
    FirstFrameGate::whenOpen(this, [this] { build(); });
}

GstAudioEngine::~GstAudioEngine()
{
    // NULL first: the streaming threads that call back into this engine end here.
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        gst_object_unref(m_playbin);
    }
    // This is the reference taken by gst_object_ref_sink in build(), apart from any reference the
    // playbin holds.
    if (m_videoSink)
        gst_object_unref(m_videoSink);
}

QString GstAudioEngine::versionText() const
{
    gchar *text = gst_version_string();
    const QString version = QString::fromUtf8(text);
    g_free(text);
    return version;
}

// Cuts the path after its first component containing "VIDEO_TS" (case-sensitive):
// "/media/disc/VIDEO_TS/VTS_01_1.VOB" gives "/media/disc/VIDEO_TS". A path without such a
// component comes back only cleaned.
QString GstAudioEngine::dvdDevice(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    const QStringList parts = clean.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).contains(QLatin1String("VIDEO_TS"))) {
            const QString cut = parts.mid(0, i + 1).join(QLatin1Char('/'));
            return cut.isEmpty() ? QStringLiteral("/") : cut;
        }
    }
    return clean;
}

int GstAudioEngine::onNewSample(GstAppSink *, void *self)
{
    // A streaming thread: only note that a picture waits; the owner's thread
    // takes the newest one. One queued call covers any number of pictures.
    auto *engine = static_cast<GstAudioEngine *>(self);
    // exchange() returns the old flag, so only its change from false to true queues a call;
    // takeFrame() clears the flag before pulling.
    if (!engine->m_framePending.exchange(true))
        QMetaObject::invokeMethod(
            engine, [engine] { engine->takeFrame(); }, Qt::QueuedConnection);
    return GST_FLOW_OK;
}

void GstAudioEngine::onSourceSetup(GstElement *, GstElement *source, void *self)
{
    // The folder goes to the source as a property, never through the URI,
    // whose text would have to carry blanks, "#" and "%" of a folder name.
    auto *engine = static_cast<GstAudioEngine *>(self);
    // Cleared for every title that is not a DVD, so ordinary sources are left alone.
    if (engine->m_dvdDevice.isEmpty())
        return;
    // Only a source that has a "device" property gets one; setting an unknown property would only
    // draw a GLib warning.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device"))
        g_object_set(source, "device", engine->m_dvdDevice.constData(), nullptr);
}

void GstAudioEngine::takeFrame()
{
    // Cleared before draining, so a sample that arrives while pulling queues a fresh call instead
    // of being missed.
    m_framePending = false;
    if (!m_videoSink)
        return;
    GstAppSink *sink = GST_APP_SINK(m_videoSink);
    GstSample *newest = nullptr;
    // Timeout 0 never blocks; every sample waiting is pulled and all but the newest are released.
    while (GstSample *sample = gst_app_sink_try_pull_sample(sink, 0)) {
        if (newest)
            gst_sample_unref(newest);
        newest = sample;
    }
    // Paused (a film's start, a seek while paused): its one picture.
    if (!newest && GST_STATE(m_playbin) == GST_STATE_PAUSED)
        newest = gst_app_sink_try_pull_preroll(sink, 0);
    if (!newest)
        return;
    // A picture that arrives after close() or while no pictures are wanted is released without
    // being converted.
    if (m_open && m_picturesWanted) {
        GstVideoInfo info;
        GstCaps *caps = gst_sample_get_caps(newest);
        GstBuffer *buffer = gst_sample_get_buffer(newest);
        GstVideoFrame video;
        if (caps && buffer && gst_video_info_from_caps(&info, caps) &&
            gst_video_frame_map(&video, &info, buffer, GST_MAP_READ)) {
            const int w = GST_VIDEO_FRAME_WIDTH(&video);
            const int h = GST_VIDEO_FRAME_HEIGHT(&video);
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
            const auto *data = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
            // copy() is required because the wrapped memory belongs to the mapped buffer, which is
            // unmapped and released just below.
            m_frame = QImage(data, w, h, stride, QImage::Format_RGB32).copy();
            const int parN = GST_VIDEO_INFO_PAR_N(&info) > 0 ? GST_VIDEO_INFO_PAR_N(&info) : 1;
            const int parD = GST_VIDEO_INFO_PAR_D(&info) > 0 ? GST_VIDEO_INFO_PAR_D(&info) : 1;
            // The pixel aspect ratio corrects the shape: 720x576 at 16:15 gives 720*16 / (576*15)
            // = 1.333; a zero numerator or denominator counts as 1.
            m_aspect = h > 0 ? double(w) * parN / (double(h) * parD) : 0;
            gst_video_frame_unmap(&video);
            gst_sample_unref(newest);
            emit frameReady();
            return;
        }
    }
    gst_sample_unref(newest);
}

bool GstAudioEngine::build()
{
    // Repeat calls are free; when an earlier attempt found no playbin, m_playbin is still null and
    // the set-up is tried again.
    if (m_playbin)
        return true;
    // Set up with the first title: a start without music never loads
    // GStreamer's plugins nor opens the sound device.
    gst_init(nullptr, nullptr);
    m_playbin = gst_element_factory_make("playbin", nullptr);
    if (!m_playbin) {
        emit logLine(missingGstElement("playbin", "gstreamer1.0-plugins-base"));
        return false;
    }
    // Starts audio-only; play() and playFilm() set the flags again for every title.
    g_object_set(m_playbin, "flags", kAudioOnlyFlags, nullptr);

    // The spectrum filter is optional: without it no "spectrum" messages are posted and m_spectrum
    // stays empty.
    if (GstElement *spectrum = gst_element_factory_make("spectrum", nullptr)) {
        g_object_set(spectrum, "bands", guint(kBands), "interval",
                     guint64(kIntervalMs) * GST_MSECOND, "threshold", gint(kThresholdDb),
                     "post-messages", TRUE, "message-magnitude", TRUE, "message-phase", FALSE,
                     nullptr);
        g_object_set(m_playbin, "audio-filter", spectrum, nullptr);
    } else {
        emit logLine(missingGstElement("spectrum", "gstreamer1.0-plugins-good"));
    }

    // The sink is owned here until playbin holds its own reference.
    GstElement *sink =
        makeAudioSink(m_silent, &m_silent, [this](const QString &line) { emit logLine(line); });
    if (sink) {
        g_object_set(m_playbin, "audio-sink", sink, nullptr);
        // The playbin holds its own reference once the property is set, so this one can go.
        gst_object_unref(sink);
    }

    // Connected before any URI is set, so every source the playbin creates, including DVD sources,
    // passes through onSourceSetup.
    g_signal_connect(m_playbin, "source-setup", G_CALLBACK(onSourceSetup), this);
    m_videoSink = gst_element_factory_make("appsink", nullptr);
    if (m_videoSink) {
        // Sinks the floating reference, so the appsink survives being set as or swapped out of the
        // playbin's video-sink until the destructor releases it.
        gst_object_ref_sink(m_videoSink);
        GstCaps *caps = gst_caps_from_string(kPictureCaps);
        // With max-buffers 2 and drop, a slow owner thread makes the sink drop its oldest pictures
        // instead of blocking streaming; sync paces them to the clock.
        g_object_set(m_videoSink, "caps", caps, "max-buffers", guint(2), "drop", TRUE,
                     "enable-last-sample", FALSE, "sync", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        // Captureless lambdas convert to the plain function pointers the callback struct needs;
        // preroll and new samples take the same route.
        callbacks.new_sample = [](GstAppSink *s, gpointer self) {
            return GstFlowReturn(onNewSample(s, self));
        };
        callbacks.new_preroll = [](GstAppSink *s, gpointer self) {
            return GstFlowReturn(onNewSample(s, self));
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(m_videoSink), &callbacks, this, nullptr);
    } else {
        emit logLine(missingGstElement("appsink", "gstreamer1.0-plugins-base"));
    }
    return true;
}

bool GstAudioEngine::play(const QString &path, QString *reason)
{
    // Every failure closes first, so a failed call leaves no half-started pipeline; reason may be
    // null.
    const auto fail = [&](const QString &why) {
        close();
        if (reason)
            *reason = why;
        return false;
    };
    if (!build())
        return fail(QStringLiteral("no player"));
    // Closes before checking the path, so the previous title stops even when the new one is
    // refused.
    close();
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("not a file"));
    GError *error = nullptr;
    gchar *uri = gst_filename_to_uri(QFile::encodeName(path).constData(), &error);
    if (!uri) {
        const QString why = error ? QString::fromUtf8(error->message) : QStringLiteral("bad name");
        if (error)
            g_error_free(error);
        return fail(why);
    }
    const QByteArray text(uri);
    g_free(uri);
    m_dvdDevice.clear();
    // Resets the flags a previous film may have set, so no video is decoded for music.
    g_object_set(m_playbin, "flags", kAudioOnlyFlags, nullptr);
    return start(text, kPrerollSeconds, reason);
}

bool GstAudioEngine::playFilm(const QString &path, bool dvd, QString *reason)
{
    const auto fail = [&](const QString &why) {
        close();
        if (reason)
            *reason = why;
        return false;
    };
    if (!build())
        return fail(QStringLiteral("no player"));
    close();
    if (!m_videoSink)
        return fail(QStringLiteral("no picture output"));
    QByteArray uri;
    if (dvd) {
        if (!QFileInfo(path).isDir())
            return fail(QStringLiteral("not a folder"));
        // The URI carries no path; the folder reaches the source through onSourceSetup via
        // m_dvdDevice.
        uri = "dvd://";
        m_dvdDevice = QFile::encodeName(dvdDevice(path));
    } else {
        if (!QFileInfo(path).isFile())
            return fail(QStringLiteral("not a file"));
        GError *error = nullptr;
        gchar *text = gst_filename_to_uri(QFile::encodeName(path).constData(), &error);
        if (!text) {
            const QString why =
                error ? QString::fromUtf8(error->message) : QStringLiteral("bad name");
            if (error)
                g_error_free(error);
            return fail(why);
        }
        uri = text;
        g_free(text);
        m_dvdDevice.clear();
    }
    // The video sink is set again for each film, since play() only changes the flags.
    g_object_set(m_playbin, "flags", kFilmFlags, "video-sink", m_videoSink, nullptr);
    return start(uri, kFilmPrerollSeconds, reason);
}

bool GstAudioEngine::start(const QByteArray &uri, int prerollSeconds, QString *reason)
{
    const auto fail = [&](const QString &why) {
        close();
        if (reason)
            *reason = why;
        return false;
    };
    g_object_set(m_playbin, "uri", uri.constData(), nullptr);

    GstBus *bus = gst_element_get_bus(m_playbin);
    // Toggling flushing drops messages left from the previous title, such as an old end-of-stream
    // or error that would otherwise end the new title on its first tick.
    gst_bus_set_flushing(bus, TRUE);
    gst_bus_set_flushing(bus, FALSE);
    GstStateChangeReturn ret = gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    // ASYNC means prerolling is still under way; the wait lasts at most prerollSeconds, e.g. 6 s
    // for a film.
    if (ret == GST_STATE_CHANGE_ASYNC)
        ret = gst_element_get_state(m_playbin, nullptr, nullptr, prerollSeconds * GST_SECOND);
    // Still ASYNC after the wait means timed out; either outcome closes the engine through fail.
    if (ret == GST_STATE_CHANGE_FAILURE || ret == GST_STATE_CHANGE_ASYNC) {
        QString why = ret == GST_STATE_CHANGE_ASYNC
                          ? QStringLiteral("no start within %1 s").arg(prerollSeconds)
                          : QStringLiteral("cannot be opened");
        // An error the pipeline posted describes the cause better than the generic text, so it
        // replaces it.
        if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            why = errorText(m);
            gst_message_unref(m);
        }
        gst_object_unref(bus);
        return fail(why);
    }
    gst_object_unref(bus);

    gint64 duration = 0;
    // An unknown or zero duration leaves length 0, which also turns off the past-the-end check in
    // seek().
    m_length = gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration) && duration > 0
                   ? double(duration) / GST_SECOND
                   : 0;
    m_frequency = 0;
    GstElement *sink = nullptr;
    // g_object_get returns a new reference to the sink, released at the end of this block; without
    // negotiated caps the frequency stays 0.
    g_object_get(m_playbin, "audio-sink", &sink, nullptr);
    if (sink) {
        if (GstPad *pad = gst_element_get_static_pad(sink, "sink")) {
            if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
                if (gst_caps_get_size(caps) > 0)
                    gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &m_frequency);
                gst_caps_unref(caps);
            }
            gst_object_unref(pad);
        }
        gst_object_unref(sink);
    }
    if (gst_element_set_state(m_playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return fail(QStringLiteral("cannot start"));
    m_open = true;
    m_paused = false;
    m_ended = false;
    m_timer.start();
    return true;
}

void GstAudioEngine::pause()
{
    if (!m_open)
        return;
    // The timer keeps running, so errors and spectrum messages are still read while paused.
    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    m_paused = true;
}

void GstAudioEngine::resume()
{
    if (!m_open)
        return;
    gst_element_set_state(m_playbin, GST_STATE_PLAYING);
    m_paused = false;
}

void GstAudioEngine::close()
{
    // The timer stops first, so no tick runs against a pipeline being torn down.
    m_timer.stop();
    if (m_playbin)
        gst_element_set_state(m_playbin, GST_STATE_NULL);
    m_open = false;
    m_paused = false;
    m_length = 0;
    m_spectrum.clear();
    // A film that follows never shows this one's last picture.
    m_frame = QImage();
    m_aspect = 0;
}

void GstAudioEngine::stop()
{
    close();
}

void GstAudioEngine::seek(double seconds)
{
    if (!m_open)
        return;
    seconds = std::max(0.0, seconds);
    // With length 200 s, a seek to 250 s sets m_ended and pauses; position() then reports 200 and
    // the next tick emits endOfStream.
    if (m_length > 0 && seconds >= m_length) {
        // Past the end: the title ends as if it had run out, on the next tick.
        m_ended = true;
        gst_element_set_state(m_playbin, GST_STATE_PAUSED);
        return;
    }
    // FLUSH drops data already queued and ACCURATE lands on the exact time rather than the nearest
    // keyframe.
    gst_element_seek_simple(m_playbin, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            gint64(seconds * GST_SECOND));
}

double GstAudioEngine::position() const
{
    if (!m_open)
        return 0;
    if (m_ended)
        return m_length;
    gint64 pos = 0;
    // A failed or negative position query reports 0 instead of a stale value.
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0;
    return double(pos) / GST_SECOND;
}

void GstAudioEngine::tick()
{
    if (!m_playbin)
        return;
    // This handles the end that seek() set past the length; a slot connected to endOfStream may
    // close the engine, so m_open is checked again before the bus is read.
    if (m_ended && m_open) {
        m_ended = false;
        m_timer.stop();
        emit endOfStream();
        if (!m_open)
            return;
    }
    GstBus *bus = gst_element_get_bus(m_playbin);
    // Stops as soon as the engine is closed, e.g. after an error message, so messages from a
    // closed title are not handled.
    while (m_open) {
        GstMessage *message = gst_bus_pop_filtered(
            bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT));
        if (!message)
            break;
        handle(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

void GstAudioEngine::handle(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // Only the timer stops; the title stays open until the owner closes it or starts another,
        // which starts the timer again.
        m_timer.stop();
        emit endOfStream();
        break;
    case GST_MESSAGE_ERROR: {
        const QString why = errorText(message);
        // Closed before emitting, so a listener sees a closed engine and can start another title
        // from its slot.
        close();
        emit failed(why);
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "spectrum"))
            break;
        const GValue *magnitudes = gst_structure_get_value(s, "magnitude");
        if (!magnitudes || !GST_VALUE_HOLDS_LIST(magnitudes))
            break;
        const guint n = gst_value_list_get_size(magnitudes);
        m_spectrum.resize(int(n));
        for (guint i = 0; i < n; ++i) {
            const float db = g_value_get_float(gst_value_list_get_value(magnitudes, i));
            // Levels at or below the threshold count as silence; above it the decibels become an
            // amplitude ratio, e.g. kFullScaleDb gives 1.0 and 20 dB below it gives 0.1.
            m_spectrum[int(i)] =
                db <= kThresholdDb ? 0.0f : float(std::pow(10.0, (db - kFullScaleDb) / 20.0));
        }
        emit spectrumChanged();
        break;
    }
    default:
        break;
    }
}

} // namespace velmo
