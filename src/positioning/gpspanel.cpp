/*
 * Builds the GPS widgets of the points-of-interest screen: an altitude strip chart, a compass
 * needle, a column of caption and value labels, the radar bitmap box, the radar option menu and
 * the receiver settings box. GpsPanel keeps its value labels in a hash keyed by object name, and
 * showLabels and showCameraLabels look them up by those same names. The compass, the menu and the
 * settings box report clicks and edits only through signals. showSettings and showWarningSound
 * write values back into the settings box without re-emitting the signals that user edits raise.
 */
#include "positioning/gpspanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmo {

AltitudeChartWidget::AltitudeChartWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HeartMachine1"));
    setMinimumHeight(60);
}

void AltitudeChartWidget::setChart(const AltitudeChart &chart)
{
    // Copies the values and the scale, so later changes to the chart show only after the next
    // setChart.
    m_values = chart.values();
    m_maximum = chart.maximum();
    update();
}

void AltitudeChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(QColor(0x33, 0x42, 0x4e));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // With no values, or a zero scale that would divide by zero, only the black frame is drawn.
    if (m_values.empty() || m_maximum <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // The step is fixed by the chart's capacity rather than by how many values are held, so a
    // partly filled chart covers only the left part of the width. The first (oldest) value sits at
    // x = 1.
    const double step = double(width() - 2) / (AltitudeChart::Capacity - 1);
    QPainterPath path;
    for (size_t i = 0; i < m_values.size(); ++i) {
        const double x = 1 + step * double(i);
        // Scales the value into the inner height with 0 at the bottom and the maximum at the top.
        // With height 60, maximum 500 and value 250: y = 59 − 58 × 0.5 = 30.
        const double y = height() - 1 - (height() - 2) * double(m_values[i]) / m_maximum;
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    p.setPen(QPen(m_line, 1.5));
    p.drawPath(path);
}

CompassWidget::CompassWidget(QWidget *parent) : QWidget(parent)
{
    setFixedSize(90, 90);
}

void CompassWidget::setHeading(int degrees)
{
    // Skips the repaint when the heading is unchanged, since the GPS sets it after every block.
    if (degrees == m_heading)
        return;
    m_heading = degrees;
    update();
}

void CompassWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(QPen(QColor(0x8f, 0xa6, 0xb8), 1.5));
    p.setBrush(QColor(0x10, 0x16, 0x1c));
    p.drawEllipse(r);
    p.setPen(QColor(0xdf, 0xe8, 0xef));
    p.drawText(QRectF(r.left(), r.top() + 2, r.width(), 14), Qt::AlignCenter, QStringLiteral("N"));
    // Rotates about the centre so the needle, drawn pointing up (north at 0), turns clockwise by
    // the heading in degrees. The "N" mark is drawn before the rotation, so it stays fixed at the
    // top.
    p.translate(r.center());
    p.rotate(m_heading);
    QPainterPath needle;
    needle.moveTo(0, -r.height() / 2 + 14);
    needle.lineTo(5, 0);
    needle.lineTo(-5, 0);
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfe, 0xe3, 0xc6));
    p.drawPath(needle);
}

GpsPanel::GpsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GpsPanel"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    // Each pair is a caption and the object name that later lookups in m_labels use. A name
    // changed here must also change in showLabels, showCameraLabels and the event filter, or those
    // lookups get a null label.
    const std::pair<const char *, const char *> rows[] = {
        {"Latitude", "NAV_LAT"},
        {"Longitude", "NAV_LON"},
        {"Speed", "NAV_SOG"},
        {"Height", "NAV_HEIGHT"},
        // The time and the course bring their own captions in their texts.
        {"", "NAV_UTCTime"},
        {"Satellites", "NAV_SatNum"},
        {"", "NAV_COG_Computed"},
        {"Leg", "panel98"},
        {"Kilometres", "NAV_Kilometres"},
        {"Camera limit", "Alert_RadarWarning_limit"},
        {"Nearest camera", "RadarWarning_distance"},
        {"Second camera", "Second_RadarWarning_distance"},
        {"Warning distance", "RadarSensitivityLabel"}};
    // A narrow column beside the radar: each caption above its value.
    grid->setVerticalSpacing(0);
    int row = 0;
    for (const auto &[caption, name] : rows) {
        // An empty caption adds no title row, so that value takes one grid row instead of two. The
        // 11 captions and 13 values here end at row 24, which gets the stretch.
        if (*caption) {
            auto *title = new QLabel(QString::fromLatin1(caption), this);
            title->setStyleSheet(QStringLiteral("color: #9fb3c2; font-size: 11px;"));
            grid->addWidget(title, row++, 0);
        }
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextFormat(Qt::PlainText);
        value->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
        m_labels.insert(value->objectName(), value);
        grid->addWidget(value, row++, 0);
    }
    grid->setRowStretch(row, 1);
    // Only the nearest camera's distance label is watched for clicks; see eventFilter.
    m_labels.value(QStringLiteral("RadarWarning_distance"))->installEventFilter(this);
    m_compass = new CompassWidget(this);
    // compass1 is the map's; the radar's copy goes by its own name.
    m_compass->setObjectName(QStringLiteral("radarCompass"));
    m_compass->hide(); // until the screen places it
}

