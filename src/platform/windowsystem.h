#pragma once

#include <QPoint>

class QWidget;

namespace velmo {

// Foreground, mouse pointer and minimising: what the shell asks of the
// window system. On X11 these are real; elsewhere they do what Qt allows.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;
    virtual bool isForeground(QWidget *window) = 0;
    virtual void bringToForeground(QWidget *window) = 0;
    virtual void moveCursor(const QPoint &globalPos) = 0;
    // Where the pointer is: the X pointer, elsewhere the last place it was put.
    virtual QPoint cursorPosition() const = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual void minimize(QWidget *window) = 0;
};

class QtWindowSystem final : public WindowSystem
{
public:
    bool isForeground(QWidget *window) override;
    void bringToForeground(QWidget *window) override;
    void moveCursor(const QPoint &globalPos) override;
    QPoint cursorPosition() const override;
    void setCursorVisible(bool visible) override;
    void minimize(QWidget *window) override;

private:
    bool m_hidden = false;
    QPoint m_cursor;
};

} // namespace velmo
