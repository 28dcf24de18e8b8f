/*
 * Widgets and pages for the look's settings: a painted turn knob, clickable colour swatches, a
 * radio group that allows no selection, and pages for screen brightness, colour scheme and skin,
 * and the main picture. The pages hold no state of their own. ScreenSettingsPage drives a
 * BrightnessKnob and installs callbacks in it, so the knob pushes its label text and turn back to
 * the page. ColorSettingsPage edits the Settings colours and the skin folder through LookDialogs,
 * whose std::function members wrap the platform dialogs. MainImageSettingsPage steps a wallpaper
 * list and index owned by its caller, and each page's showSettings() copies Settings into its
 * widgets.
 */
#include "shell/lookpages.h"

#include "core/core.h"
#include "platform/filelookup.h"
#include "shell/colorscheme.h"
#include "shell/settings.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace velmo {

namespace {

// Brightness away from normal as the label shows it: "+8", "-16".
QString offsetText(int turn)
{
    // Positive turns get an explicit sign, so 8 becomes "+8" and -16 stays "-16".
    return turn > 0 ? QLatin1Char('+') + QString::number(turn) : QString::number(turn);
}

} // namespace

// ---------------------------------------------------------------------------

TAudiTurnKnob::TAudiTurnKnob(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(60, 60);
}

void TAudiTurnKnob::setPosition(int position)
{
    // Out-of-range positions are clamped to ±Range, and an unchanged position skips the repaint.
    position = std::clamp(position, -Range, Range);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

double TAudiTurnKnob::pointerAngle() const
{
    // Maps the position linearly onto ±135 degrees from straight up, so Range/2 points at 67.5
    // degrees.
    return m_position * 135.0 / Range;
}

void TAudiTurnKnob::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A square face, 2 px smaller than the shorter side, centred in the widget.
    const qreal side = std::min(width(), height()) - 2;
    const QRectF face(QPointF((width() - side) / 2.0, (height() - side) / 2.0), QSizeF(side, side));
    const QPointF c = face.center();
    const qreal r = side / 2.0;

    QRadialGradient shade(c - QPointF(r / 3, r / 3), r * 1.4);
    shade.setColorAt(0, QColor(90, 90, 96));
    shade.setColorAt(1, QColor(20, 20, 24));
    p.setPen(QPen(QColor(160, 160, 170), 2));
    p.setBrush(shade);
    p.drawEllipse(face.adjusted(1, 1, -1, -1));

    // Scale marks every 16 steps; the one for normal brightness longer.
    const auto at = [&c](double degrees, qreal radius) {
        const double a = qDegreesToRadians(degrees);
        return c + QPointF(std::sin(a) * radius, -std::cos(a) * radius);
    };
    for (int v = -Range; v <= Range; v += 16) {
        const double deg = v * 135.0 / Range;
        p.setPen(QPen(QColor(200, 200, 200), v == 0 ? 2.5 : 1.2));
        // The normal-brightness mark is thicker and starts nearer the centre (0.70 against 0.78 of
        // the radius).
        p.drawLine(at(deg, r * (v == 0 ? 0.70 : 0.78)), at(deg, r * 0.92));
    }
    // The pointer pen is at least 2 px wide and grows with the knob.
    p.setPen(QPen(QColor(255, 140, 0), std::max<qreal>(2.0, r / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, at(pointerAngle(), r * 0.66));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(c, r / 10, r / 10);
}

void TAudiTurnKnob::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    // Only the wheel's direction counts: each event asks for a step of 8. The knob does not move
    // itself; the new position comes back through setPosition().
    if (dy != 0)
        emit stepRequested(dy > 0 ? 8 : -8);
    event->accept();
}

// ---------------------------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(24, 24);
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TColorSwatch::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(QColor(200, 200, 200));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_caption.isEmpty()) {
        // The caption is black on light swatches and white on dark ones, split at a gray level of
        // 128.
        p.setPen(qGray(m_color.rgb()) > 128 ? Qt::black : Qt::white);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
}

