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
    virtual void setCursorVisible(bool visible) = 0;
    virtual void minimize(QWidget *window) = 0;
};

class QtWindowSystem final : public WindowSystem
{
public:
    bool isForeground(QWidget *window) override;
    void bringToForeground(QWidget *window) override;
    void moveCursor(const QPoint &globalPos) override;
    void setCursorVisible(bool visible) override;
    void minimize(QWidget *window) override;

private:
    bool m_hidden = false;
};

class FakeWindowSystem final : public WindowSystem
{
public:
    bool isForeground(QWidget *) override { return foreground; }
    void bringToForeground(QWidget *) override
    {
        ++broughtToFront;
        foreground = true;
    }
    void moveCursor(const QPoint &p) override { cursor = p; }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }
    void minimize(QWidget *) override { ++minimized; }

    bool foreground = true;
    int broughtToFront = 0;
    int minimized = 0;
    QPoint cursor;
    bool cursorVisible = true;
};

} // namespace velmo
