#pragma once

#include <QImage>
#include <QWidget>

namespace velmo {

// ActiveMovie1: where a film's pictures are shown. Each picture fills as
// much of the panel as its display aspect allows, centred on black. Until
// the first picture of a film it reads its caption ("Initialized..." and the
// engine's version); a new film starts from that caption, never from the
// last picture of the one before.
class VideoFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    // aspect: width over height as seen; 0 takes the picture's own.
    void setPicture(const QImage &picture, double aspect);
    void clearPicture();
    QImage picture() const { return m_picture; }
    // Where the current picture lands in the panel.
    QRect pictureArea() const;

signals:
    // Shown or hidden: a hidden panel wants no pictures.
    void visibilityChanged(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_caption;
    QImage m_picture;
    double m_aspect = 0;
};

} // namespace velmo
