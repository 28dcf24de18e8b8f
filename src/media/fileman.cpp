/*
 * The file-manager screen shows an entry's path twice: read-only in Edit10 and editable in Edit11.
 * An on-screen keyboard, stepped by the controller's keys, either types into Edit11 or runs the
 * file tool named by its key. FileManKeys turns controller keys into screen actions, PathEdit
 * keeps those same keys from typing, and runTool builds a FileToolRequest from both fields and the
 * lent callbacks. Del needs two presses on the same original: m_deleteArmed holds the first, and
 * any caret move, typing or path change clears it.
 */
#include "media/fileman.h"

#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace velmo {

namespace {

QLabel *caption(const char *name, const QString &text, QWidget *parent, const QRect &at)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps a path or message that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(at);
    return label;
}

class FileManKeys : public KeyTable
{
public:
    explicit FileManKeys(FileManScreen &s) : m_s(s) {}
    KeyFlow handleKey(quint16 key) override
    {
        FileManScreen &s = m_s;
        Core *core = s.shell() ? &s.shell()->core : nullptr;
        // Runs a cursor step through Core::guarded under its code when the screen has a shell, and
        // directly otherwise.
        const auto step = [&](const char *code, auto &&block) {
            if (core)
                core->guarded(code, block);
            else
                block();
        };
        switch (key) {
        // F8 and F9 step the keyboard's current key in keyboard mode; otherwise they move Edit11's
        // caret one character without selecting. Either way Del is disarmed.
        case vk::F8:
            s.disarm();
            if (s.keyboardMode())
                s.AudiPanel21->NextKey();
            else
                step("0063", [&] { s.Edit11->cursorForward(false); });
            break;
        case vk::F9:
            s.disarm();
            if (s.keyboardMode())
                s.AudiPanel21->PreviousKey();
            else
                step("0064", [&] { s.Edit11->cursorBackward(false); });
            break;
        case vk::C:
            s.TypeOnScreenKey(s.AudiPanel21->CurrentKeyText());
            break;
        case vk::Q:
            s.leave();
            break;
        case vk::Home:
            s.Panel89Click();
            break;
        // Unlisted keys go on to other handlers; the handled ones stop here.
        default:
            return KeyFlow::Continue;
        }
        return KeyFlow::Stop;
    }

private:
    FileManScreen &m_s;
};

} // namespace

bool PathEdit::isCommandKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_C:
    case Qt::Key_Q:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F11:
    case Qt::Key_Space:
    case Qt::Key_Alt:
    case Qt::Key_Control:
    case Qt::Key_Home:
        return true;
    default:
        return false;
    }
}

void PathEdit::keyPressEvent(QKeyEvent *event)
{
    // These keys are accepted without reaching QLineEdit, so C, Q or Space never insert text and
    // Return never emits returnPressed.
    if (isCommandKey(event->key())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

FileManScreen::FileManScreen(HapticsControl &haptics, QObject *parent)
    : SimpleScreen(
          ScreenId::FileMan, {}, {}, {},
          [](SimpleScreen &, Navigation &nav) { nav.showPage(ScreenId::FileMan); }, parent),
      m_haptics(haptics)
{
    setKeys(std::make_unique<FileManKeys>(*this));
}

void FileManScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    QWidget *p = page();
    Label5 = caption("Label5", QStringLiteral("NAME = Toggle keyboard / Edit field CAR = SHIFT"), p,
                     QRect(20, 40, 600, 24));
    Panel100 = caption("Panel100", QStringLiteral("Original"), p, QRect(20, 66, 200, 24));
    Edit10 = new QLineEdit(p);
    Edit10->setObjectName(QStringLiteral("Edit10"));
    Edit10->setReadOnly(true);
    Edit10->setFocusPolicy(Qt::NoFocus);
    Edit10->setGeometry(20, 90, 600, 30);
    Panel103 = caption("Panel103", QStringLiteral("New name"), p, QRect(20, 124, 200, 24));
    Edit11 = new PathEdit(p);
    Edit11->setObjectName(QStringLiteral("Edit11"));
    Edit11->setGeometry(20, 148, 600, 30);
    filemanresult = caption("filemanresult", {}, p, QRect(20, 182, 600, 26));
    AudiPanel21 = new AudiKeyboard(p);
    AudiPanel21->setObjectName(QStringLiteral("AudiPanel21"));
    AudiPanel21->move(80, 214);
    Panel105 = caption("Panel105", QStringLiteral("Copy To"), p, QRect(20, 436, 190, 32));
    Panel106 = caption("Panel106", QStringLiteral("New name"), p, QRect(220, 436, 200, 32));
    Panel109 = caption("Panel109", {}, p, QRect(430, 436, 190, 32));
    // A mouse press on any of these captions toggles keyboard mode; see eventFilter.
    for (QLabel *panel : {Panel103, Panel105, Panel106, Panel109})
        panel->installEventFilter(this);
    // Anything typed between Del's two presses asks anew.
    connect(Edit11, &QLineEdit::textEdited, this, [this] { disarm(); });
}

bool FileManScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == Panel103 || watched == Panel105 ||
                                                      watched == Panel106 || watched == Panel109)) {
        Panel89Click();
        // Returning true consumes the press.
        return true;
    }
    return SimpleScreen::eventFilter(watched, event);
}

