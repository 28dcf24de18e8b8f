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
    // The controller's turn: the focus moves through the dialog's controls.
    void step(int direction);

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

    Kind m_kind;
    CameraScreen &m_screen;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    bool m_filled = false;
};

// The camera group of the settings page "Rear Cam": its three buttons open
// the dialogs above.
class CameraSettings : public QWidget
{
    Q_OBJECT
public:
    explicit CameraSettings(CameraScreen &screen, QWidget *parent = nullptr);

    void Button72Click(); // Camera Options
    void Button73Click(); // Video Format
    void Button74Click(); // Video Display
    CameraDialog *dialog() const { return m_dialog; }

protected:
    void hideEvent(QHideEvent *) override;

private:
    void openDialog(CameraDialog::Kind kind);

    CameraScreen &m_screen;
    QPointer<CameraDialog> m_dialog;
};

} // namespace velmo
