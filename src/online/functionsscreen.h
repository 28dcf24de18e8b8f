#pragma once

#include "core/simplescreen.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace velmo {

class TXSman;

// Dots chasing round a circle while the connection is being dialled; runs
// only while shown.
class DialDots : public QWidget
{
    Q_OBJECT
public:
    explicit DialDots(QWidget *parent = nullptr);
    int phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_phase = 0;
};

// The mobile connection's screen: its status, network type, operator,
// signal and the three buttons Connect, Disconnect and Return.
class FunctionsScreen : public SimpleScreen
{
    Q_OBJECT
public:
    FunctionsScreen(TXSman &xsman, QObject *parent = nullptr);

    void XSman1Status();
    void XSman1ProtocolChange();
    void EkImgBtn1Click();
    void EkImgBtn2Click();
    void EkImgBtn3Click();
    void FunctionsmoverMoveInComplete();
    void MinMaxFunctions1ButtonBack(quint16 meaning);
    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;

    // Whether the manager is on the bus (main-menu item 4 needs it).
    bool XSmanFound = false;
    // 0 .. 2: Connect, Disconnect, Return.
    int focusedButton() const { return m_focus; }
    void setFocusedButton(int index);

    std::array<QPushButton *, 3> EkImgBtn{};
    std::array<QLabel *, 5> Imagelevel{};
    QLabel *Label56 = nullptr;
    QLabel *Label111 = nullptr; // status
    QLabel *Label112 = nullptr; // network type
    QLabel *Label113 = nullptr; // operator
    QLabel *Label114 = nullptr; // maximum speed
    QLabel *Label115 = nullptr; // connection time
    QLabel *Label116 = nullptr; // sent
    QLabel *Label117 = nullptr; // received
    QLabel *Label118 = nullptr; // address
    DialDots *DialUpAnimation = nullptr;
    // On the connection overlay (F12).
    QLabel *level2 = nullptr;
    QLabel *Label30 = nullptr;
    QLabel *Label70 = nullptr;
    std::array<QLabel *, 5> Imagelevel11{}; // Imagelevel11, 22, 33, 44, 55

signals:
    // A click on the title: the park-distance bars' display test.
    void parkDistanceDemo();
    // The network type changed: every online screen's title bar.
    void networkTypeChanged(const QString &type);

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setText(QLabel *label, const QString &text);
    void buildOverlayLines(QWidget *overlay);

    TXSman &m_xsman;
    int m_focus = 0;
};

} // namespace velmo
