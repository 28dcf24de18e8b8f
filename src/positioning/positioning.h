#pragma once

#include "positioning/gpsprocessor.h"
#include "positioning/gpsreceiver.h"
#include "positioning/speedcams.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velmo {

class SerialPort;

// What the positioning subsystem needs of the rest of the shell.
struct PositioningHost
{
    std::function<void(const QString &)> log;       // LogSystemLine
    std::function<void(const QString &)> debug;     // debugger output, debug mode only
    std::function<void(const QString &)> playWave;  // PlayWaveAsync
    std::function<void(const QString &)> sendFrame; // SendCANFrame
    std::function<void(bool in)> slideAlert;        // alertpanel in / out
};

// The GPS receiver, the decoder and the speed-camera warning, put together
// the way the shell uses them.
class Positioning : public QObject, private RadarWarningSink
{
    Q_OBJECT
public:
    Positioning(std::unique_ptr<SerialPort> port, PositioningHost host, QObject *parent = nullptr);
    ~Positioning() override;

    // Start-up: the stored switches and port, then opening the port when
    // the receiver is enabled.
    void applySettings(bool gpsEnabled, bool warningsOn, int radioGroup3, const QString &device,
                       const QString &warningSound);
    void startPort();
    // Start-up: the camera file of the program folder.
    void loadSpeedCams(const QString &programFolder);

    GpsProcessor &processor() { return m_processor; }
    SpeedCamWarner &warner() { return m_warner; }
    GpsReceiver &receiver() { return *m_receiver; }

private:
    void playWarning(const QString &wavPath) override;
    void sendCanFrame(const QString &frame) override;
    void showAlert() override;
    void hideAlert() override;

    PositioningHost m_host;
    std::unique_ptr<SerialPort> m_port;
    GpsProcessor m_processor;
    SpeedCamWarner m_warner;
    std::unique_ptr<GpsReceiver> m_receiver;
};

} // namespace velmo
