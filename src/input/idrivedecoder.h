#pragma once

#include <QObject>
#include <QString>

namespace velmo {

class Diagnostics;
struct CanSettings;

// Turns the iDrive controller frame into dispatcher keys (turns and pushes) and
// sends the haptic frames that set how the controller's rotation feels.
class IDriveDecoder : public QObject
{
    Q_OBJECT
public:
    IDriveDecoder(Diagnostics &diagnostics, const CanSettings &settings, QObject *parent = nullptr);

    // One controller frame (a line starting with CAN_General_Idrive_t1B86).
    // Returns false when the frame could not be read; state changed before the
    // failure is kept.
    bool handleFrame(const QString &line);
    // Classifies the push state ("01"/"00", or "C1"/"C0" in M3 mode) of one frame.
    bool DecodeIDrivePush(const QString &pushState);

    void SetHaptics(int mode);
    void SendMenuEvidence();

    // Frame texts of the fixed modes, without "\r".
    static QString hapticFrame(int mode);
    static QString extendedHapticFrame(int detents, int position);

    int IDrive_Encoder = 0;
    int Old_IDrive_Encoder = 0;
    int IDrive_sensitivity = 400;
    int Global_IDrive_Push_counter = 0;
    int HapticMode = 1;
    int HapticDetents = 0;
    int HapticPosition = 0;

signals:
    // A dispatcher key: a turn or the end of a push.
    void keyPressed(quint16 vk);
    // One line for the CAN trace (the link adds the time stamp).
    void traceLine(const QString &text);
    // A frame for the adapter, "\r" included.
    void frameToSend(const QString &text);
    // The counter of the newest frame, "high low = value".
    void encoderTextChanged(const QString &text);
    // How long the button is held so far: "short", "mid" or "long".
    void pushClassChanged(const QString &text);

private:
    void resetRotation(int sensitivity);
    void debugTurn(const QString &text);

    Diagnostics &m_diagnostics;
    const CanSettings &m_settings;
};

} // namespace velmo
