#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace velmo {

class CanHost;
class IDriveDecoder;
struct CanSettings;

// Recognises the body and infotainment frames of the car and turns them into
// shell behaviour: steering-wheel keys, car-status displays, the car's menu
// ownership and the iDrive controller (handed to IDriveDecoder).
class CanInterpreter : public QObject
{
    Q_OBJECT
public:
    CanInterpreter(CanHost &host, const CanSettings &settings, IDriveDecoder &idrive,
                   QObject *parent = nullptr);

    // Interprets one frame line. Returns false when the line could not be
    // interpreted to its end (a short line, a non-numeric lock time); what was
    // done before that stays done, and the next line is interpreted normally.
    bool InterpretCANMessage(const QString &line);

    // True while the car's own display shows a menu other than its main menu.
    bool MenuAway = true;
    bool DupeLock = false;

    // The lock timer's handler; public so tests can release the lock at once.
    void DupeCANCommandavoiderTimer();
    const QTimer &dupeTimer() const { return m_dupeTimer; }

private:
    enum class KeyResult { Sent, Refused, Failed };
    struct KeyRule
    {
        const char *traceText;
        quint16 key;
        const char *sentText;
        const char *refusedText;
    };
    KeyResult steeringKey(const QString &line, const KeyRule &rule);
    bool parkDistance(const QString &line);
    bool steeringAngle(const QString &line);
    bool lights(const QString &line);
    void gear(const QString &line);
    void menuChange(const QString &line);

    CanHost &m_host;
    const CanSettings &m_settings;
    IDriveDecoder &m_idrive;
    QTimer m_dupeTimer;
};

} // namespace velmo
