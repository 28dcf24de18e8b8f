/*
 * Carries out the shell's window requests through Qt widget calls, and keeps the pointer position
 * it last set and whether it has hidden the pointer, so platforms that cannot report or place the
 * pointer still answer consistently.
 */
#include "platform/windowsystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace velmo {

bool QtWindowSystem::isForeground(QWidget *window)
{
    return window && window->isActiveWindow();
}

void QtWindowSystem::bringToForeground(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void QtWindowSystem::moveCursor(const QPoint &globalPos)
{
    // Only X11 lets a program place the pointer; elsewhere Qt ignores it.
    m_cursor = globalPos;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QCursor::setPos(globalPos);
}

QPoint QtWindowSystem::cursorPosition() const
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QCursor::pos();
    // Until the first moveCursor call this is a default QPoint, (0, 0).
    return m_cursor;
}

void QtWindowSystem::setCursorVisible(bool visible)
{
    // An unchanged state returns early because Qt stacks override cursors: each hide must be
    // matched by exactly one restore.
    if (visible == !m_hidden)
        return;
    m_hidden = !visible;
    if (m_hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtWindowSystem::minimize(QWidget *window)
{
    if (window)
        window->showMinimized();
}

} // namespace velmo
