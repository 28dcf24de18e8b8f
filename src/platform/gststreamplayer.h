#pragma once

#include "platform/streamplayer.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace velmo {

// A stream player on GStreamer: souphttpsrc (with ICY metadata asked for)
// → queue2 (buffering) → decodebin (which puts icydemux in front of the
// decoder when the station sends metadata) → the shell's audio sink. The
// pipeline is set playing without waiting for its preroll; bus messages
// are popped by tick() on the owner's thread, never on GStreamer's.
class GstStreamPlayer final : public StreamPlayer
{
    Q_OBJECT
public:
    struct Options
    {
        bool silent = false;     // the clock-paced silent sink, whatever the machine has
        int timeoutSeconds = 15; // no answer or no data for this long fails
    };
    explicit GstStreamPlayer(Options options, QObject *parent = nullptr);
    ~GstStreamPlayer() override;

    void play(const QUrl &address) override;
    void stop() override;
    void tick() override;

    // Whether the output is the clock-paced silent sink.
    bool silent() const { return m_silent; }

private:
    void handle(GstMessage *message);
    void fail(Failure failure, const QString &detail);
    void close();
    void readSampleRate();

    Options m_options;
    GstElement *m_pipeline = nullptr;
    GstElement *m_convert = nullptr; // decoded sound enters here
    bool m_silent = false;
    bool m_answered = false;
};

} // namespace velmo
