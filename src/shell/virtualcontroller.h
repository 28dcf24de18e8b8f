#pragma once

#include <QFrame>
#include <QPoint>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

namespace velmo {

struct CanSettings;

// Panel18: a small movable panel that stands in for the car at a desk. Its
// buttons feed the frames of the steering-wheel keys, the controller pushes,
// the car's menus and its lights into the CAN interpreter, so every road from
// the bus to the screens can be worked without a car. Dragging its background
// moves it; "X" hides it, "_" minimises the shell, "Restart" restarts the
// program.
class VirtualControllerPanel : public QFrame
{
    Q_OBJECT
public:
    explicit VirtualControllerPanel(QWidget *parent = nullptr);

    // Where the frames go: the CAN interpreter.
    std::function<void(const QString &line)> feedFrame;
    // The frames the diagnostics page would show in its test field first;
    // when unset they go to feedFrame as well.
    std::function<void(const QString &line)> feedFrameViaEdit7;

    // The recognition texts the steering-wheel buttons feed, read at each
    // click so edits on the diagnostics page apply at once. Without them the
    // built-in texts are used.
    void setCanSettings(const CanSettings *settings) { m_settings = settings; }

    // Whether the car's keys reach the shell now: they do not while the car
    // shows a menu of its own, until "Enable" (its main menu) is fed.
    std::function<bool()> keysLive;
    // Shows that state on the panel; runs after every frame it feeds.
    void refreshKeysState();

    // True while "Long" waits between its first pushed frame and the rest.
    bool longPushPending() const { return m_longPause.isActive(); }

    // Handlers, named after their controls.
    void t2Click();       // left window key up
    void t3Click();       // arrow up
    void t4Click();       // arrow down
    void t5Click();       // multifunction key
    void Panel96Click();  // right window key up
    void t6Click();       // "Click"
    void t7Click();       // "Mid"
    void t8Click();       // "Long"
    void Panel22Click();  // "E65 other MENU"
    void Panel13Click();  // "Enable": the car's main menu
    void Panel7Click();   // the car's park-distance display
    void Panel115Click(); // lights: all
    void Panel116Click(); // lights: all but the brake light
    void Panel117Click(); // lights: parking lights

    QLabel *Label53 = nullptr; // "X"
    QLabel *Label98 = nullptr; // "_"
    QLabel *keysState = nullptr;
    QLabel *Label1 = nullptr; // service line, filled by the news reader on a failed download
    QPushButton *restartButton = nullptr;

    QPushButton *t2 = nullptr;
    QPushButton *t3 = nullptr;
    QPushButton *t4 = nullptr;
    QPushButton *t5 = nullptr;
    QPushButton *Panel96 = nullptr;
    QPushButton *t6 = nullptr;
    QPushButton *t7 = nullptr;
    QPushButton *t8 = nullptr;
    QPushButton *Panel22 = nullptr;
    QPushButton *Panel13 = nullptr;
    QPushButton *Panel7 = nullptr;
    QPushButton *Panel115 = nullptr;
    QPushButton *Panel116 = nullptr;
    QPushButton *Panel117 = nullptr;

signals:
    void minimizeRequested();
    void restartRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const CanSettings &settings() const;
    void feed(const QString &line);
    void feedViaEdit7(const QString &line);
    void push(int pushedFrames);
    void finishLongPush();

    const CanSettings *m_settings = nullptr;
    QTimer m_longPause;
    bool m_dragging = false;
    QPoint m_grab;
};

} // namespace velmo
