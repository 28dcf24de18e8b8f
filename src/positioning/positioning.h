#pragma once

#include "positioning/gpsprocessor.h"
#include "positioning/gpsreceiver.h"
#include "positioning/speedcams.h"

#include <QObject>

#include <memory>

namespace velmo {

class Diagnostics;
class SerialPort;

// The GPS receiver, the decoder and the speed-camera warning, put together
// the way the shell uses them.
class Positioning : public QObject
{
    Q_OBJECT
public:
    Positioning(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics,
                QObject *parent = nullptr);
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

signals:
    // A status line of the receiver or the camera list for the system log.
    void systemLog(const QString &line);
    // The camera warning (see SpeedCamWarner): its sound, the hazard frame
    // for the car ("\r" included) and the alert display in or out.
    void waveWanted(const QString &path);
    void frameToSend(const QString &frame);
    void alertSlide(bool in);

private:
    Diagnostics &m_diagnostics;
    std::unique_ptr<SerialPort> m_port;
    GpsProcessor m_processor;
    SpeedCamWarner m_warner;
    std::unique_ptr<GpsReceiver> m_receiver;
};

} // namespace velmo