void TColorSwatch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QStringList &items, int columns, QWidget *parent) : QWidget(parent)
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(false); // "no selection" must stay possible
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    columns = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        b->setFocusPolicy(Qt::NoFocus);
        // Auto-exclusion is off too, so sibling buttons do not uncheck each other; setItemIndex()
        // keeps at most one button checked.
        b->setAutoExclusive(false);
        m_buttons << b;
        m_group->addButton(b, i);
        // Buttons fill the grid row by row: with 10 columns, item 12 lands in row 1, column 2.
        grid->addWidget(b, i / columns, i % columns);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the checked button would uncheck it in a non-exclusive group; resetting the
        // index checks it again.
        setItemIndex(id);
        emit itemClicked(id);
    });
}

QRadioButton *TRadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void TRadioGroup::setItemIndex(int index)
{
    // Any out-of-range index, -1 included, clears every button.
    if (index < 0 || index >= m_buttons.size())
        index = -1;
    m_index = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
}

QList<ColorRole> TRadioGroup::colorRoles() const
{
    return {ColorRole::Items};
}

void TRadioGroup::setRoleColor(ColorRole role, const QColor &color)
{
    if (role == ColorRole::Items)
        ColorBinding::setItemsColor(this, color);
}

// ---------------------------------------------------------------------------

LookDialogs LookDialogs::platform(QWidget *dialogParent)
{
    // With a guarded parent, a dialog opened after the parent is gone simply has no parent.
    QPointer<QWidget> parent(dialogParent);
    LookDialogs d;
    d.chooseColor = [parent](const QColor &initial) -> std::optional<QColor> {
        // A cancelled dialog gives an invalid colour, which becomes "nothing chosen".
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    d.chooseFolder = [parent](const QString &start) {
        // Qt's own dialog: the platform one would offer "New Folder".
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select Skin"), start,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly |
                                                     QFileDialog::DontUseNativeDialog);
    };
    return d;
}

// ---------------------------------------------------------------------------

ScreenSettingsPage::ScreenSettingsPage(BrightnessKnob &knob, QWidget *parent)
    : QWidget(parent), m_knob(knob)
{
    setObjectName(QStringLiteral("ScreenSettingsPage"));

    Knob1 = new QSlider(Qt::Horizontal, this);
    Knob1->setObjectName(QStringLiteral("Knob1"));
    // The hidden slider holds the absolute knob position and is what the controller keys change.
    Knob1->setRange(0, 256);
    Knob1->setValue(knob.position());
    Knob1->hide();

    AudiTurnKnob3 = new TAudiTurnKnob(this);
    AudiTurnKnob3->setObjectName(QStringLiteral("AudiTurnKnob3"));
    AudiTurnKnob3->setFixedSize(140, 140);

    BrightnessLabel = new QLabel(this);
    BrightnessLabel->setObjectName(QStringLiteral("BrightnessLabel"));
    BrightnessLabel->setTextFormat(Qt::PlainText);
    BrightnessLabel->setAlignment(Qt::AlignCenter);

    Image5 = new QLabel(this);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setScaledContents(true);
    Image5->setFixedSize(320, 240);

    auto *knobColumn = new QVBoxLayout;
    knobColumn->addStretch();
    knobColumn->addWidget(AudiTurnKnob3, 0, Qt::AlignHCenter);
    knobColumn->addWidget(BrightnessLabel);
    knobColumn->addStretch();
    auto *row = new QHBoxLayout(this);
    row->addLayout(knobColumn);
    row->addStretch();
    row->addWidget(Image5, 0, Qt::AlignVCenter);
    row->addStretch();

    QPointer<ScreenSettingsPage> self(this);
    // Through these callbacks the knob updates the page; they hold a guarded pointer, so after the
    // page is deleted they do nothing.
    knob.setBrightnessLabel = [self](const QString &text) {
        if (self)
            self->BrightnessLabel->setText(text);
    };
    knob.setTurnKnob = [self](int turn) {
        if (self)
            self->showKnob(turn);
    };
    connect(Knob1, &QSlider::valueChanged, this, [this](int v) {
        // Skips a redundant setPosition when the slider already shows the knob's position.
        if (v != m_knob.position())
            m_knob.setPosition(v);
    });
    connect(AudiTurnKnob3, &TAudiTurnKnob::stepRequested, this,
            [this](int delta) { m_knob.step(delta); });

    // Show where the knob stands without touching the display.
    const int turn = knob.position() - BrightnessKnob::Normal;
    showKnob(turn);
    if (turn == 0)
        BrightnessLabel->setText(QStringLiteral("STD"));
}

