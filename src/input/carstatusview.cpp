#include "input/carstatusview.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace velmo {

CarStatusView::CarStatusView(QWidget *parkPage, QWidget *statusParent, QObject *parent)
    : QObject(parent)
{
    Image6 = new QLabel(parkPage);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setGeometry(0, 0, 640, 480);
    Image6->setScaledContents(true);
    // Four sensors at the front, four at the rear, as the car places them.
    for (int i = 0; i < 8; ++i) {
        const bool front = i < 4;
        const int x = 170 + (i % 4) * 80;
        const int y = front ? 40 : 400;
        auto *label = new QLabel(parkPage);
        label->setObjectName(QStringLiteral("d%1").arg(i + 1));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(x, y, 60, 20);
        label->setStyleSheet(QStringLiteral("color: white;"));
        auto *bar = new QProgressBar(parkPage);
        bar->setObjectName(QStringLiteral("bar%1").arg(i + 1));
        bar->setTextVisible(false);
        bar->setRange(0, 255);
        bar->setGeometry(x, front ? y + 22 : y - 12, 60, 8);
        m_distance[size_t(i)] = label;
        m_bars[size_t(i)] = bar;
    }
    const auto makeLabel = [statusParent](const char *name, int y) {
        auto *label = new QLabel(statusParent);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(8, y, 200, 20);
        label->hide();
        return label;
    };
    Label110 = makeLabel("Label110", 0);
    lightsLabel = makeLabel("LightsLabel", 20);
    GearDisplay = makeLabel("GearDisplay", 40);
    GearDisplay->setText(QStringLiteral("n/a"));
}

void CarStatusView::setParkDistance(int sensor, int value, int barPosition)
{
    if (sensor < 0 || sensor >= 8)
        return;
    m_distance[size_t(sensor)]->setText(QString::number(value));
    m_bars[size_t(sensor)]->setValue(qBound(0, barPosition, 255));
}

void CarStatusView::setSteeringAngleText(const QString &text)
{
    Label110->setText(text);
}

void CarStatusView::setLights(const CanLights &l)
{
    QString letters;
    const std::pair<bool, char> flags[] = {{l.lowBeam, 'L'},  {l.highBeam, 'H'}, {l.parking, 'P'},
                                           {l.frontFog, 'F'}, {l.rearFog, 'R'},  {l.brake, 'B'}};
    for (const auto &[on, letter] : flags)
        letters += on ? QLatin1Char(letter) : QLatin1Char('-');
    lightsLabel->setText(letters);
}

void CarStatusView::setGear(const QString &gear)
{
    GearDisplay->setText(gear);
}

void CarStatusView::setPicture(const QImage &carFromAbove)
{
    Image6->setPixmap(QPixmap::fromImage(carFromAbove));
}

} // namespace velmo
