#include "input/canmodule.h"

#include "controls/movepanel.h"
#include "core/controlregistry.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"
#include "core/skinloader.h"
#include "input/canbus.h"
#include "input/canusbpage.h"
#include "input/carstatusview.h"
#include "input/menukeys.h"
#include "input/specialpage.h"
#include "platform/serialport.h"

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
    m_bus = std::make_unique<CanBus>(std::move(m_port), diagnostics);
}

CanModule::~CanModule() = default;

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
    connect(m_settingsBox, &CanUsbSettingsBox::enabledChanged, this, [this](bool on) {
        CAN2COMEnabledBox = on;
        m_bus->link().setEnabled(on);
    });
    connect(m_settingsBox, &CanUsbSettingsBox::portChosen, this, [this](int item) {
        RadioGroup4 = item;
        m_bus->link().setPortItem(item);
    });
    connect(m_settingsBox, &CanUsbSettingsBox::startClicked, this, &CanModule::Button31Click);
    shell.screens.addSettingsPage(kPortsNotebookPage, m_settingsBox);
    Core &core = shell.core;
    shell.screens.addSettingsKey(notebook::MainImagePage, vk::T, [this] { Button31Click(); });
    shell.screens.addSettingsKey(kCanUsbNotebookPage, vk::T, [this, &core] {
        core.LogSystemLine(QStringLiteral("Manual Restart of CANUSB initiated"));
        const bool restarted = core.guarded("0110", [this] {
            BitBtn12Click();
            return m_bus->link().isOpen();
        });
        core.LogSystemLine(restarted ? QStringLiteral("Manual Restart of CANUSB successfull")
                                     : QStringLiteral("Manual Restart of CANUSB failed"));
    });

    CanInterpreter &in = m_bus->interpreter();
    IDriveDecoder &idrive = m_bus->idrive();
    KeyInput &keys = shell.keys;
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
    return s;
}

void writeCanFileSettings(SettingsWriter &w, const CanFileSettings &s)
{
    w.writeString(QStringLiteral("iDriveTiming"), QStringLiteral("CAN_dupe_interval"),
                  s.CAN_dupe_interval);
    w.writeBool(QStringLiteral("M3Mode"), QStringLiteral("Enabled"), s.M3Mode);
    w.writeBool(QStringLiteral("CAN2ComPort"), QStringLiteral("Enabled"), s.CAN2COMEnabledBox);
    w.writeInteger(QStringLiteral("CAN2ComPort"), QStringLiteral("RadioGroup4.ItemIndex"),
                   s.RadioGroup4);
}

void CanModule::loadSettings(const IniFile &ini, bool readFailed)
{
    const CanFileSettings f = readCanFileSettings(ini, readFailed);
    m_bus->settings.CAN_dupe_interval = f.CAN_dupe_interval;
    m_bus->settings.M3Mode = f.M3Mode;
    CAN2COMEnabledBox = f.CAN2COMEnabledBox;
    RadioGroup4 = f.RadioGroup4;
    if (m_settingsBox)
        m_settingsBox->showSettings(CAN2COMEnabledBox, RadioGroup4);
}

void CanModule::saveSettings(SettingsWriter &w) const
{
    CanFileSettings f;
    f.CAN_dupe_interval = m_bus->settings.CAN_dupe_interval;
    f.M3Mode = m_bus->settings.M3Mode;
    f.CAN2COMEnabledBox = CAN2COMEnabledBox;
    f.RadioGroup4 = RadioGroup4;
    writeCanFileSettings(w, f);
}

void CanModule::start(std::function<QString(int com)> deviceOfCom)
{
    m_bus->start(CAN2COMEnabledBox, RadioGroup4, std::move(deviceOfCom));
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
    m_carStatus->setPicture(skin.get(QStringLiteral("Image6")));
}

void CanModule::SetHaptics(int mode, int position, int detents)
{
    m_bus->SetHaptics(mode, position, detents);
}

} // namespace velmo
