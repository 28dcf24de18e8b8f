#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace velmo {

class Diagnostics;

// A timer the way the shell's handlers expect one: an interval of 0 means
// stopped, and setting an interval (re)starts it from zero. In debug mode
// every tick writes the handler's name to the debugger output.
class NamedTimer : public QObject
{
    Q_OBJECT
public:
    NamedTimer(Diagnostics *diagnostics, const QString &name, const QString &handlerName,
               int interval, QObject *parent = nullptr);

    QString name() const { return objectName(); }
    QString handlerName() const { return m_handlerName; }
    int interval() const { return m_interval; }
    bool isActive() const { return m_timer.isActive(); }
    bool enabled() const { return isActive(); }

    void setInterval(int ms);
    void stop() { setInterval(0); }
    // Starts with the current interval if it is not zero.
    void setEnabled(bool on);
    // Qt::VeryCoarseTimer ticks on whole seconds, in the same wake-up as
    // every other such timer; a running timer restarts with it.
    void setTimerType(Qt::TimerType type);

    // Runs the handler now, as a tick would (tests use this).
    void fire();

signals:
    void timeout();

private:
    Diagnostics *m_diagnostics;
    QString m_handlerName;
    int m_interval = 0;
    QTimer m_timer;
};

// Every named timer of the shell: those the start-up sequence knows, with
// their start intervals, and those a screen or subsystem adds for itself.
class Timers : public QObject
{
    Q_OBJECT
public:
    explicit Timers(Diagnostics *diagnostics, QObject *parent = nullptr);

    NamedTimer *get(const QString &name) const;
    // A screen's own timer, made once by name; a second call with the same
    // name hands back the first.
    NamedTimer *add(const QString &name, const QString &handlerName, int interval = 0);
    QStringList names() const { return m_order; }

private:
    QHash<QString, NamedTimer *> m_timers;
    QStringList m_order;
    Diagnostics *m_diagnostics;
};

} // namespace velmo
