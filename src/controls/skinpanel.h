#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace velmo {

// Loads a skin picture. Returns a null image when the file is missing or
// cannot be decoded; callers decide whether that is fatal. The same file is
// decoded once: every caller gets the one implicitly shared image (a caller
// that paints into its copy detaches as usual).
QImage loadSkinPicture(const QString &path);

// The decoded pictures behind loadSkinPicture, by canonical path. A file
// whose size or modification time changed is decoded again; a file that
// vanished or no longer decodes gives a null image as it always did. Only
// the user-interface thread loads skins.
namespace SkinPictureCache {
// Forgets every picture (they live on in the controls that show them).
void clear();
// Off: every request decodes its file, as before the sharing; measurements
// compare against it.
void setSharing(bool on);
// Pictures held.
int size();
} // namespace SkinPictureCache

// Turns every pixel of pure red (255, 0, 0) into a fully transparent one, so
// the picture can be laid over a background that shows through those pixels.
QImage withRedTransparent(const QImage &picture);

// The skin's font family "BMW Velmo/B7" at a size, condensed: the family is
// substituted by a condensed sans, which fontconfig files under its wide
// sibling's name with a condensed style.
QFont skinFont(int pointSize);

// A panel that shows its skin picture stretched over its whole area. Skins use
// the same bitmap as shape and texture, so one picture is all we keep; the
// panel takes its size from the picture unless told otherwise.
class TEZTexturePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TEZTexturePanel(QWidget *parent = nullptr);

    // Loads the picture at path. On failure the panel keeps its previous
    // picture and size and false is returned, so start-up can report the
    // missing skin file.
    bool LoadTexture(const QString &path, bool resizeToPicture = true);

    // Takes an already loaded picture; a null picture clears the texture.
    void setTexture(const QImage &picture, bool resizeToPicture = true);
    QImage texture() const { return m_texture; }
    bool hasTexture() const { return !m_texture.isNull(); }

    // Shown where there is no texture.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_texture;
    QColor m_color;
};

} // namespace velmo
