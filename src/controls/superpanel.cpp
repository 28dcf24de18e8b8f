/*
 * Keeps a zero layer and seven item layers and cross-fades between them with a CrossFader.
 * InitLayers must create the fader first; until then NextLayer and PreviousLayer only move the
 * index. m_layerIndex and m_layerCount bound the walk: forward from 0 up to the count, backward
 * never below 1.
 */
#include "controls/superpanel.h"

#include "controls/crossfader.h"
#include "platform/filelookup.h"

namespace velmo {

TBMW7erSuperPanel::TBMW7erSuperPanel(QWidget *parent) : TEZTexturePanel(parent) {}

bool TBMW7erSuperPanel::InitLayers(const QString &programFolder)
{
    // Guarded so repeated calls reuse the one frame panel and fader; only the texture is loaded
    // again.
    if (!m_framePanel) {
        m_framePanel = new QWidget(this);
        m_framePanel->setGeometry(0, 0, kFaderSize, kFaderSize);
        m_framePanel->setAutoFillBackground(true);
        QPalette palette = m_framePanel->palette();
        palette.setColor(QPalette::Window, Qt::gray);
        m_framePanel->setPalette(palette);
        m_fader = new CrossFader(m_framePanel);
        m_fader->setGeometry(0, 0, kFaderSize, kFaderSize);
        m_fader->setFrameCount(CrossFader::kDefaultFrameCount);
        m_fader->setUpdateInterval(CrossFader::kDefaultUpdateIntervalMs);
    }
    return LoadTexture(findFile(programFolder, QStringLiteral("skin/Menueitems/layer_zero.bmp")));
}

bool TBMW7erSuperPanel::LoadLayers(const QString &skinFolder,
                                   const std::array<const char *, 8> &files, QStringList *loaded)
{
    // Pictures gather in locals, so a missing file returns before any member changes.
    std::array<QImage, 8> pictures;
    QStringList names;
    for (size_t i = 0; i < files.size(); ++i) {
        const QString name = QLatin1String(files[i]);
        pictures[i] = loadSkinPicture(findFile(skinFolder, QStringLiteral("MenueItems/") + name));
        if (pictures[i].isNull())
            return false;
        names << name;
    }
    m_zeroLayer = pictures[0];
    // File 0 is the zero layer; files 1 to 7 fill m_itemLayers[0] to [6].
    for (int layer = 1; layer <= kItemLayerCount; ++layer)
        m_itemLayers[layer - 1] = pictures[layer];
    m_layerCount = kItemLayerCount;
    if (loaded)
        *loaded = names;
    return true;
}

void TBMW7erSuperPanel::setItemLayer(int layer, const QImage &picture)
{
    if (layer >= 1 && layer <= kItemLayerCount)
        m_itemLayers[layer - 1] = picture;
}

QImage TBMW7erSuperPanel::itemLayer(int layer) const
{
    if (layer >= 1 && layer <= kItemLayerCount)
        return m_itemLayers[layer - 1];
    return QImage();
}

void TBMW7erSuperPanel::setLayerCount(int count)
{
    m_layerCount = qBound(0, count, kItemLayerCount);
}

void TBMW7erSuperPanel::fadeTo(const QImage &from, const QImage &to)
{
    if (m_fader)
        m_fader->fade(from, to);
}

void TBMW7erSuperPanel::NextLayer()
{
    const int k = m_layerIndex;
    // E.g. with count 7 and index 3, the fade runs from layer 3 to 4 and the index becomes 4; at
    // index 7 nothing moves.
    if (k == 0)
        fadeTo(m_zeroLayer, itemLayer(1));
    else if (k >= m_layerCount)
        return;
    else
        fadeTo(itemLayer(k), itemLayer(k + 1));
    m_layerIndex = k + 1;
}

void TBMW7erSuperPanel::PreviousLayer()
{
    const int k = m_layerIndex;
    // Index 1 has no earlier item layer, so stepping back stops there. An index left above a
    // lowered count is ignored.
    if (k < 2 || k > m_layerCount)
        return;
    fadeTo(itemLayer(k), itemLayer(k - 1));
    m_layerIndex = k - 1;
}

} // namespace velmo
