/*
 * Chooses the sound output for a GStreamer player and builds the line that reports a missing
 * element. An alsasink on ALSA's "default" device is tried first; when it is absent, cannot open,
 * or silence is asked for, a fakesink with sync on is used instead.
 */
#include "platform/gstaudiosink.h"

#include <gst/gst.h>

namespace velmo {

QString missingGstElement(const char *element, const char *package)
{
    return QStringLiteral("GStreamer element \"%1\" is missing (Debian package %2)")
        .arg(QLatin1String(element), QLatin1String(package));
}

GstElement *makeAudioSink(bool wantSilent, bool *silent,
                          const std::function<void(const QString &)> &log)
{
    const auto say = [&](const QString &line) {
        if (log)
            log(line);
    };
    GstElement *sink = nullptr;
    if (!wantSilent) {
        sink = gst_element_factory_make("alsasink", nullptr);
        if (!sink) {
            say(missingGstElement("alsasink", "gstreamer1.0-alsa"));
        } else {
            g_object_set(sink, "device", "default", nullptr);
            // Sinks the floating reference, so that the caller holds a plain one and a single
            // unref frees the element on the failure path below.
            gst_object_ref_sink(sink);
            // READY opens the device: the moment to learn there is none.
            if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
                say(QStringLiteral("Can't initialize sound card device - not existing "
                                   "or used by another application"));
                gst_element_set_state(sink, GST_STATE_NULL);
                gst_object_unref(sink);
                sink = nullptr;
            } else {
                // Puts the sink back to NULL, which releases the device again until the bin that
                // receives it starts playing.
                gst_element_set_state(sink, GST_STATE_NULL);
            }
        }
    }
    *silent = sink == nullptr;
    // This is reached both after a failed ALSA attempt and whenever wantSilent was set.
    if (!sink) {
        sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) {
            gst_object_ref_sink(sink);
            g_object_set(sink, "sync", TRUE, nullptr);
        }
    }
    return sink;
}

} // namespace velmo
