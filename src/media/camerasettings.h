#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace velmo {

class CameraScreen;
class CameraView;

// Our own dialogs in place of the capture driver's: each runs around a
// started camera and closes it when it ends. Esc, Q and "Close" end it.
// The car's controller reaches every control: the turn walks them, the push
// on a slider or the size list lets the turn change it (a second push or Q
// lets go), the push on "Close" closes, Q closes.
class CameraDialog : public QDialog
{
    Q_OBJECT
public:
    enum Kind {
        Options, // the device and its colour-balance controls, live
        Format,  // the sizes the device offers; the choice becomes CameraSize
        Display  // what the device delivers
    };
    CameraDialog(Kind kind, CameraScreen &screen, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The controller's turn: the focus moves through the dialog's controls,
    // or the control being changed changes.
    void step(int direction);
    // The controller's keys (F8, F9, C, Q); false for any other.
    bool controllerKey(quint16 key);
    // The control the turn changes now, if any.
    QWidget *adjusting() const { return m_adjusting; }

    QLabel *deviceLabel = nullptr;
    CameraView *preview = nullptr;
    QListWidget *sizeList = nullptr; // Format
    QLabel *deliveredLabel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QWidget *> focusRing() const;
    void refresh();
    void chooseSize(const QString &text);
    void setAdjusting(QWidget *control);

    Kind m_kind;
    CameraScreen &m_screen;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    bool m_filled = false;
    QPointer<QWidget> m_adjusting;
};

// The camera group of the settings page "Rear Cam": its three buttons open
// the dialogs above. With the controller the turn chooses a button (turned
// back before the first, none is chosen and the push turns the page as on
// every page) and the push opens it; while a dialog is open its keys go there.
class CameraSettings : public QWidget
{
    Q_OBJECT
public:
    explicit CameraSettings(CameraScreen &screen, QWidget *parent = nullptr);

    void Button72Click(); // Camera Options
    void Button73Click(); // Video Format
    void Button74Click(); // Video Display
    CameraDialog *dialog() const { return m_dialog; }
    // The controller's keys while the page shows; false: not used here.
    bool controllerKey(quint16 key);
    // The button the controller chose: 0 .. 2, or -1.
    int chosen() const { return m_chosen; }

protected:
    void hideEvent(QHideEvent *) override;

private:
    void openDialog(CameraDialog::Kind kind);
    void choose(int index);

    CameraScreen &m_screen;
    QPointer<CameraDialog> m_dialog;
    QList<QPushButton *> m_buttons;
    int m_chosen = -1;
};

} // namespace velmo