void FileManScreen::showPath(const QString &path)
{
    // Before build the widgets do not exist.
    if (!Edit10)
        return;
    Edit10->setText(path);
    Edit11->setText(path);
    // A new original ends any armed Del.
    disarm();
}

void FileManScreen::open(const QString &path)
{
    ShellContext *context = shell();
    if (context)
        context->navigation.showTitle(QStringLiteral("File Mngt"));
    // Clears the last result and resets m_changed, so leave reports only tools run during this
    // visit.
    filemanresult->clear();
    Panel106->clear();
    m_changed = false;
    if (context)
        context->navigation.showPage(ScreenId::FileMan);
    m_haptics.SetHaptics(2);
    showPath(path);
    FileManEnter();
}

void FileManScreen::FileManEnter()
{
    Edit11->setFocus();
}

void FileManScreen::Panel89Click()
{
    // Leaving keyboard mode gives the caret back to Edit11.
    m_keyboardMode = !m_keyboardMode;
    disarm();
    if (!m_keyboardMode)
        Edit11->setFocus();
}

void FileManScreen::leave()
{
    disarm();
    // back hears whether the disk changed; m_changed is then reset for the next visit.
    if (back)
        back(m_changed);
    m_changed = false;
}

void FileManScreen::TypeOnScreenKey(const QString &text)
{
    // Tool captions run their tool; any other caption is typed at the caret.
    if (text == QLatin1String("Copy"))
        return runTool(FileTool::Copy);
    if (text == QLatin1String("Mkdir"))
        return runTool(FileTool::Mkdir);
    if (text == QLatin1String("Del"))
        return runTool(FileTool::Del);
    if (text == QLatin1String("Ren"))
        return runTool(FileTool::Ren);
    disarm();
    // Straight into the field: nothing is synthesised, so nothing depends
    // on the keyboard layout or reaches another window.
    const screenkeys::Field typed =
        screenkeys::type({Edit11->text(), Edit11->cursorPosition()}, text);
    Edit11->setText(typed.text);
    Edit11->setCursorPosition(typed.caret);
}

void FileManScreen::runTool(FileTool tool)
{
    FileToolRequest request;
    request.tool = tool;
    request.original = Edit10->text();
    request.target = Edit11->text();
    request.root = musicRoot ? musicRoot() : QString();
    request.playing = playingTitle ? playingTitle() : QString();
    // A first Del, or a Del on an original other than the armed one, checks refusal and, if
    // nothing refuses, arms and asks. Example: Del on /music/a.mp3 shows the question; a second
    // Del with Edit10 unchanged falls through and deletes.
    if (tool == FileTool::Del && m_deleteArmed != request.original) {
        const QString reason = refusal(request);
        if (!reason.isEmpty()) {
            filemanresult->setText(QStringLiteral("Not done - ") + reason);
            return;
        }
        m_deleteArmed = request.original;
        filemanresult->setText(deleteQuestion(request.original));
        return;
    }
    // Disarmed before running, so a further Del asks again. runFileTool repeats the checks, since
    // the disk may have changed after the question.
    disarm();
    const FileToolResult result = runFileTool(request);
    filemanresult->setText(result.message);
    if (!result.done)
        return;
    m_changed = true;
    // After a rename Edit10 follows, so later tools act on the new path.
    if (tool == FileTool::Ren)
        Edit10->setText(Edit11->text());
}

} // namespace velmo
