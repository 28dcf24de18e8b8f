#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;
class QPushButton;

namespace velmo {

// Panel18: a small movable panel that stands in for the car's controller at a
// desk. Dragging its background moves it; "X" hides it, "_" minimises the
// shell, "Restart" restarts the program.
class VirtualControllerPanel : public QFrame
{
    Q_OBJECT
public:
    explicit VirtualControllerPanel(QWidget *parent = nullptr);

    QLabel *Label53 = nullptr; // "X"
    QLabel *Label98 = nullptr; // "_"
    QPushButton *restartButton = nullptr;

signals:
    void minimizeRequested();
    void restartRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_grab;
};

} // namespace velmo
