#include "shell/menuscreen.h"

#include "controls/crossfader.h"
#include "controls/minmaximage.h"
#include "controls/superpanel.h"
#include "controls/textlistbox.h"
#include "shell/settings.h"
#include "shell/skinloader.h"

#include <QWidget>

namespace velmo {

MenuScreen::MenuScreen(Kind kind, QWidget *page, QObject *parent) : QObject(parent), m_kind(kind)
{
    const bool main = kind == MainMenu;
    m_topBar = new TEZTexturePanel(page);
    m_topBar->setObjectName(main ? QStringLiteral("EZTexturePanel10")
                                 : QStringLiteral("EZTexturePanel19"));
    m_topBar->setGeometry(0, 0, 640, 66);

    m_layers = new TBMW7erSuperPanel(page);
    m_layers->setObjectName(main ? QStringLiteral("BMW7erSuperPanel1")
                                 : QStringLiteral("BMW7erSuperPanel2"));
    m_layers->move(0, 69);

    m_list = new TBMW7erListbox_nofile(page);
    m_list->setObjectName(main ? QStringLiteral("StartMenueBox") : QStringLiteral("MediaMenueBox"));
    m_list->setGeometry(160, 69, 480, 450);
    m_list->setFontSize(28);
    m_list->setWholeItemsOnly(true);
    m_list->setTextoffset(100);
    m_list->setBoxoffset(100);

    if (main)
        m_wheel = new TMinMaxImage(page);
    else
        m_wheel = new TMinMaxUltraImage(page);
    m_wheel->setObjectName(main ? QStringLiteral("MinMaxImage1")
                                : QStringLiteral("MinMaxUltraImage1"));
    m_wheel->setGeometry(159, 198, 78, 159);
    m_wheel->setScaler(main ? 0.972 : 0.975);
    m_wheel->raise();
}

void MenuScreen::applySkin(const SkinImages &skin, const QString &skinFolder,
                           const QString &programFolder)
{
    // The panel's own shape always comes from the program's skin; the
    // loader has already reported a missing layer file.
    m_layers->InitLayers(programFolder);
    m_topBar->setTexture(skin.get(m_topBar->objectName()), false);

    const QString panel = m_layers->objectName();
    m_layers->setZeroLayer(skin.get(panel + QStringLiteral("/0")));
    for (int i = 1; i <= TBMW7erSuperPanel::kItemLayerCount; ++i)
        m_layers->setItemLayer(i, skin.get(panel + QStringLiteral("/%1").arg(i)));
    m_layers->setLayerCount(TBMW7erSuperPanel::kItemLayerCount);
    m_layers->fader()->setUpdateInterval(12);
    m_layers->NextLayer();

    std::array<QImage, 7> pictures;
    for (int i = 0; i < 7; ++i)
        pictures[size_t(i)] = skin.get(m_wheel->objectName() + QStringLiteral("/%1").arg(i));
    m_wheel->setPictures(pictures);

    m_list->setSkinDir(skinFolder);
    m_list->setSkinPath(skinFolder);
    m_list->LoadSkin();
}

void MenuScreen::setItems(const QStringList &items)
{
    m_list->clear();
    m_list->addItems(items);
}

int MenuScreen::selection() const
{
    return m_list->itemIndex();
}

void MenuScreen::ensureSelection()
{
    if (m_list->itemIndex() < 0 && m_list->count() > 0)
        m_list->setItemIndex(0);
}

int MenuScreen::count() const
{
    return m_list->count();
}

bool MenuScreen::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_list->count())
        return false;
    m_list->setItemIndex(index);
    return true;
}

QString MenuScreen::itemText(int index) const
{
    return m_list->itemText(index);
}

void MenuScreen::setWheelImageIndex(int index)
{
    m_wheel->setImageIndex(index);
}

void MenuScreen::nextLayer()
{
    m_layers->NextLayer();
}

void MenuScreen::previousLayer()
{
    m_layers->PreviousLayer();
}

} // namespace velmo
