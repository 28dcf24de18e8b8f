#pragma once

#include "platform/connectionmanager.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace velmo {

// The status texts of the connection, from what the modem and its network
// device report.
QString modemStatusText(const ModemSnapshot &snapshot);
// "GSM" ... "5G" for the fastest technology in ModemManager's bit set; empty
// for none or one without a name here.
QString protocolName(quint32 accessTechnologies);
// The nominal downlink maximum of a network type; empty for none.
QString maxSpeedOf(const QString &protocol);
// 0 .. 5 from the signal quality in percent.
int signalLevelOf(int percent);
// "h:mm:ss"
QString timeUpText(qint64 seconds);
QString amountText(quint64 bytes);

// The bridge to the mobile connection: once a second while the connection
// manager is on the bus, it copies what the modem reports into its
// properties, tells the screens, and dials again while auto-connect is on
// and the modem is ready.
class TXSman : public QObject
{
    Q_OBJECT
public:
    static inline const QString kNotActive = QStringLiteral("XS Manager nicht aktiv");

    explicit TXSman(ConnectionManager &connection, QObject *parent = nullptr);

    QString About = QStringLiteral("4G XS Manager Interface - V2.1");
    QString MODEMTYPE;
    QString PROVIDER;
    QString MAXSPEED;
    QString PROTOCOL;
    QString STATUS = kNotActive;
    QString UPAMOUNT;
    QString DOWNAMOUNT;
    QString TIMEUP;
    int SignalLEVEL = 0;
    bool AutoConnect = false;
    // The NetworkManager profile to dial (ModemConnection); empty: the first.
    QString profile;

    // Starts following the manager: polls while it is on the bus. Returns
    // whether it is there now.
    bool Load();
    bool IsLoaded() const { return m_timer.isActive(); }
    void Connect();
    void Disconnect();

    bool Isrunning() const;
    bool Isready() const;
    bool IsConnected() const;
    bool IsHavingSignal() const;
    bool IsStickandSIMok() const;

    // One poll, as the timer runs it.
    void poll();
    QTimer &pollTimer() { return m_timer; }

signals:
    void OnStatus();
    void OnProtocolChange();
    // The manager came or went (XSmanFound follows).
    void foundChanged(bool found);
    void logLine(const QString &line);

private:
    void appeared();
    void vanished();

    ConnectionManager &m_connection;
    QTimer m_timer;
    QString m_lastProtocol;
    bool m_running = false;
};

} // namespace velmo
