/*
 * Shows a cover on a CubeScene painted by paintCube and lets the mouse steer its camera. CubeTuner
 * is a framed panel of three bars and four buttons that emits clicked when its own surface is
 * pressed. TFrameCube owns the scene and the tuner: bar changes set the camera, the buttons reset
 * it, switch the box between cube and flat widths, or hide the tuner. A press records the pointer,
 * moves with a button or modifier held orbit the camera, and a release that did not orbit shows
 * the tuner.
 */
#include "media/albumcube.h"

#include "media/covers.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace velmo {

namespace {
// Each bar runs from -15 to 15 in whole steps, and barsChanged reads those integers straight in as
// camera coordinates.
constexpr int kBarRange = 15;
}

CubeTuner::CubeTuner(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("OpenGLTuner"));
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("QFrame#OpenGLTuner { background: #202428; border: 1px solid grey; }"
                       "QLabel { color: white; }"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(4);
    // Pointers to the public members let one loop create the three bars and store each in its
    // field.
    QScrollBar **bars[] = {&ScrollBar1, &ScrollBar2, &ScrollBar3};
    const char *names[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromLatin1(names[i]), this);
        label->setTextFormat(Qt::PlainText);
        auto *bar = new QScrollBar(Qt::Horizontal, this);
        // Object names come out as ScrollBar1, ScrollBar2 and ScrollBar3, matching the fields.
        bar->setObjectName(QStringLiteral("ScrollBar%1").arg(i + 1));
        bar->setRange(-kBarRange, kBarRange);
        bar->setPageStep(1);
        bar->setFocusPolicy(Qt::NoFocus);
        *bars[i] = bar;
        grid->addWidget(label, i, 0);
        grid->addWidget(bar, i, 1, 1, 3);
    }
    QPushButton **buttons[] = {&Button68, &Button69, &Button70, &Button71};
    const char *captions[] = {"&Reset", "Cube", "Flat", "X"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(captions[i]), this);
        // Object names come out as Button68 to Button71, in the same order as the captions.
        button->setObjectName(QStringLiteral("Button%1").arg(68 + i));
        button->setFocusPolicy(Qt::NoFocus);
        *buttons[i] = button;
        grid->addWidget(button, 3, i);
    }
}

// Only presses on the tuner's own surface arrive here; accepting them keeps them from reaching
// TFrameCube underneath, where they would start a drag or a click.
void CubeTuner::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    event->accept();
}

TFrameCube::TFrameCube(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameCube"));
    // Qt does not clear the background before paintEvent, so each paint is left to paintCube.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Moves with a modifier held orbit too, so moves are followed always.
    setMouseTracking(true);
    OpenGLTuner = new CubeTuner(this);
    OpenGLTuner->setGeometry(4, 4, 220, 130);
    OpenGLTuner->hide();
    // The bars get their start values before valueChanged is connected, so setting them here does
    // not call barsChanged.
    const Vec3 start = CubeScene::kStartCamera;
    for (auto [bar, value] :
         {std::pair{OpenGLTuner->ScrollBar1, start.x}, std::pair{OpenGLTuner->ScrollBar2, start.y},
          std::pair{OpenGLTuner->ScrollBar3, start.z}}) {
        // Start coordinates are truncated to whole numbers for the bars.
        bar->setValue(int(value));
        connect(bar, &QScrollBar::valueChanged, this, &TFrameCube::barsChanged);
    }
    // A press on the tuner copies the current camera back into the bars.
    connect(OpenGLTuner, &CubeTuner::clicked, this, &TFrameCube::OpenGLTunerClick);
    connect(OpenGLTuner->Button68, &QPushButton::clicked, this, &TFrameCube::Button68Click);
    connect(OpenGLTuner->Button69, &QPushButton::clicked, this, &TFrameCube::Button69Click);
    connect(OpenGLTuner->Button70, &QPushButton::clicked, this, &TFrameCube::Button70Click);
    connect(OpenGLTuner->Button71, &QPushButton::clicked, this, &TFrameCube::Button71Click);
}

