#pragma once

#include "controls/audipanel2.h"
#include "core/colourrule.h"
#include "core/simplescreen.h"
#include "media/filemanops.h"

#include <QLineEdit>

#include <functional>

class QLabel;

namespace velmo {

class HapticsControl;

// The keyboard of the file manager as the colour scheme sees it: its accent
// is the keys' colour.
class AudiKeyboard : public TAudiPanel2, public ColorRoleTarget
{
    Q_OBJECT
public:
    using TAudiPanel2::TAudiPanel2;
    QList<ColorRole> colorRoles() const override { return {ColorRole::Accent}; }
    void setRoleColor(ColorRole, const QColor &color) override { setAudiColor(color); }
};

// The edited path: the controller's keys and the remapped desk keys are
// commands on this screen, never text; other printable keys type.
class PathEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    static bool isCommandKey(int qtKey);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Page 11: the path of the browser's selected entry (Edit10), the same path
// to edit (Edit11), the on-screen keyboard worked by the controller and the
// tools of its last row, acting inside the music folder.
class FileManScreen : public SimpleScreen
{
    Q_OBJECT
public:
    explicit FileManScreen(HapticsControl &haptics, QObject *parent = nullptr);

    // --- what the rest of the program lends ---
    std::function<QString()> musicRoot;    // Edit3
    std::function<QString()> playingTitle; // empty when nothing plays
    // Q: the browser again (SetScreen(1), its action menu hidden); `changed`
    // says a tool changed the disk since the screen was opened.
    std::function<void(bool changed)> back;

    // "Manage": the screen opened on the selected entry.
    void open(const QString &path);
    // The browser's folder changed: both fields follow.
    void showPath(const QString &path);

    void FileManEnter();
    void Panel89Click();
    bool keyboardMode() const { return m_keyboardMode; }
    // C: the current key's caption typed into Edit11, or its tool run.
    void TypeOnScreenKey(const QString &text);
    void leave();
    // A cursor move or a typed key: Del asks again.
    void disarm() { m_deleteArmed.clear(); }

    QLabel *Label5 = nullptr;
    QLabel *filemanresult = nullptr;
    QLineEdit *Edit10 = nullptr;
    PathEdit *Edit11 = nullptr;
    QLabel *Panel100 = nullptr;
    QLabel *Panel103 = nullptr;
    QLabel *Panel105 = nullptr;
    QLabel *Panel106 = nullptr;
    QLabel *Panel109 = nullptr;
    AudiKeyboard *AudiPanel21 = nullptr;

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runTool(FileTool tool);

    HapticsControl &m_haptics;
    bool m_keyboardMode = false;
    bool m_changed = false;
    QString m_deleteArmed; // the original a first Del asked about
};

} // namespace velmo
