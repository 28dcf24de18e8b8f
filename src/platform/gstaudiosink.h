#pragma once

#include <QString>

#include <functional>

typedef struct _GstElement GstElement;

namespace velmo {

// The sound output every GStreamer player of the shell uses: ALSA's
// "default" device, or, without one (or when asked to be silent), a sink
// that swallows the sound paced by the clock, so time and titles go on as
// with sound. Returns an owned, non-floating reference (the caller unrefs it
// after handing it to a bin), or null when not even the silent sink exists.
// `silent` says which one it is; what is missing goes to `log`.
GstElement *makeAudioSink(bool wantSilent, bool *silent,
                          const std::function<void(const QString &)> &log);

// The line for an element GStreamer lacks, naming the Debian package.
QString missingGstElement(const char *element, const char *package);

} // namespace velmo
