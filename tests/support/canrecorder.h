/*
 * The recorder connects a lambda to each signal of an IDriveDecoder or a CanInterpreter.
 * listenShared covers the three signals both classes have; listenDecoder and listenInterpreter
 * cover the rest. Each lambda updates its field and appends a line to calls through note. As
 * Diagnostics, it reports the debug field as its debug mode. Each source is the context of its
 * connections, so recording stops when the source is destroyed. Calling listen twice on one source
 * records every signal twice.
 */
#pragma once

#include "core/diagnostics.h"
#include "input/canbus.h"
#include "input/caninterpreter.h"
#include "input/canlights.h"
#include "input/idrivedecoder.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace velmo {

// Listens to what the interpreter and the decoder (or a whole CanBus)
// report and keeps it: the latest value of each display, every key, trace
// line, frame and word in order, and all of it together in `calls`, so a
// test can check the order across kinds too. It is also the debugger output
// they are given; it keeps every line it is handed, debug mode or not.
class CanRecorder : public Diagnostics
{
public:
    // No frame produces an odd ButtonAngle.
    static constexpr int NoAngle = 12345;

    // Each overload connects once per call, so call it only once per source.
    void listen(IDriveDecoder &decoder)
    {
        listenShared(&decoder);
        listenDecoder(&decoder);
    }
    void listen(CanInterpreter &interpreter)
    {
        listenShared(&interpreter);
        listenInterpreter(&interpreter);
    }
    // The bus's two sources, as the shell hears them.
    void listen(CanBus &bus)
    {
        // The decoder is connected first, then the interpreter.
        listen(bus.idrive());
        listen(bus.interpreter());
    }

    // Off by default; debugOutput records its text whatever this returns.
    bool debugMode() const override { return debug; }
    void debugOutput(const QString &text) override
    {
        debugLines.append(text);
        calls.append(QStringLiteral("debug ") + text);
    }

    QStringList calls;
    QList<quint16> keys;
    QStringList traces;
    QStringList frames;
    QStringList debugLines;
    QStringList spoken;
    int repaints = 0;
    // -1 means that sensor has not reported yet. Both arrays are indexed by the reported sensor
    // number.
    int distances[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int bars[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The starting angle is NoAngle.
    int dialAngle = NoAngle;
    int dialUpdates = 0;
    QString angleText;
    CanLights lights;
    QString gear;
    QString awayStatus;
    // Starts true, before any disablePanelWanted arrives.
    bool disablePanel = true;
    int overlaysHidden = 0;
    QList<bool> pdcMoves;
    QString encoderText;
    QString pushClass;
    bool debug = false;

private:
    // A null detail, the default, gives just the kind, such as "repaint". An empty but non-null
    // detail still adds a space. For example, note("key", "65") appends "key 65".
    void note(const char *what, const QString &detail = {})
    {
        calls.append(detail.isNull() ? QLatin1String(what)
                                     : QLatin1String(what) + QLatin1Char(' ') + detail);
    }

    // Works for either class through member-function pointers, so both must declare these signals
    // with matching names.
    template <class Source> void listenShared(Source *s)
    {
        QObject::connect(s, &Source::keyPressed, s, [this](quint16 vk) {
            keys.append(vk);
            note("key", QString::number(vk));
        });
        QObject::connect(s, &Source::traceLine, s, [this](const QString &text) {
            traces.append(text);
            note("trace", text);
        });
        QObject::connect(s, &Source::frameToSend, s, [this](const QString &text) {
            frames.append(text);
            note("frame", text);
        });
    }

    template <class Source> void listenDecoder(Source *s)
    {
        QObject::connect(s, &Source::encoderTextChanged, s, [this](const QString &text) {
            encoderText = text;
            note("encoder", text);
        });
        QObject::connect(s, &Source::pushClassChanged, s, [this](const QString &text) {
            pushClass = text;
            note("pushClass", text);
        });
    }

    template <class Source> void listenInterpreter(Source *s)
    {
        QObject::connect(s, &Source::wordSpoken, s, [this](const QString &word) {
            spoken.append(word);
            note("speak", word);
        });
        QObject::connect(s, &Source::repaintWanted, s, [this] {
            ++repaints;
            note("repaint");
        });
        // Stores the value and the bar position for the same sensor, and logs all three numbers.
        QObject::connect(
            s, &Source::parkDistanceChanged, s, [this](int sensor, int value, int barPosition) {
                distances[sensor] = value;
                bars[sensor] = barPosition;
                note("parkDistance",
                     QStringLiteral("%1 %2 %3").arg(sensor).arg(value).arg(barPosition));
            });
        // Counts every emission, even one that repeats the same angle.
        QObject::connect(s, &Source::steeringAngleChanged, s, [this](int buttonAngle) {
            dialAngle = buttonAngle;
            ++dialUpdates;
            note("dial", QString::number(buttonAngle));
        });
        QObject::connect(s, &Source::steeringAngleTextChanged, s, [this](const QString &text) {
            angleText = text;
            note("angleText", text);
        });
        QObject::connect(s, &Source::lightsChanged, s, [this](const CanLights &l) {
            lights = l;
            note("lights");
        });
        QObject::connect(s, &Source::gearChanged, s, [this](const QString &g) {
            gear = g;
            note("gear", g);
        });
        QObject::connect(s, &Source::awayStatusChanged, s, [this](const QString &text) {
            awayStatus = text;
            note("awayStatus", text);
        });
        // Logs the flag as "shown" or "hidden".
        QObject::connect(s, &Source::disablePanelWanted, s, [this](bool visible) {
            disablePanel = visible;
            note("disablePanel", visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        });
        QObject::connect(s, &Source::statusOverlaysHidden, s, [this] {
            ++overlaysHidden;
            note("overlaysHidden");
        });
        // Appends every move, so the order of in and out is kept.
        QObject::connect(s, &Source::pdcMoverWanted, s, [this](bool in) {
            pdcMoves.append(in);
            note("pdcMover", in ? QStringLiteral("in") : QStringLiteral("out"));
        });
    }
};

} // namespace velmo
