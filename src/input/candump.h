#pragma once

#include "platform/cansocket.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The adapter's frame text and candump's log line, both ways. Pure: no I/O.
namespace velmo::candump {

// "t1D62E000": "t" and three identifier digits ("T" and eight for an
// extended frame, "r"/"R" for a remote one), the length digit and the data,
// upper case.
QByteArray frameText(const CanRawFrame &frame);
// The same, added to `out`: a burst of frames becomes one chunk without a
// buffer per frame.
void appendFrameText(QByteArray &out, const CanRawFrame &frame);
// The inverse; hexadecimal in either case. Nothing for anything that is not
// exactly one frame text (adapter commands, answers, short frames).
std::optional<CanRawFrame> parseFrameText(QByteArrayView text);

// Longest line a log may hold; longer ones are counted as bad.
constexpr qsizetype MaxLineLength = 512;

struct LogLine
{
    enum Kind {
        Frame,   // a frame the recording host received
        Ignored, // not a frame line at all: comments, DROPCOUNT, blank
        Own,     // a frame the recording host sent (" T")
        Bad,     // CAN FD, error frames, malformed
    };
    Kind kind = Ignored;
    qint64 timeUs = 0; // microseconds since the epoch
    QByteArray interface;
    CanRawFrame frame;
};
// One line of a candump -l log, with or without its line end:
// "(1700000000.250000) can0 1D6#2E00", " T" for the host's own frames.
LogLine parseLine(QByteArrayView line);
// The same form, own frames marked " T"; ends in "\n".
QByteArray formatLine(qint64 timeUs, QByteArrayView interface, const CanRawFrame &frame, bool own);
// The same, added to `out`.
void appendLine(QByteArray &out, qint64 timeUs, QByteArrayView interface, const CanRawFrame &frame,
                bool own);

// An interface name as the kernel takes it: 1 to 15 of [A-Za-z0-9_.-].
bool isInterfaceName(QByteArrayView name);

} // namespace velmo::candump
