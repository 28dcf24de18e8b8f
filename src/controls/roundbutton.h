#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace velmo {

// An elliptic button: everything it shows, children included, is cut to the
// ellipse inscribed in its bounds.
class TjanRoundButton : public QWidget
{
    Q_OBJECT

public:
    explicit TjanRoundButton(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isDown() const { return m_down; }

signals:
    // A double click counts as a click.
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    // The outlined, filled ellipse with the caption; subclasses that cover
    // the face with a picture may skip it.
    void paintFace(QPainter &painter);

private:
    QString m_caption;
    QColor m_color;
    bool m_down = false;
};

// An elliptic letter button with an optional highlight picture laid over it
// at the picture's own size.
class TBMWRoundpanel : public TjanRoundButton
{
    Q_OBJECT
    Q_PROPERTY(bool highlighted READ highlighted WRITE setHighlighted)
    Q_PROPERTY(QString HighlightImagePath READ HighlightImagePath)

public:
    explicit TBMWRoundpanel(QWidget *parent = nullptr);

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    QString HighlightImagePath() const { return m_highlightPath; }
    // Loads the picture when the path differs from the current one. Returns
    // false when it cannot be loaded; the path is kept and no picture shows.
    bool setHighlightImagePath(const QString &path);
    QImage highlightImage() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlighted = false;
    QString m_highlightPath;
    QImage m_highlight;
};

} // namespace velmo
