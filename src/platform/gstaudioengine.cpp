#include "platform/gstaudioengine.h"

#include "platform/gstaudiosink.h"

#include <gst/gst.h>

#include <QFileInfo>

#include <cmath>

namespace velmo {

namespace {

constexpr int kPrerollSeconds = 3;
constexpr int kBusPollMs = 20;
// playbin's flags: audio, software volume; no video, no subtitles.
constexpr int kAudioOnlyFlags = 0x02 | 0x10;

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

GstAudioEngine::GstAudioEngine(Output output, QObject *parent) : AudioEngine(parent)
{
    m_silent = output == Output::Silent;
    m_timer.setInterval(kBusPollMs);
    connect(&m_timer, &QTimer::timeout, this, &GstAudioEngine::tick);
    // The log lines of the set-up go out once the owner is listening.
    QMetaObject::invokeMethod(
        this, [this] { build(); }, Qt::QueuedConnection);
}

GstAudioEngine::~GstAudioEngine()
{
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        gst_object_unref(m_playbin);
    }
}

bool GstAudioEngine::build()
{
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
    g_object_set(m_playbin, "flags", kAudioOnlyFlags, nullptr);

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
        gst_object_unref(sink);
    }
    return true;
}

bool GstAudioEngine::play(const QString &path, QString *reason)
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
    g_object_set(m_playbin, "uri", uri, nullptr);
    g_free(uri);

    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_set_flushing(bus, TRUE);
    gst_bus_set_flushing(bus, FALSE);
    GstStateChangeReturn ret = gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_ASYNC)
        ret = gst_element_get_state(m_playbin, nullptr, nullptr, kPrerollSeconds * GST_SECOND);
    if (ret == GST_STATE_CHANGE_FAILURE || ret == GST_STATE_CHANGE_ASYNC) {
        QString why = ret == GST_STATE_CHANGE_ASYNC ? QStringLiteral("no start within 3 s")
                                                    : QStringLiteral("cannot be opened");
        if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            why = errorText(m);
            gst_message_unref(m);
        }
        gst_object_unref(bus);
        return fail(why);
    }
    gst_object_unref(bus);

    gint64 duration = 0;
    m_length = gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration) && duration > 0
                   ? double(duration) / GST_SECOND
                   : 0;
    m_frequency = 0;
    GstElement *sink = nullptr;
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
    m_timer.stop();
    if (m_playbin)
        gst_element_set_state(m_playbin, GST_STATE_NULL);
    m_open = false;
    m_paused = false;
    m_length = 0;
    m_spectrum.clear();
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
    if (m_length > 0 && seconds >= m_length) {
        // Past the end: the title ends as if it had run out, on the next tick.
        m_ended = true;
        gst_element_set_state(m_playbin, GST_STATE_PAUSED);
        return;
    }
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
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0;
    return double(pos) / GST_SECOND;
}

void GstAudioEngine::tick()
{
    if (!m_playbin)
        return;
    if (m_ended && m_open) {
        m_ended = false;
        m_timer.stop();
        emit endOfStream();
        if (!m_open)
            return;
    }
    GstBus *bus = gst_element_get_bus(m_playbin);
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
        m_timer.stop();
        emit endOfStream();
        break;
    case GST_MESSAGE_ERROR: {
        const QString why = errorText(message);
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
