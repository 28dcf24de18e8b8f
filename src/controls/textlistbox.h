#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace velmo {

// A list of plain texts drawn as tall skinned rows: the row picture behind
// each text and, on the selected row, the selected picture with a framed,
// shadowed selection box. The list has no scroll bars and does not react to
// typed keys or the mouse wheel: the key dispatcher moves the selection and
// the main window turns the wheel into keys.
class TBMW7erListbox_nofile : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString SkinDir READ SkinDir WRITE setSkinDir)
    Q_PROPERTY(QColor BrickColor READ BrickColor WRITE setBrickColor)
    Q_PROPERTY(QColor FrameColor READ FrameColor WRITE setFrameColor)
    Q_PROPERTY(int Textoffset READ Textoffset WRITE setTextoffset)
    Q_PROPERTY(int Boxoffset READ Boxoffset WRITE setBoxoffset)
    Q_PROPERTY(int Rboxoffset READ Rboxoffset WRITE setRboxoffset)

public:
    static constexpr int kDefaultRowHeight = 55;
    static constexpr const char *kFontFamily = "BMW Velmo/B7";
    static constexpr const char *kNormalRowPicture = "rss_normal.bmp";
    static constexpr const char *kSelectedRowPicture = "rss_selected.bmp";

    explicit TBMW7erListbox_nofile(QWidget *parent = nullptr);

    // --- skin ---
    QString SkinDir() const { return m_skinDir; }
    // Stored with a trailing separator.
    void setSkinDir(const QString &folder);
    QString SkinPath() const { return m_skinPath; }
    void setSkinPath(const QString &folder) { m_skinPath = folder; }
    // Loads the row pictures from the "Listitems" folder of SkinPath. A
    // missing picture is no error: those rows are drawn without it. Returns
    // whether both pictures were found.
    bool LoadSkin();
    // Pictures as drawn, pure red already made transparent.
    void setRowPictures(const QImage &normal, const QImage &selected);
    QImage normalRowPicture() const { return m_normalPicture; }
    QImage selectedRowPicture() const { return m_selectedPicture; }

    // --- look ---
    QColor BrickColor() const { return m_brickColor; }
    void setBrickColor(const QColor &color) { m_brickColor = color; }
    QColor FrameColor() const { return m_frameColor; }
    void setFrameColor(const QColor &color);
    int Textoffset() const { return m_textOffset; }
    void setTextoffset(int offset);
    int Boxoffset() const { return m_boxOffset; }
    void setBoxoffset(int offset);
    int Rboxoffset() const { return m_rboxOffset; }
    void setRboxoffset(int offset);

    QColor fontColor() const;
    void setFontColor(const QColor &color);
    // The list's own background, seen on normal rows and below the last row.
    QColor color() const;
    void setColor(const QColor &color);
    // Background of the selected row.
    QColor highlightColor() const;
    void setHighlightColor(const QColor &color);
    // Font "BMW Velmo/B7" at this size in points.
    void setFontSize(int points);

    int itemHeight() const { return m_rowHeight; }
    void setItemHeight(int height);
    // Trims the list's height to whole rows, so no row shows cut off.
    bool wholeItemsOnly() const { return m_wholeItemsOnly; }
    void setWholeItemsOnly(bool on);

    // --- items ---
    void addItem(const QString &text);
    void addItems(const QStringList &texts);
    void clear();
    int count() const { return int(m_items.size()); }
    QStringList items() const { return m_items; }
    // Empty for an index that is not a row.
    QString itemText(int index) const;
    // -1 = no selection. An index that is not a row clears the selection.
    // The selected row is scrolled into view.
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);
    // First visible row.
    int topIndex() const { return m_topIndex; }
    void setTopIndex(int index);
    int visibleRowCount() const;

    // Paints one row into rect, the row's full width; public so the drawing
    // can be checked without a screen.
    virtual void DrawItem(QPainter &painter, int index, const QRect &rect, bool selected);

signals:
    void clicked(int index);
    void itemIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void followColour();
    void trimToWholeRows();

    QStringList m_items;
    int m_itemIndex = -1;
    int m_topIndex = 0;
    int m_rowHeight = kDefaultRowHeight;
    bool m_wholeItemsOnly = false;
    QString m_skinDir;
    QString m_skinPath;
    QImage m_normalPicture;
    QImage m_selectedPicture;
    QColor m_brickColor;
    QColor m_frameColor;
    int m_textOffset = 0;
    int m_boxOffset = 0;
    int m_rboxOffset = 0;
};

} // namespace velmo
