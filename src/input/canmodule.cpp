/*
 * Wires the CAN bus into the shell. It owns the bus, built on the serial port handed in, and a
 * frame recorder, and it creates the park-distance screen, mover and car-status view and the
 * settings pages. It connects the signals of the interpreter and the iDrive decoder to those views
 * and to the key input. useTransports must come before start for a replay to run, and applySkin
 * needs plug to have run; loadSettings and deviceText tolerate earlier calls. Settings pass
 * through CanFileSettings between the ini file and the bus settings, the module's fields and the
 * recording box.
 */
#include "input/canmodule.h"

#include "controls/movepanel.h"
#include "core/controlregistry.h"
#include "core/core.h"
#include "core/diagnostics.h"
#include "core/inifile.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"
#include "core/skinloader.h"
#include "input/canbus.h"
#include "input/canrecording.h"
#include "input/canusbpage.h"
#include "input/carstatusview.h"
#include "input/menukeys.h"
#include "input/specialpage.h"
#include "platform/cansocket.h"
#include "platform/serialport.h"

#include <QCheckBox>
#include <QDir>

namespace velmo {

namespace {
// The notebook page the bus's settings sit on.
constexpr int kCanUsbNotebookPage = notebook::CanUsbPage;
// The link's set-up sits beside the main picture's and the receiver's.
constexpr int kPortsNotebookPage = 6;
} // namespace

CanModule::CanModule(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics, QObject *parent)
    : Module(parent), m_port(std::move(port))
{
    // m_port is moved on into the bus, so it is empty from here on.
    m_bus = std::make_unique<CanBus>(std::move(m_port), diagnostics);
    m_recording = std::make_unique<CanRecording>();
    CanUsbLink &link = m_bus->link();
    // Received frames carry the link's own receive time. The recorder is the connection context,
    // so the connection ends when the recorder goes.
    connect(&link, &CanUsbLink::frameLine, m_recording.get(), [this, &link](const QString &line) {
        m_recording->addReceived(line, link.receiveTimeUs(), link.transport().interfaceName());
    });
    connect(&link, &CanUsbLink::frameSent, m_recording.get(),
            [this, &link](const QByteArray &text) {
                // Sent frames are stamped only while recording, using wall-clock milliseconds
                // turned into microseconds; for example, 5 ms becomes 5000.
                if (!m_recording->isRecording())
                    return;
                const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
                m_recording->addSent(text, now, link.transport().interfaceName());
            });
}

CanModule::~CanModule() = default;

void CanModule::useTransports(std::function<std::unique_ptr<CanSocket>()> makeSocket,
                              const QStringList &arguments)
{
    // An empty factory leaves the bus on its serial adapter.
    if (makeSocket)
        m_bus->useCanSocket(makeSocket());
    // The options are only parsed here. start() builds the replay from them.
    m_replay = CanReplayOptions::parse(arguments);
}

void CanModule::shutdown()
{
    m_recording->stop();
}

void CanModule::setRecording(bool on)
{
    // Kept for saveSettings; stoppedByError clears it again.
    m_record = on;
    if (!on) {
        m_recording->stop();
        return;
    }
    // Before plug there is no core, so the recorder keeps whatever folder it already had.
    if (m_core)
        m_recording->setFolder(m_core->ProgramFolder + QStringLiteral("canlogs"));
    m_recording->start();
}

QString CanModule::deviceText() const
{
    // A replay takes precedence over any port setting.
    if (CanReplayTransport *replay = m_bus->replay())
        return replay->path() + QStringLiteral(" (replay)");
    if (!m_deviceOfCom)
        return QString();
    // The item index becomes a port number counted from 1: item 0 gives 1, item 5 gives 6, and no
    // item (-1) also gives 1.
    const QString device = m_deviceOfCom(qMax(0, RadioGroup4) + 1);
    // A name the kernel would take as a CAN interface is labelled SocketCAN; anything else is
    // labelled as the adapter's port.
    if (SocketCanTransport::isInterfaceName(device))
        return device + QStringLiteral(" (SocketCAN)");
    return device + QStringLiteral(" (CANUSB adapter)");
}

void CanModule::plug(ShellContext &shell)
{
    HapticsControl &haptics = shell.haptics;
    auto *park = new SimpleScreen(
        ScreenId::unusedatthistime, {}, {}, {},
        [&haptics](SimpleScreen &, Navigation &nav) {
            nav.showTitle(QStringLiteral("PDC"));
            nav.showPage(ScreenId::unusedatthistime);
            haptics.SetHaptics(1);
        },
        this);
    park->setKeys(std::make_unique<ControllerSwallowKeys>());
    shell.screens.addScreen(park);
    m_pdc = shell.controls.createMover(QStringLiteral("PDCMover"), shell.window);
    m_carStatus = new CarStatusView(park->page(), m_pdc, this);

    m_page = new CanUsbPage(*m_bus);
    shell.screens.addSettingsPage(kCanUsbNotebookPage, m_page);
    m_special = new SpecialPage(*m_bus);
    shell.screens.addSettingsPage(notebook::SpecialPage, m_special);
    m_settingsBox = new CanUsbSettingsBox;
    // The choice is stored for saving and also switches the link on or off at once.
    connect(m_settingsBox, &CanUsbSettingsBox::enabledChanged, this, [this](bool on) {
        CAN2COMEnabledBox = on;
        m_bus->link().setEnabled(on);
    });
    // A new port item goes to the link and refreshes the device text shown beside the choice.
    connect(m_settingsBox, &CanUsbSettingsBox::portChosen, this, [this](int item) {
        RadioGroup4 = item;
        m_bus->link().setPortItem(item);
        m_settingsBox->showDevice(deviceText());
    });
    connect(m_settingsBox, &CanUsbSettingsBox::startClicked, this, &CanModule::Button31Click);
    shell.screens.addSettingsPage(kPortsNotebookPage, m_settingsBox);
    Core &core = shell.core;
    m_core = &core;
    shell.screens.addSettingsKey(notebook::MainImagePage, vk::T, [this] { Button31Click(); });
    shell.screens.addSettingsKey(kCanUsbNotebookPage, vk::T, [this, &core] {
        core.LogSystemLine(QStringLiteral("Manual Restart of CANUSB initiated"));
        // The verdict comes with the adapter's answer, when the open
        // command goes out; an open port alone proves no adapter.
        const auto report = [&core](bool restarted) {
            if (!restarted)
                reportError(core, QStringLiteral("0110"));
            core.LogSystemLine(restarted ? QStringLiteral("Manual Restart of CANUSB successfull")
                                         : QStringLiteral("Manual Restart of CANUSB failed"));
        };
        // When guarded returns false, failure is reported here directly instead of waiting for the
        // link's answer.
        const bool called = velmo::guarded(core, QString(),
                                           [this, report] { m_bus->link().BitBtn12Click(report); });
        if (!called)
            report(false);
    });
    connect(m_page->CanRecordBox, &QCheckBox::toggled, this, &CanModule::setRecording);
    connect(m_recording.get(), &CanRecording::systemLog, &core, &Core::LogSystemLine);
    // The box is unchecked with its signals blocked, so setRecording does not run again for a
    // recording that has already stopped.
    connect(m_recording.get(), &CanRecording::stoppedByError, this, [this] {
        m_record = false;
        const QSignalBlocker block(m_page->CanRecordBox);
        m_page->CanRecordBox->setChecked(false);
    });

    CanInterpreter &in = m_bus->interpreter();
    IDriveDecoder &idrive = m_bus->idrive();
    KeyInput &keys = shell.keys;
    // Keys from the interpreter and from the iDrive decoder go through the same PressKey entry.
    const auto press = [&keys](quint16 key) { keys.PressKey(key); };
    connect(&in, &CanInterpreter::keyPressed, this, press);
    connect(&idrive, &IDriveDecoder::keyPressed, this, press);
    connect(&in, &CanInterpreter::parkDistanceChanged, m_carStatus,
            &CarStatusView::setParkDistance);
    connect(&in, &CanInterpreter::steeringAngleChanged, m_carStatus,
            &CarStatusView::setSteeringDialAngle);
    connect(&in, &CanInterpreter::steeringAngleTextChanged, m_carStatus,
            &CarStatusView::setSteeringAngleText);
    connect(&in, &CanInterpreter::lightsChanged, m_carStatus, &CarStatusView::setLights);
    connect(&in, &CanInterpreter::gearChanged, m_carStatus, &CarStatusView::setGear);
    connect(&in, &CanInterpreter::awayStatusChanged, m_page, &CanUsbPage::setAwayStatus);
    connect(&idrive, &IDriveDecoder::encoderTextChanged, m_page, &CanUsbPage::setIDriveEncoderText);
    connect(&in, &CanInterpreter::pdcMoverWanted, this, [this](bool in) {
        // A slide in starts only from the parked position and a slide out only from the resting
        // one. A request in any other state is dropped.
        if (in && m_pdc->isParked()) {
            // It comes over whatever lies on the window, the overlays too.
            m_pdc->raise();
            m_pdc->MoveIn();
        } else if (!in && m_pdc->isResting())
            m_pdc->MoveOut();
    });
    connect(&in, &CanInterpreter::repaintWanted, this, [&shell] { shell.navigation.repaint(); });
    connect(&in, &CanInterpreter::disablePanelWanted, this, &CanModule::disablePanelWanted);
    connect(&in, &CanInterpreter::statusOverlaysHidden, this, &CanModule::statusOverlaysHidden);
    connect(&in, &CanInterpreter::wordSpoken, this, &CanModule::wordSpoken);
    connect(&m_bus->link(), &CanUsbLink::virtualControllerWanted, this,
            &CanModule::virtualControllerWanted);
}

// With readFailed set, every field keeps its default except the dupe interval, which is read
// either way.
CanFileSettings readCanFileSettings(const IniFile &ini, bool readFailed)
{
    CanFileSettings s;
    s.CAN_dupe_interval = ini.readString(QStringLiteral("iDriveTiming"),
                                         QStringLiteral("CAN_dupe_interval"), s.CAN_dupe_interval);
    if (readFailed)
        return s;
    s.M3Mode = ini.readBool(QStringLiteral("M3Mode"), QStringLiteral("Enabled"), false);
    s.CAN2COMEnabledBox =
        ini.readBool(QStringLiteral("CAN2ComPort"), QStringLiteral("Enabled"), false);
    const int port =
        ini.readInteger(QStringLiteral("CAN2ComPort"), QStringLiteral("RadioGroup4.ItemIndex"), 0);
    // Six items: one past the last is the last, a negative one none.
    s.RadioGroup4 = port < 0 ? -1 : qMin(port, 5);
    s.CanRecord = ini.readBool(QStringLiteral("Linux"), QStringLiteral("CanRecord"), false);
    return s;
}

void writeCanFileSettings(SettingsWriter &w, const CanFileSettings &s)
{
    // Writes the same sections and keys that readCanFileSettings reads.
    w.writeString(QStringLiteral("iDriveTiming"), QStringLiteral("CAN_dupe_interval"),
                  s.CAN_dupe_interval);
    w.writeBool(QStringLiteral("M3Mode"), QStringLiteral("Enabled"), s.M3Mode);
    w.writeBool(QStringLiteral("CAN2ComPort"), QStringLiteral("Enabled"), s.CAN2COMEnabledBox);
    w.writeInteger(QStringLiteral("CAN2ComPort"), QStringLiteral("RadioGroup4.ItemIndex"),
                   s.RadioGroup4);
    w.writeBool(QStringLiteral("Linux"), QStringLiteral("CanRecord"), s.CanRecord);
}

void CanModule::loadSettings(const IniFile &ini, bool readFailed)
{
    const CanFileSettings f = readCanFileSettings(ini, readFailed);
    // Only these two fields of the bus settings come from the file.
    m_bus->settings.CAN_dupe_interval = f.CAN_dupe_interval;
    m_bus->settings.M3Mode = f.M3Mode;
    CAN2COMEnabledBox = f.CAN2COMEnabledBox;
    RadioGroup4 = f.RadioGroup4;
    // The boxes exist only after plug; before that only the fields are set.
    if (m_settingsBox)
        m_settingsBox->showSettings(CAN2COMEnabledBox, RadioGroup4);
    if (m_page) {
        // The box is set with its signals blocked and setRecording is called once below, so
        // recording starts or stops exactly once.
        const QSignalBlocker block(m_page->CanRecordBox);
        m_page->CanRecordBox->setChecked(f.CanRecord);
    }
    setRecording(f.CanRecord);
}

void CanModule::saveSettings(SettingsWriter &w) const
{
    CanFileSettings f;
    // m_record is saved, not the checkbox. It follows the box and is cleared when recording stops
    // on an error.
    f.CAN_dupe_interval = m_bus->settings.CAN_dupe_interval;
    f.M3Mode = m_bus->settings.M3Mode;
    f.CAN2COMEnabledBox = CAN2COMEnabledBox;
    f.RadioGroup4 = RadioGroup4;
    f.CanRecord = m_record;
    writeCanFileSettings(w, f);
}

void CanModule::start(std::function<QString(int com)> deviceOfCom)
{
    // A copy is kept for deviceText; the parameter itself is moved into the bus further down.
    m_deviceOfCom = deviceOfCom;
    // The replay is built only once, so a second start keeps the existing one.
    if (m_replay.active() && !m_bus->replay()) {
        if (!m_replay.refusedSpeed.isEmpty() && m_core)
            m_core->LogSystemLine(QStringLiteral("CAN replay speed ") + m_replay.refusedSpeed +
                                  QStringLiteral(" refused - using 1"));
        // Relative to the program folder, like every file of the shell.
        const QString folder = m_core ? m_core->ProgramFolder : QDir::currentPath();
        // A relative file such as logs/a.log becomes <folder>/logs/a.log, and cleanPath removes
        // any "." and ".." steps.
        const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(m_replay.file));
        m_bus->useReplay(std::make_unique<CanReplayTransport>(path, m_replay.speed));
    }
    // A replay runs as if the adapter were enabled; the settings file keeps
    // the user's choice.
    m_bus->start(linkEnabled(), RadioGroup4, std::move(deviceOfCom));
    if (m_settingsBox)
        m_settingsBox->showDevice(deviceText());
}

void CanModule::Button31Click()
{
    m_bus->link().Button31Click();
}

void CanModule::BitBtn12Click()
{
    m_bus->link().BitBtn12Click();
}

void CanModule::applySkin(const SkinImages &skin)
{
    // Needs plug to have created the car-status view.
    m_carStatus->setPicture(skin.get(QStringLiteral("Image6")));
}

void CanModule::SetHaptics(int mode, int position, int detents)
{
    m_bus->SetHaptics(mode, position, detents);
}

} // namespace velmo
