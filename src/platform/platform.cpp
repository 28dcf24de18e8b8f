/*
 * Owns the real Linux facilities and lends them out as one Platform bundle, with a Qt message box
 * for dialogs.
 */
#include "platform/platform.h"

#include "platform/dbusconnectionmanager.h"

#include <QMessageBox>

namespace velmo {

void QtDialogs::showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velmo"), text, QMessageBox::Ok, parent);
    // Paths and names from outside must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

LinuxPlatform::LinuxPlatform()
{
    // Power events subscribe as soon as the platform exists. A false return from start() is
    // ignored and only leaves the shell without notifications.
    m_powerEvents.start();
}

Platform LinuxPlatform::platform()
{
    Platform p;
    p.power = &m_power;
    p.launcher = &m_launcher;
    p.sound = &m_sound;
    p.windows = &m_windows;
    p.dialogs = &m_dialogs;
    p.gamma = &m_gamma;
    p.powerEvents = &m_powerEvents;
    // The connection manager is made on the first call and then reused. Every bundle points into
    // this object, so it must outlive them.
    if (!m_connection)
        m_connection = makeDBusConnectionManager();
    p.connection = m_connection.get();
    // Each call to these factories makes a new port or socket, owned by the caller.
    p.makeSerialPort = [] { return std::make_unique<QtSerialPort>(); };
    p.makeCanSocket = [] { return std::make_unique<LinuxCanSocket>(); };
    return p;
}

} // namespace velmo
