#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace velmo {

// Shows its lines one after another, each fading in, standing a while and
// fading out before the next. Switched off, it holds the line it shows.
// Lines are drawn as plain text, cut to the width.
class TTextFader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 40;
    static constexpr int kFadeTicks = 8;  // a short fade each way
    static constexpr int kHoldTicks = 50; // two seconds on screen

    explicit TTextFader(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }
    void clear() { setLines({}); }

    // On starts with the first line; off holds the line shown.
    void setActive(bool on);
    bool isActive() const { return m_timer.isActive(); }

    int currentIndex() const { return m_index; }
    QString currentLine() const;
    // 0 .. 255: how far the current line has faded in.
    int opacity() const { return m_opacity; }

public slots:
    // One step of the fade; the timer drives it, tests may step it directly.
    void tick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_lines;
    int m_index = 0;
    int m_step = 0; // ticks into the current line's cycle
    int m_opacity = 255;
    QTimer m_timer;
};

} // namespace velmo
