#pragma once

#include "core/keytable.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velmo {

class FolderPickerOverlay;

// Choosing a folder or a file, as the settings pages ask for it. The
// picker shows over the window while the keys keep working, so the answer
// comes later: `chosen` runs once with the path the user chose, and not at
// all when the user cancels (then nothing changes). A new request while one
// is open replaces it.
class FolderPicker
{
public:
    using Chosen = std::function<void(const QString &path)>;
    virtual ~FolderPicker() = default;

    // Opens at `start` (a stored folder or file; one that no longer exists
    // opens at the nearest folder above it).
    virtual void chooseFolder(const QString &start, const QString &title, Chosen chosen) = 0;
    // Files whose names match one of `patterns`, compared without case.
    virtual void chooseFile(const QString &start, const QString &title, const QStringList &patterns,
                            Chosen chosen) = 0;
    virtual bool isOpen() const = 0;
};

// Where the picker's keys are asked: before every screen's table, since it
// lies over every screen.
inline constexpr int kFolderPickerKeyRank = 0;

// The shell's picker: the overlay list over the window, driven by the key
// dispatcher through this table on every page. While it is open it takes
// every key that reaches the screens: F8 and F9 move, C enters or chooses,
// Q cancels; the screen underneath gets none.
class OverlayFolderPicker final : public FolderPicker, public KeyTable
{
public:
    explicit OverlayFolderPicker(QWidget *window);
    ~OverlayFolderPicker() override;

    void chooseFolder(const QString &start, const QString &title, Chosen chosen) override;
    void chooseFile(const QString &start, const QString &title, const QStringList &patterns,
                    Chosen chosen) override;
    bool isOpen() const override;

    KeyFlow handleKey(quint16 key) override;

    FolderPickerOverlay *overlay() const;

private:
    QPointer<FolderPickerOverlay> m_overlay;
    Chosen m_chosen;
};

} // namespace velmo
