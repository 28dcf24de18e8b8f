/*
 * Decodes one iDrive controller frame into dispatcher keys and drives the controller's haptic
 * mode. handleFrame reads the push byte and the 16-bit counter from the frame, emits F8 or F9 once
 * the counter has moved past the sensitivity since the last reported turn, and then hands the push
 * byte to DecodeIDrivePush. DecodeIDrivePush counts the frames seen while the button is down and,
 * on release, emits C, Q or Home according to that count. SetHaptics and SendMenuEvidence send a
 * haptic frame and reset the counters and the sensitivity that turn detection compares against, so
 * every haptic change restarts the rotation baseline.
 */
#include "input/idrivedecoder.h"

#include "core/diagnostics.h"
#include "input/canframe.h"
#include "input/cansettings.h"
#include "input/keys.h"

#include <cstdlib>

namespace velmo {

namespace {

// Delphi-style "00": at least two digits, sign in front.
QString twoDigits(int value)
{
    // Pads the magnitude first and then puts the sign in front: 7 gives "07", -7 gives "-07", and
    // 123 stays "123".
    const QString digits = QString::number(std::abs(value)).rightJustified(2, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

// Only references to diagnostics and settings are kept, so both must outlive the decoder.
IDriveDecoder::IDriveDecoder(Diagnostics &diagnostics, const CanSettings &settings, QObject *parent)
    : QObject(parent), m_diagnostics(diagnostics), m_settings(settings)
{}

QString IDriveDecoder::hapticFrame(int mode)
{
    // Modes 2 and 3 share one frame. Any other mode gives an empty text, which SendMenuEvidence
    // takes to mean there is nothing to send.
    switch (mode) {
    case 0:
        return QStringLiteral("t1AA8F07F000000000000");
    case 1:
        return QStringLiteral("t1AA8F17F200000000000");
    case 2:
    case 3:
        return QStringLiteral("t1AA8F17F0AFF0000207F");
    default:
        return {};
    }
}

QString IDriveDecoder::extendedHapticFrame(int detents, int position)
{
    // Detents and position are written in decimal with at least two digits each, between the fixed
    // leading and trailing texts: 12 and 5 add "1205" between them.
    return QStringLiteral("t1AA8F52A0A") + twoDigits(detents) + twoDigits(position) +
           QStringLiteral("00FF7F");
}

void IDriveDecoder::resetRotation(int sensitivity)
{
    // Both counters go to zero, so rotation is measured afresh from zero with the new sensitivity.
    IDrive_Encoder = 0;
    Old_IDrive_Encoder = 0;
    IDrive_sensitivity = sensitivity;
}

void IDriveDecoder::debugTurn(const QString &text)
{
    // Writes the turn text and the three rotation values, and only in debug mode.
    if (!m_diagnostics.debugMode())
        return;
    m_diagnostics.debugOutput(text);
    m_diagnostics.debugOutput(QStringLiteral("IDrive_Encoder=") + QString::number(IDrive_Encoder));
    m_diagnostics.debugOutput(QStringLiteral("Old_IDrive_Encoder=") +
                              QString::number(Old_IDrive_Encoder));
    m_diagnostics.debugOutput(QStringLiteral("IDrive_sensitivity=") +
                              QString::number(IDrive_sensitivity));
}

bool IDriveDecoder::handleFrame(const QString &line)
{
    if (m_diagnostics.debugMode()) {
        m_diagnostics.debugOutput(QStringLiteral(" "));
        m_diagnostics.debugOutput(QStringLiteral("### checking...") + line);
    }
    // In M3 mode, movement of more than one step counts as a turn, whatever sensitivity the last
    // haptic change set.
    if (m_settings.M3Mode)
        IDrive_sensitivity = 1;

    // Byte 1 is the push state, and bytes 2 and 3 are the counter's low and high bytes. If any of
    // them cannot be read, the frame is rejected before a turn or push is decoded.
    const auto pushState = canframe::byteText(line, 1);
    const auto lowText = canframe::byteText(line, 2);
    const auto highText = canframe::byteText(line, 3);
    const auto low = canframe::dataByte(line, 2);
    const auto high = canframe::dataByte(line, 3);
    if (!pushState || !low || !high)
        return false;
    // The counter is a running position, not a step: turns are found by comparing it with the last
    // reported position in Old_IDrive_Encoder.
    IDrive_Encoder = canframe::signed16(*low, *high);
    emit encoderTextChanged(*highText + QLatin1Char(' ') + *lowText + QStringLiteral(" = ") +
                            QString::number(IDrive_Encoder));

    // A turn is reported only when the counter passes the last reported position by more than the
    // sensitivity. With Old 0 and sensitivity 400, a counter of 400 emits nothing and 401 emits F8
    // with Delta 1. The baseline then jumps to the new counter, so a slow turn emits one key per
    // sensitivity step.
    if (Old_IDrive_Encoder + IDrive_sensitivity < IDrive_Encoder) {
        const int delta = IDrive_Encoder - (Old_IDrive_Encoder + IDrive_sensitivity);
        const QString text =
            QStringLiteral("We have a TURN RIGHT, Delta=") + QString::number(delta);
        emit traceLine(text);
        debugTurn(text);
        Old_IDrive_Encoder = IDrive_Encoder;
        emit keyPressed(vk::F8);
    }
    // This is tested against the baseline the right turn may just have moved, so with a
    // non-negative sensitivity one frame never emits both F8 and F9.
    if (IDrive_Encoder < Old_IDrive_Encoder - IDrive_sensitivity) {
        const int delta = (Old_IDrive_Encoder - IDrive_sensitivity) - IDrive_Encoder;
        const QString text = QStringLiteral("We have a TURN LEFT, Delta=") + QString::number(delta);
        emit traceLine(text);
        debugTurn(text);
        Old_IDrive_Encoder = IDrive_Encoder;
        emit keyPressed(vk::F9);
    }

    // The push is decoded after any turn key, so a frame that both turns and pushes emits the turn
    // first.
    const bool pushOk = DecodeIDrivePush(*pushState);

    // Once the counter's magnitude exceeds 30000 it is reset. In M3 mode this happens directly;
    // otherwise it happens by resending the current haptic frame, which resets only when
    // HapticMode has a frame.
    if (std::abs(IDrive_Encoder) > 30000) {
        if (m_settings.M3Mode) {
            IDrive_Encoder = 0;
            Old_IDrive_Encoder = 0;
        } else {
            SendMenuEvidence();
        }
    }
    return pushOk;
}

bool IDriveDecoder::DecodeIDrivePush(const QString &pushState)
{
    const bool m3 = m_settings.M3Mode;
    const QString pushed = m3 ? QStringLiteral("C1") : QStringLiteral("01");
    const QString released = m3 ? QStringLiteral("C0") : QStringLiteral("00");
    // n counts the frames seen with the button down. Each pushed frame emits F3 and reports the
    // hold class so far, and the released frame turns the count into one key.
    int &n = Global_IDrive_Push_counter;

    if (pushState == pushed) {
        emit keyPressed(vk::F3);
        // The limits are read on every frame. If either setting is not a whole number, the frame
        // fails after F3 has already been emitted and without being counted.
        const auto shortMax = canframe::wholeNumber(m_settings.CAN_msec_short);
        const auto midMax = canframe::wholeNumber(m_settings.CAN_msec_mid);
        if (!shortMax || !midMax)
            return false;
        // Classification uses the count before this frame: with short 3 and mid 8, the first four
        // pushed frames (n 0..3) report short, the next five report mid, and any later ones report
        // long.
        if (n <= *shortMax)
            emit pushClassChanged(QStringLiteral("short"));
        else if (n <= *midMax)
            emit pushClassChanged(QStringLiteral("mid"));
        else
            emit pushClassChanged(QStringLiteral("long"));
        ++n;
        emit traceLine(
            QStringLiteral("We have one or more WHEEL down, Global_IDrive_Push_counter is now=") +
            QString::number(n));
        return true;
    }

    // A released frame with no counted push (n 0) emits nothing, so repeated idle frames are
    // ignored.
    if (pushState == released && n > 0) {
        const auto shortMax = canframe::wholeNumber(m_settings.CAN_msec_short);
        const auto midMax = canframe::wholeNumber(m_settings.CAN_msec_mid);
        if (!shortMax || !midMax)
            return false;
        // The release uses the final count: with short 3 and mid 8, n up to 3 gives C, n 4..8
        // gives Q, and more gives Home.
        if (n <= *shortMax) {
            emit keyPressed(vk::C);
            emit traceLine(
                QStringLiteral(
                    "We have a CLICK, we send IDrive_Short_click, Global_IDrive_Push_counter=") +
                QString::number(n));
        } else if (n <= *midMax) {
            emit keyPressed(vk::Q);
            emit traceLine(QStringLiteral("We have a MID CLICK, we send IDrive_Long_click, "
                                          "Global_IDrive_Push_counter=") +
                           QString::number(n));
        } else {
            emit keyPressed(vk::Home);
            emit traceLine(QStringLiteral("We have a very LONG CLICK, we send Keyboard_POS, "
                                          "Global_IDrive_Push_counter=") +
                           QString::number(n));
        }
        // Only a completed release resets the count; a failed read of the limits leaves it as it
        // was for the next frame.
        n = 0;
    }
    return true;
}

void IDriveDecoder::SetHaptics(int mode)
{
    // The mode is recorded even when SendMenuEvidence has no frame for it.
    HapticMode = mode;
    if (m_diagnostics.debugMode())
        m_diagnostics.debugOutput(QStringLiteral("Haptic is now ") + QString::number(mode));
    if (mode == 3) {
        // HapticDetents and HapticPosition must be set before mode 3 is chosen, as the frame is
        // built from them here.
        emit frameToSend(extendedHapticFrame(HapticDetents, HapticPosition) + QLatin1Char('\r'));
        resetRotation(110);
    } else {
        SendMenuEvidence();
    }
}

void IDriveDecoder::SendMenuEvidence()
{
    const QString frame = hapticFrame(HapticMode);
    if (frame.isEmpty())
        return;
    emit frameToSend(frame + QLatin1Char('\r'));
    // Modes 0 and 1 measure turns with sensitivity 400, and modes 2 and 3 with 110.
    resetRotation(HapticMode <= 1 ? 400 : 110);
}

} // namespace velmo
