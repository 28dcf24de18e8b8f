/*
 * Bridges the overlay widget to the picker interface. Each request stores one callback and opens
 * the overlay; the overlay's chosen signal hands the path to that callback once, and a cancel
 * drops it. handleKey routes navigation keys to the open overlay and swallows every key while it
 * is open. The overlay is held through a QPointer, so each call first checks that it still exists.
 */
#include "core/folderpicker.h"

#include "controls/folderpickeroverlay.h"
#include "core/keycodes.h"

namespace velmo {

OverlayFolderPicker::OverlayFolderPicker(QWidget *window)
    : m_overlay(new FolderPickerOverlay(window))
{
    // Using the overlay as the context object drops these connections when the overlay is
    // destroyed.
    QObject::connect(m_overlay, &FolderPickerOverlay::chosen, m_overlay,
                     [this](const QString &path) {
                         // Taken first: the answer may open the picker again.
                         Chosen chosen = std::move(m_chosen);
                         m_chosen = nullptr;
                         if (chosen)
                             chosen(path);
                     });
    QObject::connect(m_overlay, &FolderPickerOverlay::cancelled, m_overlay,
                     [this] { m_chosen = nullptr; });
}

OverlayFolderPicker::~OverlayFolderPicker()
{
    // The overlay belongs to the window, which may outlive this table.
    if (m_overlay)
        QObject::disconnect(m_overlay, nullptr, m_overlay, nullptr);
}

void OverlayFolderPicker::chooseFolder(const QString &start, const QString &title, Chosen chosen)
{
    if (!m_overlay)
        return;
    // Replacing the callback drops any earlier request's callback, so only the latest request is
    // answered.
    m_chosen = std::move(chosen);
    m_overlay->openFolders(start, title);
}

void OverlayFolderPicker::chooseFile(const QString &start, const QString &title,
                                     const QStringList &patterns, Chosen chosen)
{
    if (!m_overlay)
        return;
    m_chosen = std::move(chosen);
    m_overlay->openFiles(start, title, patterns);
}

FolderPickerOverlay *OverlayFolderPicker::overlay() const
{
    return m_overlay;
}

bool OverlayFolderPicker::isOpen() const
{
    return m_overlay && m_overlay->isOpen();
}

KeyFlow OverlayFolderPicker::handleKey(quint16 key)
{
    // While the picker is closed, keys pass on to the screens' tables.
    if (!isOpen())
        return KeyFlow::Continue;
    switch (key) {
    case vk::F8:
        m_overlay->step(+1);
        break;
    case vk::F9:
        m_overlay->step(-1);
        break;
    case vk::C:
        m_overlay->activate();
        break;
    case vk::Q:
        m_overlay->cancel();
        break;
    default:
        break;
    }
    // Stop is returned even for keys not handled above, so the screen underneath sees none of
    // them.
    return KeyFlow::Stop;
}

} // namespace velmo
