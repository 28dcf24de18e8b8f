#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmo {

class CanBus;

// The settings page "CANUSB": the CAN trace, hand-fed test frames, the
// recognition texts and push thresholds the interpreter reads, and the haptic
// mode test. The fields are the bus's working values: every edit lands in
// CanBus::settings at once, because the interpreter looks at them per frame.
class CanUsbPage : public QWidget
{
    Q_OBJECT
public:
    // Where "Save" writes the trace unless the shell sets another path.
    static QString defaultTraceFile();

    CanUsbPage(CanBus &bus, QWidget *parent = nullptr);

    // Puts CanBus::settings into the controls (after the settings file was read).
    void showSettings();

    // The virtual controller's test frames: shown in Edit7, then interpreted
    // from there, as the "<= TEST" button would.
    void feedViaEdit7(const QString &line);

    // Read-outs the interpreter and the decoder report to through the shell.
    void setIDriveEncoderText(const QString &text);
    void setAwayStatus(const QString &text);

    // Brings the trace view up to the link's trace: the lines that came since
    // the last time, in one go. Runs when the page shows and, while it
    // shows, a moment after lines arrive.
    void flushTrace();
    // Lines of the link's trace the view does not show yet.
    qsizetype unshownTraceLines() const { return m_unshownTrace; }
    static constexpr int TraceBatchMs = 40;

    // Trace file of "Save"; the confirmation names it.
    QString traceFile;
    // Shows a message to the user; a message box unless replaced (tests).
    std::function<void(const QString &text)> showMessage;

    // Handlers, named after their controls.
    void BitBtn14Click(); // "Save"
    void BitBtn15Click(); // "Clear"
    void Button33Click(); // "<= TEST"
    void Panel107Click(); // "Simulate Main Menue"
    void M3ModeClick();

    QPlainTextEdit *CAN2COMMemo = nullptr;
    QLineEdit *Edit7 = nullptr;
    QPushButton *Button33 = nullptr;
    QPushButton *BitBtn12 = nullptr; // "Restart COM"
    QPushButton *BitBtn13 = nullptr; // "Stop COM"
    QPushButton *BitBtn14 = nullptr; // "Save"
    QPushButton *BitBtn15 = nullptr; // "Clear"

    QCheckBox *CheckBox1 = nullptr; // "trace ALL"
    QCheckBox *CheckBox2 = nullptr; // "supp wheel"
    QCheckBox *CheckBox3 = nullptr; // "supp transm."
    QCheckBox *M3Mode = nullptr;
    QCheckBox *Extendedhaptics = nullptr;
    // "record bus": the frames go to a candump log in canlogs/.
    QCheckBox *CanRecordBox = nullptr;

    QGroupBox *Panel108 = nullptr;
    QLineEdit *CAN_Steer_up = nullptr;
    QLineEdit *CAN_Steer_down = nullptr;
    QLineEdit *CAN_Steer_MF = nullptr;
    QLineEdit *CAN_Steer_Window_up_level1 = nullptr;
    QLineEdit *CAN_Steer_Window_up_level1_right = nullptr;
    QLineEdit *CAN_General_Idrive_t1B86 = nullptr;

    QGroupBox *Panel110 = nullptr;
    QLineEdit *CAN_msec_short = nullptr;
    QLineEdit *CAN_msec_mid = nullptr;
    QLineEdit *CAN_dupe_interval = nullptr;

    QGroupBox *Panel111 = nullptr;
    QLabel *IDrive_Encoderlabel = nullptr;
    QLabel *awayStatus = nullptr;

    QGroupBox *Panel112 = nullptr;   // "Haptics Test"
    QPushButton *Button81 = nullptr; // "Fine"
    QPushButton *Button35 = nullptr; // "Rough"
    QPushButton *Button37 = nullptr; // "Null"

    QGroupBox *Panel113 = nullptr;
    QLineEdit *CAN_Menue_change = nullptr;
    QLineEdit *CAN_MAIN_Evidence = nullptr;
    QPushButton *Panel107 = nullptr; // "Simulate Main Menue"
    QPushButton *Button38 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *bindText(const char *name, QString *field);
    QCheckBox *bindBox(const char *name, const QString &caption, bool *field);
    QPushButton *copyButton(const char *name, QLineEdit *source);
    void appendTrace();
    void clearTrace();

    CanBus &m_bus;
    // Laying the view out per line cost more than everything else the bus
    // does, and mostly for a page nobody looks at: the lines wait in the
    // link's bounded trace until the page shows.
    qsizetype m_unshownTrace = 0;
    QString m_encoderText;
    bool m_encoderTextUnshown = false;
    QTimer m_traceBatch;
};

// The link's own settings beside the main picture's: "CANUSB enabled", the
// port choice "CANUSB" with COM1 ... COM6 and "Start".
class CanUsbSettingsBox : public QWidget
{
    Q_OBJECT
public:
    explicit CanUsbSettingsBox(QWidget *parent = nullptr);
    // Shows the values read from the settings file without reporting them back.
    void showSettings(bool enabled, int radioGroup4);

    QCheckBox *CAN2COMEnabledBox = nullptr;
    QButtonGroup *RadioGroup4 = nullptr;
    QPushButton *Button31 = nullptr; // "Start"
    // Read only: the chosen port's device and what carries it ("can0 (SocketCAN)").
    QLineEdit *deviceLine = nullptr;
    void showDevice(const QString &text);

signals:
    void enabledChanged(bool on);
    void portChosen(int item); // 0 = COM1
    void startClicked();
};

} // namespace velmo