void TFrameCube::ShowCoverOnCube(const CoverSource &cover)
{
    // Repaints only when setCover reports a change; a cover that cannot be read leaves the shown
    // cover in place.
    if (m_scene.setCover(loadCover(cover, CubeScene::kTexture)))
        update();
}

void TFrameCube::turn(double degrees)
{
    m_scene.turn(degrees);
    update();
}

// The camera takes the three bar values as whole numbers, so any fractional camera position left
// by an orbit is lost here.
void TFrameCube::barsChanged()
{
    m_scene.setCamera({double(OpenGLTuner->ScrollBar1->value()),
                       double(OpenGLTuner->ScrollBar2->value()),
                       double(OpenGLTuner->ScrollBar3->value())});
    update();
}

void TFrameCube::FrameCubeGLSceneViewer1Click()
{
    OpenGLTuner->show();
    OpenGLTuner->raise();
}

// The blockers stop the bar writes from firing barsChanged, which would snap the camera to rounded
// values. Example: a camera x of 3.6 after an orbit shows 4 on the bar while the camera stays at
// 3.6.
void TFrameCube::OpenGLTunerClick()
{
    const Vec3 at = m_scene.camera();
    const QSignalBlocker b1(OpenGLTuner->ScrollBar1), b2(OpenGLTuner->ScrollBar2),
        b3(OpenGLTuner->ScrollBar3);
    OpenGLTuner->ScrollBar1->setValue(int(std::lround(at.x)));
    OpenGLTuner->ScrollBar2->setValue(int(std::lround(at.y)));
    OpenGLTuner->ScrollBar3->setValue(int(std::lround(at.z)));
}

// barsChanged is called directly because a bar already at its start value emits no valueChanged,
// and the camera would then keep its orbited position.
void TFrameCube::Button68Click()
{
    // The bars' own handlers move the camera.
    const Vec3 start = CubeScene::kStartCamera;
    OpenGLTuner->ScrollBar1->setValue(int(start.x));
    OpenGLTuner->ScrollBar2->setValue(int(start.y));
    OpenGLTuner->ScrollBar3->setValue(int(start.z));
    barsChanged();
}

void TFrameCube::Button69Click()
{
    m_scene.setBoxWidth(CubeScene::kCubeWidth);
    update();
}

void TFrameCube::Button70Click()
{
    m_scene.setBoxWidth(CubeScene::kFlatWidth);
    update();
}

void TFrameCube::Button71Click()
{
    OpenGLTuner->hide();
}

void TFrameCube::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCube(painter, m_scene);
}

// The scene learns the viewer size on each resize, before the next paint.
void TFrameCube::resizeEvent(QResizeEvent *)
{
    m_scene.setViewerSize(size());
}

void TFrameCube::mousePressEvent(QMouseEvent *event)
{
    // A drag orbits from where it starts, not from where the last one ended.
    m_last = event->position().toPoint();
    // A new press clears the drag flag, so its release may count as a click.
    m_dragged = false;
    event->accept();
}

void TFrameCube::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // Either a held button or a held modifier orbits. Example: from (100,50) to (110,45) the call
    // is orbit(5, -10); events that report no movement are ignored.
    if (event->buttons() != Qt::NoButton || event->modifiers() != Qt::NoModifier) {
        if (at != m_last) {
            m_scene.orbit(m_last.y() - at.y(), m_last.x() - at.x());
            m_dragged = true;
            update();
        }
    }
    // The last position is updated on every move, including plain ones, so a later modified move
    // orbits only from the current pointer position.
    m_last = at;
}

void TFrameCube::mouseReleaseEvent(QMouseEvent *event)
{
    // The tuner opens only when no orbit happened since the press and the release lies inside the
    // widget.
    if (!m_dragged && rect().contains(event->position().toPoint()))
        FrameCubeGLSceneViewer1Click();
    m_dragged = false;
}

} // namespace velmo
