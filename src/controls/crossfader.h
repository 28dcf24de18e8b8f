#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace velmo {

// Blends one picture into another over a fixed number of frames, one frame
// per update interval. When the last frame is reached the fade switches off
// and the target picture stays shown. Pictures are drawn at their own size
// from the top-left corner.
class CrossFader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultFrameCount = 20;
    static constexpr int kDefaultUpdateIntervalMs = 15;

    explicit CrossFader(QWidget *parent = nullptr);

    void setFrameCount(int frames);
    int frameCount() const { return m_frameCount; }
    void setUpdateInterval(int ms);
    int updateInterval() const { return m_timer.interval(); }

    // Starts a fade. A fade that has shown a step already is replaced by the
    // new one; one that has not (steps come faster than frames) keeps its
    // source, which is still on screen, and takes the new target.
    void fade(const QImage &from, const QImage &to);
    bool isFading() const { return m_fading; }
    // Frames done of the running fade, 0 .. frameCount().
    int frame() const { return m_frame; }

    QImage source() const { return m_source; }
    QImage target() const { return m_target; }
    // What is on screen now: the blend while fading, else the target.
    QImage currentPicture() const;

public slots:
    // Driven by the timer; public so tests can step a fade directly.
    void tick();

signals:
    void fadeFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture of the current frame, from the top-left corner.
    void drawPictures(QPainter &painter) const;
    // Where the pictures hide the grey ground completely.
    QRect opaqueArea() const;

    QImage m_source;
    QImage m_target;
    int m_frameCount = kDefaultFrameCount;
    int m_frame = 0;
    bool m_fading = false;
    QTimer m_timer;
};

} // namespace velmo
