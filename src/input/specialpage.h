#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmo {

class CanBus;

// The settings page "Special": buttons that send fixed body-bus frames to
// the car, and a panel that composes a haptic frame byte by byte. Frames go
// straight to the adapter; the controller's haptic state is not touched.
// Worked by mouse or touch: nothing here takes the keyboard focus.
class SpecialPage : public QWidget
{
    Q_OBJECT
public:
    struct Sender
    {
        const char *name;
        const char *caption;
        const char *frame;
        bool intoEdit23; // the haptic frames also land in the compose field
    };
    static const std::array<Sender, 16> &senders();

    explicit SpecialPage(CanBus &bus, QWidget *parent = nullptr);

    // Shows a message to the user; a message box unless replaced (tests).
    std::function<void(const QString &text)> showMessage;

    void sendFixed(const Sender &sender);
    void Button82Click(); // "t1AA": the compose panel
    void Button84Click(); // "Exit"
    void composeClick();
    void Label94Click();
    void Button83Click(); // "send"

    QWidget *Panel47 = nullptr;
    std::array<QListWidget *, 8> ta{}; // ta1 … ta8; ta6 stays empty (its byte is the label)
    QLabel *ta6 = nullptr;
    QLineEdit *Edit23 = nullptr;
    QPushButton *compose = nullptr;
    QPushButton *Button82 = nullptr;
    QPushButton *Button83 = nullptr;
    QPushButton *Button84 = nullptr;
    QLabel *Label94 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CanBus &m_bus;
};

} // namespace velmo
