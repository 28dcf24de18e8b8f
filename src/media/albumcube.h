#pragma once

#include "media/cubescene.h"

#include <QFrame>
#include <QPoint>
#include <QWidget>

class QPushButton;
class QScrollBar;

namespace velmo {

struct CoverSource;

// The small camera panel over the cube: three bars move the camera, the
// buttons reset it, make the box a cube or a flat panel, or close the
// panel. A mouse tool: none of it takes the keyboard focus, so the
// controller's keys keep reaching the shell.
class CubeTuner : public QFrame
{
    Q_OBJECT
public:
    explicit CubeTuner(QWidget *parent = nullptr);

    QScrollBar *ScrollBar1 = nullptr; // X
    QScrollBar *ScrollBar2 = nullptr; // Y
    QScrollBar *ScrollBar3 = nullptr; // Z
    QPushButton *Button68 = nullptr;  // "&Reset"
    QPushButton *Button69 = nullptr;  // "Cube"
    QPushButton *Button70 = nullptr;  // "Flat"
    QPushButton *Button71 = nullptr;  // "X"

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The album cube of the now-playing view: the playing title's cover on a
// lit box turning over a mirror. A click shows the tuner; dragging with a
// button or a modifier held orbits the camera.
class TFrameCube : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameCube(QWidget *parent = nullptr);
    CubeScene &scene() { return m_scene; }

    // The cover, read to 300 × 300; one that cannot be read keeps the
    // cover shown.
    void ShowCoverOnCube(const CoverSource &cover);
    // Turns the box about its vertical axis.
    void turn(double degrees);

    CubeTuner *OpenGLTuner = nullptr;

    // The tuner's handlers.
    void FrameCubeGLSceneViewer1Click();
    void OpenGLTunerClick();
    void Button68Click();
    void Button69Click();
    void Button70Click();
    void Button71Click();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void barsChanged();

    CubeScene m_scene;
    QPoint m_last;
    bool m_dragged = false;
};

} // namespace velmo
