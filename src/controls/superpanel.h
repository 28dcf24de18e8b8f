#pragma once

#include "controls/skinpanel.h"

#include <QStringList>

#include <array>

namespace velmo {

class CrossFader;

// Layer files of the two menus in the skin's "MenueItems" folder: the zero
// layer first, then one picture per menu item.
inline constexpr std::array<const char *, 8> kMainMenuLayerFiles = {
    "layer_zero.bmp",     "layer_media.bmp",   "layer_poi.bmp",    "layer_log.bmp",
    "layer_settings.bmp", "layer_restart.bmp", "layer_camera.bmp", "layer_exit.bmp"};
inline constexpr std::array<const char *, 8> kMediaMenuLayerFiles = {
    "layer_zero.bmp",     "layer_audio.bmp",  "layer_video.bmp", "layer_mail.bmp",
    "layer_internet.bmp", "layer_google.bmp", "layer_rss.bmp",   "layer_weather.bmp"};

// The picture strip beside a menu: one layer per menu item, cross-faded as
// the selection moves. The layer index counts the fades forward made so far,
// so it equals the selected item + 1 once the first item is shown.
class TBMW7erSuperPanel : public TEZTexturePanel
{
    Q_OBJECT

public:
    static constexpr int kItemLayerCount = 7;
    static constexpr int kFaderSize = 700;

    explicit TBMW7erSuperPanel(QWidget *parent = nullptr);

    // Creates the frame panel and the fader (once) and loads
    // programFolder/skin/Menueitems/layer_zero.bmp as the panel's own shape.
    // Returns false when that picture is missing.
    bool InitLayers(const QString &programFolder);

    // Loads the zero layer and the seven item layers from the "MenueItems"
    // folder of skinFolder, all or nothing: on the first missing file nothing
    // is changed and false is returned. On success the layer count becomes 7
    // and loaded (if given) receives the file names in load order.
    bool LoadLayers(const QString &skinFolder, const std::array<const char *, 8> &files,
                    QStringList *loaded = nullptr);

    // Direct access, for callers that bring their own pictures.
    void setZeroLayer(const QImage &picture) { m_zeroLayer = picture; }
    void setItemLayer(int layer, const QImage &picture); // layer 1 .. 7
    QImage itemLayer(int layer) const;
    QImage zeroLayer() const { return m_zeroLayer; }

    void NextLayer();
    void PreviousLayer();

    int layerIndex() const { return m_layerIndex; }
    int layerCount() const { return m_layerCount; }
    void setLayerCount(int count); // 0 .. 7

    CrossFader *fader() const { return m_fader; }
    QWidget *framePanel() const { return m_framePanel; }

private:
    void fadeTo(const QImage &from, const QImage &to);

    int m_layerIndex = 0;
    int m_layerCount = 0;
    QImage m_zeroLayer;
    std::array<QImage, kItemLayerCount> m_itemLayers;
    QWidget *m_framePanel = nullptr;
    CrossFader *m_fader = nullptr;
};

} // namespace velmo