void ScreenSettingsPage::setTestPicture(const QImage &picture)
{
    Image5->setPixmap(QPixmap::fromImage(picture));
}

QString ScreenSettingsPage::brightnessText() const
{
    return BrightnessLabel->text();
}

void ScreenSettingsPage::showKnob(int turn)
{
    AudiTurnKnob3->setPosition(turn);
    {
        // The blocker keeps this programmatic change from feeding back into the knob.
        const QSignalBlocker block(Knob1);
        Knob1->setValue(turn + BrightnessKnob::Normal);
    }
    // Only "STD" would otherwise ever be written, and the label would keep
    // claiming normal brightness after a change.
    if (turn != 0)
        BrightnessLabel->setText(offsetText(turn));
}

// ---------------------------------------------------------------------------

ColorSettingsPage::ColorSettingsPage(ColorScheme &scheme, Settings &settings, Core &core,
                                     QWidget *parent)
    : QWidget(parent), dialogs(LookDialogs::platform(this)), m_scheme(scheme), m_settings(settings),
      m_core(core)
{
    setObjectName(QStringLiteral("ColorSettingsPage"));

    QStringList items;
    // Ten slots numbered 1 to 10, set in a single row.
    for (int i = 1; i <= 10; ++i)
        items << QString::number(i);
    RadioGroup2 = new TRadioGroup(items, 10, this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));

    auto *slotRow = new QHBoxLayout;
    slotRow->setContentsMargins(4, 0, 4, 0);
    for (int i = 0; i < 10; ++i) {
        auto *swatch = new TColorSwatch(this);
        swatch->setObjectName(QStringLiteral("cpx") + QString::number(i + 1));
        swatch->setFixedHeight(40);
        cpx[std::size_t(i)] = swatch;
        slotRow->addWidget(swatch);
        connect(swatch, &TColorSwatch::clicked, this, [this, i] { cpx1Click(i); });
    }

    Panel39 = new TColorSwatch(this);
    Panel39->setObjectName(QStringLiteral("Panel39"));
    Panel39->setCaption(QStringLiteral("Select Skin Color"));
    Panel39->setFixedHeight(40);

    Skinchoose = new QPushButton(QStringLiteral("Select Skin"), this);
    Skinchoose->setObjectName(QStringLiteral("Skinchoose"));
    Skinchoose->setFixedHeight(40);
    Skinchoose->setFocusPolicy(Qt::NoFocus);

    auto *skinRow = new QHBoxLayout;
    skinRow->addWidget(Panel39, 1);
    skinRow->addWidget(Skinchoose, 1);

    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(RadioGroup2);
    column->addLayout(slotRow);
    column->addSpacing(24);
    column->addLayout(skinRow);
    column->addStretch();

    connect(RadioGroup2, &TRadioGroup::itemClicked, this,
            [this](int item) { RadioGroup2->setItemIndex(m_scheme.SelectColourSlot(item)); });
    connect(Panel39, &TColorSwatch::clicked, this, &ColorSettingsPage::Panel39Click);
    connect(Skinchoose, &QPushButton::clicked, this, &ColorSettingsPage::SkinchooseClick);
    showSettings();
}

void ColorSettingsPage::showSettings()
{
    // The group shows the first slot whose colour equals the menu text colour, or no selection
    // when none does.
    int matching = -1;
    for (std::size_t i = 0; i < cpx.size(); ++i) {
        cpx[i]->setColor(toQColor(m_settings.cpx[i]));
        if (matching < 0 && m_settings.cpx[i] == m_settings.MenuTextColor)
            matching = int(i);
    }
    Panel39->setColor(toQColor(m_settings.SkinColor));
    RadioGroup2->setItemIndex(matching);
}

