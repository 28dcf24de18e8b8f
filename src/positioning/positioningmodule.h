#pragma once

#include "core/module.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;

namespace velmo {

class Diagnostics;
class DriversLogScreen;
class FolderField;
class FolderPicker;
class GpsPanel;
class GpsSettingsBox;
class MapScreen;
class NamedTimer;
class Positioning;
class PoiKeys;
class RadarMenu;
class RadarPaintBox;
class SerialPort;
class SimpleScreen;
class SystemClock;
class TBMW7erMovePanel;

// The positioning subsystem's own keys of the settings file.
struct PositioningSettings
{
    bool GPSMouseEnabledBox = false;
    int RadioGroup3 = 0; // GPS port, 0 = COM1
    bool Global_radarwarning = false;
    QString Edit9; // warning sound
    double TotalKilometres = 0.0;
    QString Edit8;        // alternative drivers-log folder
    QString lastLogEntry; // read from the file; the drivers log owns the list
    bool Global_log = false;
};
void readPositioningSettings(const IniFile &ini, bool readFailed, const QString &programFolder,
                             PositioningSettings &s);
// `logListLast` is the last line of the drivers-log list (empty list:
// nothing is written for it).
void writePositioningSettings(SettingsWriter &w, const PositioningSettings &s,
                              const QString *logListLast);

// Positioning in the shell: the GPS receiver, the decoder and the
// speed-camera warning; the points-of-interest screen with its read-outs and
// option menu, the drivers log and the map, the camera alert over every
// screen and the receiver's settings box.
class PositioningModule : public Module
{
    Q_OBJECT
public:
    PositioningModule(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics,
                      QObject *parent = nullptr);
    ~PositioningModule() override;

    void plug(ShellContext &shell) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;

    // The device behind a port number of the settings ("COM1" = 0).
    std::function<QString(int item)> deviceOfCom;
    // "--gps-port DEVICE": the receiver is on and reads that device for this
    // run, whatever port is chosen; the settings file keeps its own choice.
    QString portForThisRun;
    static QString gpsPortOption(const QStringList &arguments);
    // Saves the whole settings file (a chosen warning sound is kept at once).
    std::function<void()> saveAllSettings;

    // Start-up: the stored switches and port, the receiver's state on the
    // screens; the log lines of the settings.
    void applySettings();
    void startPort();
    void loadSpeedCams(const QString &programFolder);
    void showCameraState();

    PositioningSettings settings;
    // Creates the map on its page for the drivers log's first visit; true
    // when it is there. Unset: the map's page is there at once.
    std::function<bool()> createMap;
    // The clock the drivers log reads and steps; the system's unless a
    // test puts its own in before plug().
    std::unique_ptr<SystemClock> clock;

    Positioning &positioning() { return *m_positioning; }
    GpsPanel *gpsPanel() const { return m_gpsPanel; }
    RadarMenu *radarMenu() const { return m_radarMenu; }
    GpsSettingsBox *gpsSettings() const { return m_gpsSettings; }
    // The drivers log's second folder on the settings page "Dirs stuff".
    FolderField *logFolderField() const { return m_logFolder; }
    TBMW7erMovePanel *alertpanel() const { return m_alert; }
    DriversLogScreen *driversLog() const { return m_log; }

    // The back events of the radar's and the drivers log's wheels: select
    // opens the option menu, back slides the screen away to the main menu.
    void MinMaxRadarImage1ButtonBack(quint16 meaning);
    // Redraws the radar picture (warnings on) and shows it.
    void seekartePaint();
    // The paint area's size, width + "x" + height.
    void RadarWarning_distanceClick();
    // Shows a message to the user; a message box unless replaced (tests).
    std::function<void(const QString &text)> showMessage;
    void applySkin(const SkinImages &skin) override;

    // The radar's range, kept for the whole run.
    double RadarScale = 1;
    QLabel *Nav_scale = nullptr;
    QWidget *Panel46 = nullptr;
    RadarPaintBox *seekarte = nullptr;
    // The map page; its map is made on the drivers log's first visit.
    MapScreen *mapScreen() const { return m_map; }

    // The warning sound chooser: a WAV file from the program's sounds.
    void Button23Click();

signals:
    // A line of the drivers log for the CAN trace list.
    void traceLine(const QString &line);
    // A street name to say, and the speech to stop first.
    void speechWanted(const QString &word);
    void speechStopWanted();

private:
    void createScreens(ShellContext &shell);
    void addSettingsFields(ShellContext &shell);
    void setWarningSound(const QString &path);
    QString portDevice(int item) const;

    QString m_programFolder;
    std::unique_ptr<Positioning> m_positioning;
    GpsPanel *m_gpsPanel = nullptr;
    RadarMenu *m_radarMenu = nullptr;
    GpsSettingsBox *m_gpsSettings = nullptr;
    FolderField *m_logFolder = nullptr;
    FolderPicker *m_picker = nullptr;
    QLabel *sensorlabel = nullptr;
    SimpleScreen *m_poi = nullptr;
    DriversLogScreen *m_log = nullptr;
    MapScreen *m_map = nullptr;
    PoiKeys *m_poiKeys = nullptr;
    QImage m_radarBitmap;
    QImage m_radarBackground;
    bool m_radarDrawn = false;
    TBMW7erMovePanel *m_alert = nullptr;
    // No place look-up before the first valid fix: the position is 0/0.
    bool m_hadValidFix = false;
};

} // namespace velmo
