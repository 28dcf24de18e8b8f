/*
 * Turns each adapter frame line into shell behaviour by testing it, in a fixed order, against
 * fixed identifiers and user-set recognition texts, and announces the results as signals.
 * Steering-wheel keys share one lock, DupeLock, which a single-shot timer holds for the configured
 * interval so that a repeated frame does not press twice. MenuAway, maintained by menuChange,
 * blocks the later keys and the iDrive frames while the car's display shows another menu. The
 * settings are read through a reference, so edits take effect with the next line.
 */
#include "input/caninterpreter.h"

#include "core/diagnostics.h"
#include "input/canframe.h"
#include "input/cansettings.h"
#include "input/idrivedecoder.h"
#include "input/keys.h"

#include <cmath>
#include <cstdlib>

namespace velmo {

namespace {

// A menu-change line equal to this slides the park-distance panel in instead of showing the
// disable panel.
const QString kPdcMenuFrame = QStringLiteral("t1AA8F37F0A010000357F");

struct GearRow
{
    const char *text;
    const char *gear;
};
// Each row is matched with contains, anywhere in the line. gear() does not stop at the first hit,
// so every row found emits its gear.
constexpr GearRow kGears[] = {
    {"t1D25E10C", "P"}, {"t1D25B40C", "N"}, {"t1D25780C", "D"}, {"t1D25D20C", "R"},
    {"t1D25785C", "1"}, {"t1D25786C", "2"}, {"t1D25787C", "3"}, {"t1D25788C", "4"},
    {"t1D25789C", "5"}, {"t1D2578AC", "6"},
};

// Degrees per encoder count of the steering-angle sensor (1.65 / 637).
constexpr double kDegreesPerCount = 0.0025902668759811617;

} // namespace

CanInterpreter::CanInterpreter(Diagnostics &diagnostics, const CanSettings &settings,
                               IDriveDecoder &idrive, QObject *parent)
    : QObject(parent), m_diagnostics(diagnostics), m_settings(settings), m_idrive(idrive)
{
    m_dupeTimer.setSingleShot(true);
    connect(&m_dupeTimer, &QTimer::timeout, this, &CanInterpreter::DupeCANCommandavoiderTimer);
}

void CanInterpreter::DupeCANCommandavoiderTimer()
{
    if (m_diagnostics.debugMode())
        m_diagnostics.debugOutput(QStringLiteral("DupeCANCommandavoiderTimer"));
    DupeLock = false;
    // After a timeout the timer has already stopped. The stop matters when the handler is called
    // directly, because it cancels a pending release.
    m_dupeTimer.stop();
}

CanInterpreter::KeyResult CanInterpreter::steeringKey(const QString &line, const KeyRule &rule)
{
    emit traceLine(line + QLatin1String(rule.traceText));
    // A refused press is still traced, and InterpretCANMessage goes on with the rest of the line
    // instead of returning.
    if (DupeLock) {
        emit traceLine(line + QLatin1String(rule.refusedText));
        return KeyResult::Refused;
    }
    // The interval is read on every press, so an edited value applies at once. Text that is not a
    // number fails after the first trace line and before any key goes out.
    const auto interval = canframe::wholeNumber(m_settings.CAN_dupe_interval);
    if (!interval)
        return KeyResult::Failed;
    // A lock time of zero or less means no lock at all; a stopped timer would
    // otherwise never release it.
    if (*interval > 0) {
        DupeLock = true;
        m_dupeTimer.start(*interval);
    }
    emit keyPressed(rule.key);
    emit traceLine(line + QLatin1String(rule.sentText));
    return KeyResult::Sent;
}

bool CanInterpreter::parkDistance(const QString &line)
{
    emit traceLine(line + QStringLiteral(", Command is CAN_PDCStatus, doing the math..."));
    for (int i = 0; i < 8; ++i) {
        const auto v = canframe::dataByte(line, i);
        if (!v)
            return false;
        // Sensors 0 to 3 have their bar mirrored: a value of 200 places the bar at 54. Sensors 4
        // to 7 use the value itself. A missing byte ends the loop, and the sensors before it stay
        // announced.
        emit parkDistanceChanged(i, *v, i < 4 ? std::abs(254 - *v) : *v);
    }
    return true;
}

bool CanInterpreter::steeringAngle(const QString &line)
{
    const auto low = canframe::dataByte(line, 0);
    const auto high = canframe::dataByte(line, 1);
    if (!low || !high)
        return false;
    // Example: r = -1000 gives 1000 × 0.00259 = 2.59, so a = 3, the dials get -30 and the text
    // "3". r = 1000 gives a = 357, the dials get -3570, and the text is again "3".
    const int r = canframe::signed16(*low, *high);
    // nearbyint rounds halves to even in the default rounding mode.
    int a = int(std::nearbyint(std::abs(r) * kDegreesPerCount));
    if (r > 0)
        a = 360 - a;
    // Only a change redraws the dials. The trace below still goes out for every frame unless
    // suppWheel is set.
    if (SteeringDialAngle != -10 * a) {
        SteeringDialAngle = -10 * a;
        emit steeringAngleChanged(SteeringDialAngle);
        emit steeringAngleTextChanged(QString::number(a < 300 ? a : 360 - a));
        emit repaintWanted();
    }
    if (!m_settings.suppWheel)
        emit traceLine(line + QStringLiteral(", Command is wheel turn, value=") +
                       QString::number(r) + QStringLiteral(", angle=") + QString::number(a) +
                       QLatin1Char(' ') + QChar(0xB0));
    return true;
}

bool CanInterpreter::lights(const QString &line)
{
    const auto word = canframe::dataByte(line, 0);
    if (!word)
        return false;
    const auto bit = [&](int b) { return ((*word >> b) & 1) != 0; };
    CanLights l;
    l.lowBeam = bit(0);
    l.highBeam = bit(1);
    l.parking = bit(2);
    l.frontFog = bit(5);
    l.rearFog = bit(6);
    l.brake = bit(7);
    emit lightsChanged(l);

    const auto letter = [](bool on, char c) { return QLatin1Char(on ? c : ' '); };
    // One letter per light, in the order above, with a blank when the light is off. Byte A5
    // (10100101) gives "A sn B". Bits 3 and 4 are not read.
    QString letters;
    letters += letter(l.lowBeam, 'A');
    letters += letter(l.highBeam, 'F');
    letters += letter(l.parking, 's');
    letters += letter(l.frontFog, 'n');
    letters += letter(l.rearFog, 'N');
    letters += letter(l.brake, 'B');
    // byteText has a value here because dataByte already succeeded on the same byte.
    const QString status = *canframe::byteText(line, 0);
    emit traceLine(line + QStringLiteral(", Command is CAN_LightStatus, status=") + status +
                   QStringLiteral(", bits=") + canframe::bitsOf(status) +
                   QStringLiteral(" result is ") + letters);
    return true;
}

void CanInterpreter::gear(const QString &line)
{
    for (const GearRow &row : kGears) {
        if (!line.contains(QLatin1String(row.text)))
            continue;
        const QString gear = QLatin1String(row.gear);
        emit gearChanged(gear);
        if (!m_settings.suppTransm)
            emit traceLine(line + QStringLiteral(", Command is CAN_Transmission_Status_") + gear);
    }
}

void CanInterpreter::menuChange(const QString &line)
{
    // In M3 mode the display never counts as away, so the blocked keys and the iDrive frames are
    // always handled.
    if (m_settings.M3Mode) {
        MenuAway = false;
        return;
    }
    if (!canframe::startsWithText(line, m_settings.CAN_Menue_change))
        return;
    // Only an exact match with the main-menu evidence counts as main. Any other line with the
    // menu-change prefix means another menu.
    const bool isMain = line == m_settings.CAN_MAIN_Evidence;
    // Only the two transitions act. Repeated frames for the same state speak and redraw nothing,
    // so each change is spoken once.
    if (!isMain && !MenuAway) {
        emit wordSpoken(QStringLiteral("ausgeschaltet"));
        emit awayStatusChanged(QStringLiteral("SOME OTHER MENU"));
        emit traceLine(line + QStringLiteral(", Command is CAN_Menue_change, SOME OTHER "
                                             "detected...we shall accept no more commands"));
        m_diagnostics.debuggerOutput(line +
                                     QStringLiteral(", forced: Command is CAN_Menue_change, SOME "
                                                    "OTHER detected...we shall accept no more "
                                                    "commands"));
        MenuAway = true;
        if (line == kPdcMenuFrame)
            emit pdcMoverWanted(true);
        else
            emit disablePanelWanted(true);
    } else if (isMain && MenuAway) {
        emit wordSpoken(QStringLiteral("eingeschaltet"));
        MenuAway = false;
        emit disablePanelWanted(false);
        emit statusOverlaysHidden();
        emit pdcMoverWanted(false);
        emit repaintWanted();
        emit awayStatusChanged(QStringLiteral("MAIN MENU"));
        m_diagnostics.debuggerOutput(
            line + QStringLiteral(", Command is CAN_Menue_change, MAIN MENUE detected..."));
        emit traceLine(
            line + QStringLiteral(", forced2 Command is CAN_Menue_change, MAIN MENUE detected..."));
        m_idrive.SendMenuEvidence();
    }
}

bool CanInterpreter::InterpretCANMessage(const QString &line)
{
    const CanSettings &s = m_settings;

    if (s.traceAll)
        emit traceLine(line);

    if (canframe::equalsText(line, s.CAN_Steer_up)) {
        const KeyResult r = steeringKey(
            line, {", Command is CAN_Steer_up, Result is Keyboard_pause (used only for next MP3)",
                   vk::Pause, ", PAUSE has been sent", ", - DUPE - not done :-)"});
        // Sent gives true and Failed gives false. A Refused press falls through, so the rest of
        // the line is still examined.
        if (r != KeyResult::Refused)
            return r == KeyResult::Sent;
    }

    // These identifiers are found anywhere in the line, not only at its start.
    if (line.contains(QLatin1String("t1C28")) && !parkDistance(line))
        return false;

    if (line.contains(QLatin1String("t0DA")))
        emit traceLine(line + QStringLiteral(", Command is SEAT related"));
    if (line.contains(QLatin1String("tAF4")))
        emit traceLine(line + QStringLiteral(", Command is (maybe) GPS related"));
    if (line.contains(QLatin1String("t20D")))
        emit traceLine(line + QStringLiteral(", Command is ignition off kinda like"));
    for (const char *id : {"t38E", "t3B6", "t3B7", "t3B8", "t3B9"}) {
        if (line.contains(QLatin1String(id)))
            emit traceLine(line + QStringLiteral(", Command is engine start kinda like"));
    }

    // A t1EA line ends here as interpreted. Steering angle, lights, gear, the other keys, the menu
    // change and the iDrive are not tried.
    if (line.contains(QLatin1String("t1EA")))
        return true;

    if (line.contains(QLatin1String("t0C4")) && !steeringAngle(line))
        return false;

    if (line.contains(QLatin1String("t21A3")) && !lights(line))
        return false;

    gear(line);

    if (canframe::equalsText(line, s.CAN_Steer_down)) {
        const KeyResult r = steeringKey(
            line, {", Command is CAN_Steer_down, Result is Keyboard_esc (used only for prev MP3)",
                   vk::Esc, ", ESC has been sent", ", DUPE - not done :-)"});
        if (r != KeyResult::Refused)
            return r == KeyResult::Sent;
    }

    menuChange(line);

    // MenuAway starts true. Until the main-menu evidence arrives, or M3 mode clears the flag, the
    // keys below and the iDrive frames are ignored.
    if (MenuAway)
        return true;

    const struct
    {
        const QString &text;
        KeyRule rule;
    } awayBlocked[] = {
        {s.CAN_Steer_MF,
         {", Command is CAN_Steer_MF, Result is KeyBoard_F2", vk::F2, ", F2 has been sent",
          ", DUPE - not done :-)"}},
        {s.CAN_Steer_Window_up_level1,
         {", Command is CAN_Steer_Window_up_level1, Result is KeyBoard_F6", vk::F6,
          ", F6 has been sent", ", DUPE - not done :-)"}},
        {s.CAN_Steer_Window_up_level1_right,
         {", Command is CAN_Steer_Window_up_level1_right, Result is KeyBoard_F12", vk::F12,
          ", F12 has been sent", ", DUPE - not done :-)"}},
    };
    // The first matching entry that is not refused decides the result. A refused entry lets the
    // following entries and the iDrive check run.
    for (const auto &entry : awayBlocked) {
        if (!canframe::equalsText(line, entry.text))
            continue;
        const KeyResult r = steeringKey(line, entry.rule);
        if (r != KeyResult::Refused)
            return r == KeyResult::Sent;
    }

    if (canframe::startsWithText(line, s.CAN_General_Idrive_t1B86))
        return m_idrive.handleFrame(line);
    return true;
}

} // namespace velmo