void ColorSettingsPage::cpx1Click(int slot)
{
    if (slot < 0 || slot >= int(cpx.size()) || !dialogs.chooseColor)
        return;
    const auto index = std::size_t(slot);
    const std::optional<QColor> chosen = dialogs.chooseColor(toQColor(m_settings.cpx[index]));
    // A cancelled choice changes nothing. A chosen colour only updates the stored slot and its
    // swatch; the scheme is not recoloured here.
    if (!chosen || !chosen->isValid())
        return;
    m_settings.cpx[index] = fromQColor(*chosen);
    cpx[index]->setColor(toQColor(m_settings.cpx[index]));
}

void ColorSettingsPage::Panel39Click()
{
    if (!dialogs.chooseColor)
        return;
    const std::optional<QColor> chosen = dialogs.chooseColor(toQColor(m_settings.SkinColor));
    if (!chosen || !chosen->isValid())
        return;
    m_settings.SkinColor = fromQColor(*chosen);
    Panel39->setColor(toQColor(m_settings.SkinColor));
    // The skin colour, unlike the slots, recolours the controls at once.
    m_scheme.changecolors();
}

void ColorSettingsPage::SkinchooseClick()
{
    if (!dialogs.chooseFolder)
        return;
    const QString folder = dialogs.chooseFolder(m_core.SkinFolder);
    if (folder.isEmpty())
        return;
    // Edit19 keeps the folder as chosen, while SkinFolder gets the trailing slash. The settings
    // are saved before the restart is requested.
    m_settings.Edit19 = folder;
    m_core.SkinFolder = withTrailingSlash(folder);
    if (saveSettings)
        saveSettings();
    if (restart)
        restart();
}

int ColorSettingsPage::stepColourScheme(int delta)
{
    const int current = RadioGroup2->itemIndex();
    const int last = RadioGroup2->count() - 1;
    // With no selection any step goes to slot 0; otherwise the step is clamped, so +1 from the
    // last slot stays on it.
    const int next = current < 0 ? 0 : std::clamp(current + delta, 0, last);
    RadioGroup2->setItemIndex(m_scheme.SelectColourSlot(next));
    return RadioGroup2->itemIndex();
}

// ---------------------------------------------------------------------------

MainImageSettingsPage::MainImageSettingsPage(Core &core, Settings &settings,
                                             const QStringList &files, int &index, QWidget *parent)
    : QWidget(parent), m_core(core), m_settings(settings), m_files(files), m_index(index)
{
    setObjectName(QStringLiteral("MainImageSettingsPage"));

    Image14 = new QLabel(this);
    Image14->setObjectName(QStringLiteral("Image14"));
    Image14->setScaledContents(true);
    Image14->setFixedSize(240, 180);

    Button22 = new QPushButton(QStringLiteral("Prev"), this);
    Button22->setObjectName(QStringLiteral("Button22"));
    Button22->setFocusPolicy(Qt::NoFocus);
    Button21 = new QPushButton(QStringLiteral("Next"), this);
    Button21->setObjectName(QStringLiteral("Button21"));
    Button21->setFocusPolicy(Qt::NoFocus);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button22);
    buttons->addWidget(Button21);
    auto *column = new QVBoxLayout(this);
    column->addWidget(Image14, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->addStretch();

    connect(Button21, &QPushButton::clicked, this, [this] { Button21Click(); });
    connect(Button22, &QPushButton::clicked, this, [this] { Button22Click(); });
}

namespace {

QImage readPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // Applies the orientation stored in the image's metadata.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

bool MainImageSettingsPage::stepPicture(int delta)
{
    const std::optional<QString> path = stepWallpaper(m_core, m_index, m_files, delta);
    if (!path)
        return false;
    // Edit1 takes the new path even when the picture cannot be read, and false is returned then.
    m_settings.Edit1 = *path;
    const QImage picture = readPicture(*path);
    if (picture.isNull())
        return false;
    Image14->setPixmap(QPixmap::fromImage(picture));
    if (showMainPicture)
        showMainPicture(picture);
    return true;
}

void MainImageSettingsPage::showSettings()
{
    // An unreadable or empty path leaves the preview as it was.
    const QImage picture = readPicture(m_settings.Edit1);
    if (!picture.isNull())
        Image14->setPixmap(QPixmap::fromImage(picture));
}

} // namespace velmo
