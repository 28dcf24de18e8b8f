/*
 * Plays an http or https audio stream through a GStreamer pipeline and keeps a status record that
 * the owner reads. play() drops any earlier stream and builds souphttpsrc → queue2 → decodebin
 * plus audioconvert → audioresample → sink. onPadAdded makes the decodebin-to-converter link once
 * the stream type is known. The owner must then call tick() again and again: it drains the bus,
 * and handle() moves the state from Connecting to Buffering on a 2xx header reply, and to Playing
 * when the pipeline reaches PLAYING. Every end of stream or error goes through fail(), which drops
 * the pipeline and records why.
 */
#include "platform/gststreamplayer.h"

#include "platform/gstaudiosink.h"

#include <gst/gst.h>

#include <QRegularExpression>

namespace velmo {

namespace {

// Decoded sound of the decodebin joins the converter; anything else (a
// picture, a subtitle) stays unlinked.
void onPadAdded(GstElement *, GstPad *pad, gpointer convert)
{
    // Current caps exist only once the pad has negotiated; before that the query gives the caps
    // the pad could offer, so the type can still be judged.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    // Only the first structure's media type decides: "audio/mpeg" is linked, "video/x-raw" is not.
    // Missing or empty caps count as not audio.
    const bool audio =
        caps && gst_caps_get_size(caps) > 0 &&
        g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps)
        gst_caps_unref(caps);
    if (!audio)
        return;
    // The converter has one sink pad, so a second audio pad from decodebin stays unlinked instead
    // of replacing the first. The pad reference returned here is released below.
    GstPad *sink = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    if (!gst_pad_is_linked(sink))
        gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

QString headerValue(const GstStructure *headers, const char *wanted)
{
    // Header names come as the station wrote them.
    const int n = gst_structure_n_fields(headers);
    // The first field whose name matches regardless of case wins, so "content-type" matches
    // "Content-Type". A repeated header arrives as an array, and only its first string is used.
    // With no usable match the result is a null QString.
    for (int i = 0; i < n; ++i) {
        const char *field = gst_structure_nth_field_name(headers, i);
        if (g_ascii_strcasecmp(field, wanted) != 0)
            continue;
        const GValue *value = gst_structure_get_value(headers, field);
        if (G_VALUE_HOLDS_STRING(value))
            return QString::fromUtf8(g_value_get_string(value));
        if (GST_VALUE_HOLDS_ARRAY(value) && gst_value_array_get_size(value) > 0) {
            const GValue *first = gst_value_array_get_value(value, 0);
            if (G_VALUE_HOLDS_STRING(first))
                return QString::fromUtf8(g_value_get_string(first));
        }
    }
    return {};
}

QString tagString(const GstTagList *tags, const char *tag)
{
    // The tag list hands out a copy that the caller frees. A missing tag gives a null QString, and
    // handle() then keeps the previous title or name.
    gchar *value = nullptr;
    if (!gst_tag_list_get_string(tags, tag, &value) || !value)
        return {};
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

} // namespace

GstStreamPlayer::GstStreamPlayer(Options options, QObject *parent)
    : StreamPlayer(parent), m_options(options)
{}

GstStreamPlayer::~GstStreamPlayer()
{
    // The pipeline is stopped before the object goes, so no element keeps running after the player
    // is destroyed.
    close();
}

void GstStreamPlayer::close()
{
    if (!m_pipeline)
        return;
    // Going to NULL before the unref ends the streaming threads and the connection. m_convert is
    // only a pointer into the pipeline, so it is cleared with it. With no pipeline, the call does
    // nothing.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_convert = nullptr;
}

void GstStreamPlayer::stop()
{
    close();
    // Unlike fail(), this resets the whole status, so a stopped player reports the default state
    // rather than Failed.
    m_status = Status();
}

void GstStreamPlayer::fail(Failure failure, const QString &detail)
{
    close();
    m_status.state = State::Failed;
    m_status.failure = failure;
    m_status.detail = detail;
    // Title, name, content type and HTTP status are kept, so the owner can still show what the
    // failed stream was.
    m_status.bufferPercent = 0;
}

void GstStreamPlayer::play(const QUrl &address)
{
    stop();
    // m_answered records whether any HTTP reply came; EOS and error handling use it to tell
    // NoAnswer apart from a lost stream.
    m_answered = false;
    m_status.state = State::Connecting;
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") ||
        address.host().isEmpty()) {
        fail(Failure::NoAnswer, QStringLiteral("not an http or https address"));
        return;
    }
    // Later calls to gst_init return at once, so calling it on every play costs nothing.
    gst_init(nullptr, nullptr);
    struct Part
    {
        const char *factory;
        const char *package;
        GstElement *element = nullptr;
    };
    // The package name only goes into the log line for a missing factory, telling which plugin set
    // provides it.
    Part parts[] = {{"souphttpsrc", "gstreamer1.0-plugins-good"},
                    {"queue2", "gstreamer1.0-plugins-base"},
                    {"decodebin", "gstreamer1.0-plugins-base"},
                    {"audioconvert", "gstreamer1.0-plugins-base"},
                    {"audioresample", "gstreamer1.0-plugins-base"}};
    bool complete = true;
    // All five factories are tried even after one fails, so every missing element is logged at
    // once.
    for (Part &p : parts) {
        p.element = gst_element_factory_make(p.factory, nullptr);
        if (!p.element) {
            emit logLine(missingGstElement(p.factory, p.package));
            complete = false;
        }
    }
    // The sink is only made once the other elements exist; makeAudioSink also records in m_silent
    // whether the silent sink was chosen.
    GstElement *sink = complete ? makeAudioSink(m_options.silent, &m_silent,
                                                [this](const QString &l) { emit logLine(l); })
                                : nullptr;
    if (!sink) {
        // These elements are not yet in any bin and still floating; taking and dropping a
        // reference frees each one.
        for (Part &p : parts)
            if (p.element)
                gst_object_unref(gst_object_ref_sink(p.element));
        fail(Failure::NotAudio, QStringLiteral("no player"));
        return;
    }
    // These indices follow the order of the parts array above; reordering the array means changing
    // them too.
    GstElement *source = parts[0].element;
    GstElement *queue = parts[1].element;
    GstElement *decode = parts[2].element;
    m_convert = parts[3].element;
    GstElement *resample = parts[4].element;
    // The address is a property, never part of a pipeline description.
    g_object_set(source, "location", address.toString(QUrl::FullyEncoded).toUtf8().constData(),
                 "iradio-mode", TRUE, "timeout", guint(qMax(1, m_options.timeoutSeconds)),
                 "retries", 0, "user-agent", "Velmo/B7-V 2.8.7 (Linux)", nullptr);
    // With use-buffering, queue2 posts BUFFERING messages carrying a fill percentage, which
    // handle() reads.
    g_object_set(queue, "use-buffering", TRUE, nullptr);
    m_pipeline = gst_pipeline_new("webradio");
    gst_bin_add_many(GST_BIN(m_pipeline), source, queue, decode, m_convert, resample, sink,
                     nullptr);
    gst_object_unref(sink); // the pipeline holds it now
    // decodebin has no source pad until it recognises the stream, so only the two fixed chains are
    // linked here.
    if (!gst_element_link_many(source, queue, decode, nullptr) ||
        !gst_element_link_many(m_convert, resample, sink, nullptr)) {
        // fail() unrefs the pipeline and with it every element already added to it.
        fail(Failure::NotAudio, QStringLiteral("cannot link the stream pipeline"));
        return;
    }
    // The converter pointer passed as user data lives as long as the pipeline, which is the only
    // thing that can fire this signal.
    g_signal_connect(decode, "pad-added", G_CALLBACK(onPadAdded), m_convert);
    // Asynchronous: the change completes when sound reaches the sink.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        tick(); // the bus says why
}

void GstStreamPlayer::tick()
{
    if (!m_pipeline)
        return;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    // m_pipeline is tested each round because handle() may call fail(), which destroys the
    // pipeline. The bus reference taken above keeps the bus alive until it is released.
    while (m_pipeline) {
        GstMessage *message = gst_bus_pop(bus);
        if (!message)
            break;
        handle(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // The sample rate is looked up only while it is still zero, so once known it is never read
    // again.
    if (m_pipeline && m_status.sampleRate == 0)
        readSampleRate();
}

void GstStreamPlayer::readSampleRate()
{
    GstPad *pad = gst_element_get_static_pad(m_convert, "sink");
    // Without negotiated caps nothing has been decoded yet, and the next tick tries again.
    if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
        int rate = 0;
        if (gst_caps_get_size(caps) > 0 &&
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate))
            m_status.sampleRate = rate;
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
}

void GstStreamPlayer::handle(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    // souphttpsrc posts an element message named "http-headers" with the status code and response
    // headers.
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "http-headers"))
            break;
        guint code = 0;
        if (gst_structure_get_uint(s, "http-status-code", &code))
            m_status.httpStatus = int(code);
        const GValue *response = gst_structure_get_value(s, "response-headers");
        if (response && GST_VALUE_HOLDS_STRUCTURE(response)) {
            const QString type = headerValue(gst_value_get_structure(response), "Content-Type");
            // Only the media type is kept: "Audio/MPEG; charset=x" becomes "audio/mpeg".
            m_status.contentType = type.section(u';', 0, 0).trimmed().toLower();
        }
        // A connection that failed is reported here too, with no HTTP status.
        if (code < 100) {
            // A code below 100, including the 0 left when the field is absent, is not an answer,
            // so m_answered stays false.
            m_status.httpStatus = 0;
            break;
        }
        m_answered = true;
        // Only a 2xx reply moves on to Buffering; after a 3xx or 4xx the state stays Connecting
        // and the following error is classed as HttpStatus.
        if (m_status.state == State::Connecting && code >= 200 && code < 300)
            m_status.state = State::Buffering;
        break;
    }
    case GST_MESSAGE_BUFFERING: {
        int percent = 0;
        gst_message_parse_buffering(message, &percent);
        // Buffering reports that come before a 2xx reply or after Playing are ignored.
        if (m_status.state == State::Buffering) {
            m_status.bufferPercent = percent;
        }
        break;
    }
    case GST_MESSAGE_TAG: {
        GstTagList *tags = nullptr;
        // The parsed tag list is a reference that must be released, which happens at the end of
        // this case.
        gst_message_parse_tag(message, &tags);
        if (const QString title = tagString(tags, GST_TAG_TITLE); !title.isNull())
            m_status.title = title;
        if (const QString name = tagString(tags, GST_TAG_ORGANIZATION); !name.isNull())
            m_status.name = name;
        guint rate = 0;
        // Zero rates are skipped, so a tag reporting 0 keeps the earlier value; `rate` is reused
        // for both bitrate tags.
        if (gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &rate) && rate > 0)
            m_status.nominalBitrate = int(rate);
        if (gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &rate) && rate > 0)
            m_status.bitrate = int(rate);
        gst_tag_list_unref(tags);
        break;
    }
    case GST_MESSAGE_STATE_CHANGED: {
        // Every child element also posts state changes; only the pipeline's own change to PLAYING
        // means sound reaches the sink.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
            break;
        GstState old, now, pending;
        gst_message_parse_state_changed(message, &old, &now, &pending);
        if (now == GST_STATE_PLAYING && m_status.state != State::Failed) {
            m_status.state = State::Playing;
            m_status.bufferPercent = 100;
        }
        break;
    }
    case GST_MESSAGE_EOS:
        // Once a reply came or sound played, the end of stream counts as a lost stream; without
        // any reply the station never answered.
        fail(m_status.state == State::Playing || m_answered ? Failure::Lost : Failure::NoAnswer,
             QStringLiteral("end of stream"));
        break;
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        // Resource errors are failures to open, read or reach a resource, the domain that network
        // failures belong to.
        const bool resource = error && error->domain == GST_RESOURCE_ERROR;
        const QString text = error ? QString::fromUtf8(error->message) : QString();
        const QString more = debug ? QString::fromUtf8(debug) : QString();
        if (error)
            g_error_free(error);
        g_free(debug);
        // Text "Not Found" with debug text "x" gives the detail "Not Found (x)".
        const QString detail = more.isEmpty() ? text : text + QStringLiteral(" (") + more + u')';
        if (m_status.httpStatus == 0 && resource) {
            // Some failures come without the headers message: the status
            // stands in the library's text, "Not Found (404), URL: ...".
            static const QRegularExpression status(QStringLiteral("\\((\\d{3})\\)"));
            // The first three digits in parentheses are taken. If the debug text has none,
            // httpStatus stays 0.
            const QRegularExpressionMatch m = status.match(more);
            if (m.hasMatch())
                m_status.httpStatus = m.captured(1).toInt();
        }
        // Whatever element reports first, a station that never sent HTTP
        // headers did not answer.
        Failure failure = Failure::NotAudio;
        // Checked in this order: sound played gives Lost, no reply gives NoAnswer, a 404 reply
        // gives HttpStatus, and a resource error after a 200 gives Lost. Anything else, such as an
        // undecodable stream, stays NotAudio.
        if (m_status.state == State::Playing)
            failure = Failure::Lost;
        else if (!m_answered)
            failure = Failure::NoAnswer;
        else if (m_status.httpStatus >= 300)
            failure = Failure::HttpStatus;
        else if (resource)
            failure = Failure::Lost;
        fail(failure, detail);
        break;
    }
    default:
        break;
    }
}

} // namespace velmo
