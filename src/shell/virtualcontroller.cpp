#include "shell/virtualcontroller.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace velmo {

VirtualControllerPanel::VirtualControllerPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel18"));
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral(
        "#Panel18 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b3640, "
        "stop:1 #12181e); border: 1px solid #8fa6b8; border-radius: 6px; }"
        "QLabel { color: #dfe8ef; font: bold 11px; }"
        "QPushButton { color: #dfe8ef; background: #1c252d; border: 1px solid #5d7384; "
        "border-radius: 3px; padding: 2px 6px; }"));
    resize(160, 90);

    Label53 = new QLabel(QStringLiteral("X"), this);
    Label53->setObjectName(QStringLiteral("Label53"));
    Label53->setGeometry(142, 3, 14, 14);
    Label53->installEventFilter(this);

    Label98 = new QLabel(QStringLiteral("_"), this);
    Label98->setObjectName(QStringLiteral("Label98"));
    Label98->setGeometry(124, 3, 14, 14);
    Label98->installEventFilter(this);

    restartButton = new QPushButton(QStringLiteral("Restart"), this);
    restartButton->setObjectName(QStringLiteral("restartpanel"));
    restartButton->setGeometry(8, 62, 64, 22);
    restartButton->setFocusPolicy(Qt::NoFocus);
    connect(restartButton, &QPushButton::clicked, this, &VirtualControllerPanel::restartRequested);
}

bool VirtualControllerPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label53) {
            hide();
            return true;
        }
        if (watched == Label98) {
            emit minimizeRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void VirtualControllerPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_grab = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void VirtualControllerPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && parentWidget()) {
        const QPoint inParent = mapToParent(event->position().toPoint()) - m_grab;
        move(inParent);
    }
    QFrame::mouseMoveEvent(event);
}

void VirtualControllerPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmo
