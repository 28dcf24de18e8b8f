#pragma once

#include <QString>

namespace velmo {

// The working values of the "CANUSB" settings page that the interpreter and the
// iDrive decoder read. The user may edit them while frames arrive, so the
// readers keep a reference and look at the fields at each use. The texts are
// kept as typed: a threshold that is not a number fails the frame that needs it.
struct CanSettings
{
    // Recognition texts: whole-line matches unless noted.
    QString CAN_Steer_up = QStringLiteral("t1D62E000");
    QString CAN_Steer_down = QStringLiteral("t1D62D000");
    QString CAN_Steer_MF = QStringLiteral("t22820000");
    QString CAN_Steer_Window_up_level1 = QStringLiteral("t0FA2C300");
    QString CAN_Steer_Window_up_level1_right = QStringLiteral("t0FA2D800");
    QString CAN_General_Idrive_t1B86 = QStringLiteral("t1B86"); // prefix
    QString CAN_Menue_change = QStringLiteral("t1AA8F");        // prefix
    QString CAN_MAIN_Evidence = QStringLiteral("t1AA8F07F000000000000");

    // "Max. Short PUSH repetitions" / "Max. Mid PUSH repetitions": frame counts.
    QString CAN_msec_short = QStringLiteral("4");
    QString CAN_msec_mid = QStringLiteral("9");
    // "msecs to avoid dupea": steering-wheel key lock time.
    QString CAN_dupe_interval = QStringLiteral("900");

    bool traceAll = false;        // "trace ALL"
    bool suppWheel = true;        // "supp wheel": no trace line for steering-angle frames
    bool suppTransm = true;       // "supp transm.": no trace line for gear frames
    bool M3Mode = false;          // "M3 Mode": the car sends no 7-series menu frames
    bool Extendedhaptics = false; // "Extnded Haptics": main menu uses haptic mode 3
};

} // namespace velmo