bool GpsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Consumes only a left-button release on that one label and turns it into distanceClicked. All
    // other events pass on unchanged.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        watched == m_labels.value(QStringLiteral("RadarWarning_distance"))) {
        emit distanceClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

RadarPaintBox::RadarPaintBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("seekarte"));
}

void RadarPaintBox::showBitmap(const QImage &bitmap)
{
    m_bitmap = bitmap;
    update();
}

void RadarPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Before the first bitmap arrives, the box is plain black.
    if (m_bitmap.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, m_bitmap);
}

void GpsPanel::showLabels(const GpsLabels &l)
{
    const std::pair<const char *, QString> texts[] = {{"NAV_LAT", l.NAV_LAT},
                                                      {"NAV_LON", l.NAV_LON},
                                                      {"NAV_SOG", l.NAV_SOG},
                                                      {"NAV_HEIGHT", l.NAV_HEIGHT},
                                                      {"NAV_UTCTime", l.NAV_UTCTime},
                                                      {"NAV_SatNum", l.NAV_SatNum},
                                                      {"NAV_COG_Computed", l.NAV_COG_Computed},
                                                      {"panel98", l.panel98},
                                                      {"NAV_Kilometres", l.Panel97}};
    // Every name listed here must exist in m_labels; a missing one would give a null pointer. The
    // kilometre label is filled from Panel97.
    for (const auto &[name, text] : texts)
        m_labels.value(QString::fromLatin1(name))->setText(text);
    // The colour value keeps red in its lowest byte, so the bytes are written low first into
    // #RRGGBB. Yellow, 0x00FFFF, becomes "#ffff00".
    const unsigned sat = labelColourValue(l.NAV_SatNumColour);
    m_labels.value(QStringLiteral("NAV_SatNum"))
        ->setStyleSheet(QStringLiteral("color: #%1%2%3;")
                            .arg(sat & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((sat >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((sat >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
    m_compass->setHeading(l.compass1);
}

void GpsPanel::showCameraLabels(const SpeedCamWarner &w)
{
    m_labels.value(QStringLiteral("Alert_RadarWarning_limit"))->setText(w.Alert_RadarWarning_limit);
    m_labels.value(QStringLiteral("RadarWarning_distance"))->setText(w.RadarWarning_distance);
    m_labels.value(QStringLiteral("Second_RadarWarning_distance"))
        ->setText(w.Second_RadarWarning_distance);
    m_labels.value(QStringLiteral("RadarSensitivityLabel"))->setText(w.RadarSensitivityLabel);
}

RadarMenu::RadarMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RadarMenu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 120, 20, 20);
    // Each entry is a plain-text label in the unfocused style that reports its mouse clicks
    // through this widget's event filter.
    const auto entry = [this, layout](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: #9fb3c2; font-size: 26px;"));
        label->installEventFilter(this);
        layout->addWidget(label);
        return label;
    };
    Panel43 = entry("Panel43", QStringLiteral("Return"));
    Panel42 = entry("Panel42", QStringLiteral("Sensitivity up"));
    Panel41 = entry("Panel41", QStringLiteral("Sensitivity down"));
    RadarSystemMessage = entry("RadarSystemMessage", QStringLiteral("now Off"));
    layout->addStretch();
    // Starts with "Return" highlighted.
    focusEntry(0);
}

void RadarMenu::focusEntry(int index)
{
    const std::array<QLabel *, 4> ring = {Panel43, Panel42, Panel41, RadarSystemMessage};
    // Out-of-range indexes stick at the ends: −1 gives 0 and 7 gives 3. Every entry is restyled,
    // so exactly one looks focused.
    m_focused = std::clamp(index, 0, int(ring.size()) - 1);
    for (int i = 0; i < int(ring.size()); ++i)
        ring[std::size_t(i)]->setStyleSheet(
            i == m_focused ? QStringLiteral("color: white; font-size: 32px; font-weight: bold;")
                           : QStringLiteral("color: #9fb3c2; font-size: 26px;"));
}

void RadarMenu::clickFocused()
{
    // The array must keep the same order as in focusEntry, so that m_focused names the same entry
    // in both.
    const std::array<QLabel *, 4> ring = {Panel43, Panel42, Panel41, RadarSystemMessage};
    click(ring[std::size_t(m_focused)]);
}

void RadarMenu::click(QLabel *entry)
{
    // A label that is none of the four emits nothing.
    if (entry == Panel43)
        emit returnClicked();
    else if (entry == Panel42)
        emit sensitivityUp();
    else if (entry == Panel41)
        emit sensitivityDown();
    else if (entry == RadarSystemMessage)
        emit warningsToggled();
}

void RadarMenu::showState(const SpeedCamWarner &warner)
{
    RadarSystemMessage->setText(warner.RadarSystemMessage);
}

bool RadarMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Releases on widgets other than the four entries are passed on.
        if (watched != Panel43 && watched != Panel42 && watched != Panel41 &&
            watched != RadarSystemMessage)
            return QWidget::eventFilter(watched, event);
        click(static_cast<QLabel *>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

GpsSettingsBox::GpsSettingsBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GpsSettingsBox"));
    auto *layout = new QVBoxLayout(this);
    GPSMouseEnabledBox = new QCheckBox(QStringLiteral("&GPS enabled"), this);
    GPSMouseEnabledBox->setObjectName(QStringLiteral("GPSMouseEnabledBox"));
    layout->addWidget(GPSMouseEnabledBox);
    auto *group = new QGroupBox(QStringLiteral(" GPS Settings "), this);
    group->setObjectName(QStringLiteral("RadioGroup3"));
    auto *ports = new QVBoxLayout(group);
    RadioGroup3 = new QButtonGroup(this);
    // Button ids 0 to 5 are COM1 to COM6, and portChosen sends these ids. showSettings must be
    // given the same numbering.
    for (int i = 0; i < 6; ++i) {
        auto *button = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), group);
        button->setFocusPolicy(Qt::NoFocus);
        RadioGroup3->addButton(button, i);
        ports->addWidget(button);
    }
    layout->addWidget(group);
    Button29 = new QPushButton(QStringLiteral("Start"), this);
    Button29->setObjectName(QStringLiteral("Button29"));
    Button29->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Button29);

    auto *sound = new QLabel(QStringLiteral("Warning sound"), this);
    sound->setStyleSheet(QStringLiteral("color: #dfe8ef;"));
    layout->addWidget(sound);
    Edit9 = new QLineEdit(this);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setStyleSheet(QStringLiteral("QLineEdit { background: #1a232b; color: white;"
                                        " border: 1px solid #5d7384; padding: 1px 3px; }"
                                        "QLineEdit:focus { border: 2px solid #ff8000; }"));
    layout->addWidget(Edit9);
    Button23 = new QPushButton(QStringLiteral("Alarm Sound\nWAV file"), this);
    Button23->setObjectName(QStringLiteral("Button23"));
    Button23->setFocusPolicy(Qt::NoFocus);
    Button23->setStyleSheet(
        QStringLiteral("QPushButton { background: #2d3c48; color: white;"
                       " border: 1px solid #5d7384; padding: 3px 6px; }"
                       "QPushButton:hover, QPushButton:pressed { border: 2px solid #ff8000; }"));
    layout->addWidget(Button23);
    layout->addStretch();
    // toggled also fires on programmatic changes, which is why showSettings blocks the check box's
    // signals.
    connect(GPSMouseEnabledBox, &QCheckBox::toggled, this, &GpsSettingsBox::enabledChanged);
    connect(RadioGroup3, &QButtonGroup::idClicked, this, &GpsSettingsBox::portChosen);
    connect(Button29, &QPushButton::clicked, this, &GpsSettingsBox::startClicked);
    // textEdited fires only on user typing, so showWarningSound's setText does not echo back as
    // warningSoundEdited.
    connect(Edit9, &QLineEdit::textEdited, this, &GpsSettingsBox::warningSoundEdited);
    connect(Button23, &QPushButton::clicked, this, &GpsSettingsBox::warningSoundClicked);
}

void GpsSettingsBox::showWarningSound(const QString &path)
{
    Edit9->setText(path);
    // The narrow column shows the file's name, the end of the path.
    Edit9->setCursorPosition(int(path.size()));
    Edit9->setToolTip(path);
}

void GpsSettingsBox::showSettings(bool enabled, int radioGroup3)
{
    // Blocks the check box's signals so that showing the stored setting does not come back as
    // enabledChanged.
    const QSignalBlocker block(GPSMouseEnabledBox);
    GPSMouseEnabledBox->setChecked(enabled);
    // An id with no button, such as −1 or 6, leaves the radio buttons as they are. setChecked does
    // not emit idClicked, so no portChosen follows.
    if (QAbstractButton *b = RadioGroup3->button(radioGroup3))
        b->setChecked(true);
}

} // namespace velmo
