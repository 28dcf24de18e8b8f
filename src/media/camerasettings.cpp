/*
 * Lays out the rear camera's settings group and the dialogs it opens. Each of the three buttons
 * calls openDialog, which holds the camera for the dialog, starts it and shows a CameraDialog
 * inside the shell's window; when that dialog finishes, the hold is released, the camera stops and
 * videoarea is hidden. A CameraDialog rebuilds its labels on every cameraChanged through refresh,
 * fills its body once per delivering camera (m_filled), and its preview takes pictures straight
 * from the link. Controller keys pass from CameraSettings::controllerKey to the open dialog's
 * controllerKey, which either moves the focus along focusRing or changes the control marked as
 * adjusting.
 */
#include "media/camerasettings.h"

#include "core/keycodes.h"
#include "media/camerascreen.h"
#include "platform/camerasource.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

namespace {
// Indexed both by CameraDialog::Kind (Options 0, Format 1, Display 2) and by button position in
// the CameraSettings constructor, so its order must match the enum.
const char *const kTitles[] = {"Camera Options", "Video Format", "Video Display"};
// The list row that stands for an empty CameraSize; chooseSize turns it back into an empty string.
const QString kDefaultSize = QStringLiteral("Device default");

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so device and control names coming from the camera are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A look that follows a property: the style sheet is asked again.
void mark(QWidget *w, const char *property, bool on)
{
    w->setProperty(property, on);
    // Style sheet selectors such as [adjusting="true"] are only evaluated at polish time, so
    // without unpolish and polish the new property value would not change the look.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}
} // namespace

CameraDialog::CameraDialog(Kind kind, CameraScreen &screen, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_screen(screen)
{
    // The object name is the title without spaces, e.g. "VideoFormat".
    setObjectName(QString::fromLatin1(kTitles[kind]).remove(QLatin1Char(' ')));
    setWindowTitle(QString::fromLatin1(kTitles[kind]));
    setStyleSheet(QStringLiteral(
        "QDialog { background: #10161b; border: 2px solid #5d7384; } QLabel { color: #dfe8ef; "
        "font-size: 12px; }"
        "QPushButton, QListWidget { background: #1a232b; color: #dfe8ef; font-size: 12px; "
        "border: 1px solid #5d7384; padding: 2px 6px; }"
        "QPushButton:focus, QSlider:focus, QListWidget:focus { border: 2px solid #ff8000; }"
        "QSlider[adjusting=\"true\"], QListWidget[adjusting=\"true\"] { background: #5a3a10; }"
        "QListWidget::item:selected { background: #ff8000; color: black; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *title = plainLabel(QString::fromLatin1(kTitles[kind]), this);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    layout->addWidget(title);
    deviceLabel = plainLabel(QString(), this);
    deviceLabel->setObjectName(QStringLiteral("cameraDevice"));
    deviceLabel->setWordWrap(true);
    layout->addWidget(deviceLabel);
    auto *row = new QHBoxLayout;
    preview = new CameraView(this);
    preview->setObjectName(QStringLiteral("cameraPreview"));
    preview->setFixedSize(240, 180);
    row->addWidget(preview, 0, Qt::AlignTop);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_body, 1);
    layout->addLayout(row, 1);
    deliveredLabel = plainLabel(QString(), this);
    deliveredLabel->setObjectName(QStringLiteral("cameraDelivered"));
    deliveredLabel->setWordWrap(true);
    layout->addWidget(deliveredLabel);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cameraClose"));
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // openDialog centres the dialog using this fixed size.
    setFixedSize(560, 340);

    connect(&screen, &CameraScreen::cameraChanged, this, &CameraDialog::refresh);
    // The preview is fed by the link directly; refresh only clears it when no camera delivers.
    connect(screen.link(), &CameraLink::pictureArrived, preview, &CameraView::showPicture);
    // Fills the dialog at once if the camera already delivers; otherwise the next cameraChanged
    // does it.
    refresh();
}

void CameraDialog::refresh()
{
    CameraLink *link = m_screen.link();
    // An open link that has not delivered yet counts as no source, so the body is only built from
    // a camera that really sends pictures.
    CameraSource *source = link->delivers() ? link->source() : nullptr;
    if (!source) {
        preview->clearPicture();
        // Open but silent: "Starting camera..."; closed: the link's own reason.
        deviceLabel->setText(link->isOpen() ? QStringLiteral("Starting camera...")
                                            : link->reason());
        deliveredLabel->clear();
        // Options and Display drop their built controls so the next delivering camera refills
        // them. Format keeps its list and its m_filled; chooseSize clears m_filled itself when it
        // restarts the camera.
        if (m_kind != Format) {
            qDeleteAll(m_body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
            m_filled = false;
        }
        return;
    }
    deviceLabel->setText(source->device() + QStringLiteral(": ") + source->description());
    deliveredLabel->setText(QStringLiteral("Delivers: ") + source->delivered());
    // Controls are built once per delivering camera; later cameraChanged signals only update the
    // two labels.
    if (m_filled)
        return;
    m_filled = true;
    // The device's controls take the focus first, once they are there.
    const auto focusFirst = qScopeGuard([this] {
        // New controls show with the next event round; they are wanted now.
        for (QWidget *w : m_body->findChildren<QWidget *>()) {
            // Widgets hidden on purpose stay hidden; the rest must be visible now so focusRing's
            // isVisibleTo test accepts them.
            if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
        }
        // Lays the new widgets out now, so the positions focusRing sorts by are their final ones.
        layout()->activate();
        if (const QList<QWidget *> ring = focusRing(); !ring.isEmpty())
            ring.first()->setFocus(Qt::OtherFocusReason);
    });
    if (m_kind == Options) {
        const QList<CameraControl> controls = source->controls();
        if (controls.isEmpty())
            m_bodyLayout->addWidget(
                plainLabel(QStringLiteral("This camera has no colour controls."), m_body));
        for (const CameraControl &c : controls) {
            m_bodyLayout->addWidget(plainLabel(c.name, m_body));
            auto *slider = new QSlider(Qt::Horizontal, m_body);
            slider->setObjectName(c.name);
            slider->setRange(c.minimum, c.maximum);
            slider->setValue(c.value);
            // A page step is one sixteenth of the range, at least 1: range 0..255 gives 15, range
            // 0..10 gives 0 and so 1.
            slider->setPageStep(std::max(1, (c.maximum - c.minimum) / 16));
            m_bodyLayout->addWidget(slider);
            // The name is copied so the lambda does not refer into the temporary control list.
            const QString name = c.name;
            connect(slider, &QSlider::valueChanged, this, [this, name](int value) {
                // The source is looked up at each change; with the camera gone, the change is
                // dropped.
                if (CameraSource *s = m_screen.link()->source())
                    s->setControl(name, value);
            });
        }
        m_bodyLayout->addStretch();
    } else if (m_kind == Format) {
        // The size list is made once per dialog and reused by later refreshes.
        if (!sizeList) {
            sizeList = new QListWidget(m_body);
            sizeList->setObjectName(QStringLiteral("cameraSizes"));
            m_bodyLayout->addWidget(sizeList);
            // The row chosen is taken at once, by mouse, arrow keys or the
            // controller's turn.
            connect(sizeList, &QListWidget::currentTextChanged, this, &CameraDialog::chooseSize);
        }
        // Blocked so that clearing and refilling does not fire currentTextChanged and restart the
        // camera through chooseSize.
        const QSignalBlocker quiet(sizeList);
        sizeList->clear();
        sizeList->addItem(kDefaultSize);
        for (const QSize &size : source->offeredSizes())
            sizeList->addItem(cameraSizeText(size));
        // An empty CameraSize selects the default row; a stored size the device does not offer
        // leaves no row selected.
        const QString current = m_screen.CameraSize.isEmpty() ? kDefaultSize : m_screen.CameraSize;
        const QList<QListWidgetItem *> found = sizeList->findItems(current, Qt::MatchExactly);
        if (!found.isEmpty())
            sizeList->setCurrentItem(found.first());
    } else {
        auto *sizes = plainLabel(QString(), m_body);
        QStringList offered;
        for (const QSize &size : source->offeredSizes())
            offered << cameraSizeText(size);
        // The shown size is videoarea's size at the moment the body is filled.
        sizes->setText(
            QStringLiteral("Offers: ") +
            (offered.isEmpty() ? QStringLiteral("-") : offered.join(QStringLiteral(", "))) +
            QStringLiteral("\nShown at ") + QString::number(m_screen.videoarea->width()) +
            QStringLiteral(" x ") + QString::number(m_screen.videoarea->height()) +
            QStringLiteral(", at most 25 pictures/s"));
        sizes->setWordWrap(true);
        m_bodyLayout->addWidget(sizes);
        m_bodyLayout->addStretch();
    }
}

void CameraDialog::chooseSize(const QString &text)
{
    // An empty text comes when the list is cleared or has no current row.
    if (text.isEmpty())
        return;
    const QString size = text == kDefaultSize ? QString() : text;
    // Picking the row already in use does not restart the camera.
    if (size == m_screen.CameraSize)
        return;
    m_screen.CameraSize = size;
    // Seen at once: the camera starts again at the new size.
    m_filled = false;
    m_screen.StartCamera();
}

QList<QWidget *> CameraDialog::focusRing() const
{
    // The dialog's own controls only, as they are read: top to bottom, left to right.
    QList<QWidget *> ring;
    // findChildren is recursive, so body controls, the size list and the Close button all take
    // part.
    for (QWidget *w : findChildren<QWidget *>()) {
        // Only widgets reachable by Tab, shown within the dialog and enabled.
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(this) && w->isEnabled())
            ring << w;
    }
    // stable_sort keeps findChildren's order for widgets with the same top-left corner.
    std::stable_sort(ring.begin(), ring.end(), [this](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapTo(this, QPoint());
        const QPoint pb = b->mapTo(this, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return ring;
}

void CameraDialog::setAdjusting(QWidget *control)
{
    // The previous control loses its mark first, so at most one control is marked.
    if (m_adjusting)
        mark(m_adjusting, "adjusting", false);
    m_adjusting = control;
    if (control)
        mark(control, "adjusting", true);
}

void CameraDialog::step(int direction)
{
    // A control being changed: the turn changes it, in the slider's page
    // steps or by one row of the size list, which is taken at once.
    if (auto *slider = qobject_cast<QSlider *>(m_adjusting.data())) {
        // E.g. value 100, page step 15, turned back: 85. QSlider clamps to its range, and
        // valueChanged passes the value to the camera.
        slider->setValue(slider->value() + direction * slider->pageStep());
        return;
    }
    if (sizeList && m_adjusting == sizeList) {
        if (sizeList->count() > 0)
            sizeList->setCurrentRow(
                std::clamp(sizeList->currentRow() + direction, 0, int(sizeList->count()) - 1));
        return;
    }
    const QList<QWidget *> ring = focusRing();
    if (ring.isEmpty())
        return;
    // No wrap at either end.
    const qsizetype at = ring.indexOf(focusWidget());
    // Focus outside the ring gives the first control; e.g. in a ring of 4, index 3 turned forward
    // stays 3.
    const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + direction, 0, ring.size() - 1);
    ring[next]->setFocus(Qt::TabFocusReason);
}

bool CameraDialog::controllerKey(quint16 key)
{
    if (key == vk::F8 || key == vk::F9) {
        // F8 turns forward, F9 turns back.
        step(key == vk::F8 ? +1 : -1);
        return true;
    }
    // First push on a slider or the size list marks it for the turn, the next push releases it, a
    // push on a button clicks it.
    if (key == vk::C) {
        QWidget *focused = focusWidget();
        if (m_adjusting)
            setAdjusting(nullptr);
        else if (qobject_cast<QSlider *>(focused) || (focused && focused == sizeList))
            setAdjusting(focused);
        else if (auto *button = qobject_cast<QPushButton *>(focused))
            button->click();
        // C is always consumed while a dialog is open, even when the focused widget takes no push.
        return true;
    }
    // Q first releases a control being changed; only a second Q closes.
    if (key == vk::Q) {
        if (m_adjusting)
            setAdjusting(nullptr);
        else
            reject();
        return true;
    }
    return false;
}

void CameraDialog::keyPressEvent(QKeyEvent *event)
{
    // Only Q without modifiers closes here; every other key, Esc included, goes to QDialog's own
    // handling.
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

CameraSettings::CameraSettings(CameraScreen &screen, QWidget *parent)
    : QWidget(parent), m_screen(screen)
{
    setObjectName(QStringLiteral("CameraSettings"));
    setStyleSheet(QStringLiteral(
        "QLabel, QPushButton { font-size: 12px; }"
        "QPushButton { background: #1a232b; border: 1px solid #5d7384; padding: 2px 4px; }"
        "QPushButton:pressed { background: #ff8000; }"
        "QPushButton[chosen=\"true\"] { border: 2px solid #ff8000; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    auto *heading = plainLabel(QStringLiteral("Rear camera"), this);
    heading->setObjectName(QStringLiteral("CameraHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    layout->addWidget(heading);
    // Each button's object name and slot; index i also picks kTitles[i], so the first button opens
    // Options.
    const std::pair<const char *, void (CameraSettings::*)()> buttons[] = {
        {"Button72", &CameraSettings::Button72Click},
        {"Button73", &CameraSettings::Button73Click},
        {"Button74", &CameraSettings::Button74Click}};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(kTitles[i]), this);
        b->setObjectName(QString::fromLatin1(buttons[i].first));
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, buttons[i].second);
        m_buttons << b;
    }
    layout->addStretch();
}

void CameraSettings::Button72Click()
{
    openDialog(CameraDialog::Options);
}

void CameraSettings::Button73Click()
{
    openDialog(CameraDialog::Format);
}

void CameraSettings::Button74Click()
{
    openDialog(CameraDialog::Display);
}

void CameraSettings::openDialog(CameraDialog::Kind kind)
{
    // Rejecting the old dialog runs its finished handler at once, which releases the hold and
    // stops the camera; the hold and start below come after it, so they are not undone.
    if (m_dialog)
        m_dialog->reject();
    m_screen.holdForDialog(true);
    m_screen.StartCamera();
    // Over the shell's window, inside it: the shell keeps its own window in
    // front of every other, and the controller's keys reach it there.
    auto *dialog = new CameraDialog(kind, m_screen, window());
    // Qt::Widget makes the dialog a child drawn inside the window instead of a separate top-level
    // window.
    dialog->setWindowFlags(Qt::Widget);
    // The dialog deletes itself when closed; the QPointer m_dialog then reads null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Only the current dialog's end releases the camera; finished from any other dialog is
        // ignored.
        if (m_dialog != dialog)
            return;
        m_screen.holdForDialog(false);
        m_screen.StopCamera();
        m_screen.videoarea->hide();
        m_dialog = nullptr;
    });
    const QSize size = dialog->size();
    // Centred in the window: e.g. 800 x 480 with 560 x 340 gives (120, 70).
    dialog->move((window()->width() - size.width()) / 2, (window()->height() - size.height()) / 2);
    dialog->show();
    dialog->raise();
    // One turn forward as the dialog opens: with no focus in the ring the first control takes it,
    // otherwise the focus moves on by one.
    dialog->step(+1);
}

bool CameraSettings::controllerKey(quint16 key)
{
    if (m_dialog)
        return m_dialog->controllerKey(key);
    if (key == vk::F8 || key == vk::F9) {
        // No wrap; before the first button none is chosen.
        choose(std::clamp(m_chosen + (key == vk::F8 ? 1 : -1), -1, int(m_buttons.size()) - 1));
        return true;
    }
    // C with no button chosen returns false, so the page handles it.
    if (key == vk::C && m_chosen >= 0) {
        m_buttons[m_chosen]->click();
        return true;
    }
    return false;
}

void CameraSettings::choose(int index)
{
    if (m_chosen >= 0)
        mark(m_buttons[m_chosen], "chosen", false);
    m_chosen = index;
    if (m_chosen >= 0)
        mark(m_buttons[m_chosen], "chosen", true);
}

void CameraSettings::hideEvent(QHideEvent *)
{
    // The settings page was turned or left: the dialog over it ends with
    // it, and the page is found again with no button chosen.
    if (m_dialog)
        m_dialog->reject();
    // Clears the mark on the chosen button as well as the index.
    choose(-1);
}

} // namespace velmo
