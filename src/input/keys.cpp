/*
 * Translates between Qt key events and the shell's virtual key codes in both directions, and names
 * the codes used in trace texts. virtualKeyFromQt maps letters, digits and function keys by range
 * and everything else through kNamedKeys. qtKeyFromVirtualKey and textForVirtualKey reverse that
 * mapping, so remappedKeyEvent can build the press a focused control receives after the dispatcher
 * has changed a key. The two wheel-meaning functions read the key a released wheel carries.
 */
#include "input/keys.h"

#include <QKeyEvent>

namespace velmo {

namespace {

struct KeyPair
{
    int qtKey;
    quint16 code;
};

// Named keys; letters, digits and function keys follow from their ranges.
// Where two Qt keys share a code, the first one is what a control receives.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, vk::Ctrl},
    {Qt::Key_Alt, vk::Alt},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, vk::Esc},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Super_L, vk::LeftWindows},
    {Qt::Key_Super_R, vk::RightWindows},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
};

// X keysyms of the right-hand Meta and Super keys.
constexpr quint32 kKeysymMetaR = 0xffe8;
constexpr quint32 kKeysymSuperR = 0xffec;

} // namespace

QString keyName(quint16 code)
{
    // Only these ten codes have names; any other code, letters included, gives an empty text.
    switch (code) {
    case vk::F8:
        return QStringLiteral("IDrive_rotate_right");
    case vk::F9:
        return QStringLiteral("IDrive_rotate_left");
    case vk::C:
        return QStringLiteral("IDrive_Short_click");
    case vk::Q:
        return QStringLiteral("IDrive_Long_click");
    case vk::Home:
        return QStringLiteral("Keyboard_POS");
    case vk::Pause:
        return QStringLiteral("Keyboard_pause");
    case vk::Esc:
        return QStringLiteral("Keyboard_esc");
    case vk::F2:
        return QStringLiteral("KeyBoard_F2");
    case vk::F6:
        return QStringLiteral("KeyBoard_F6");
    case vk::F12:
        return QStringLiteral("KeyBoard_F12");
    default:
        return {};
    }
}

quint16 virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey)
{
    // Qt::Key_A is 0x41 as well, so letters keep their value: Key_Q gives 0x51. The ranges are
    // tested before kNamedKeys, and a key found in neither gives 0.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return quint16(0x41 + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // Keypad digits have codes of their own (VK_NUMPAD0 ...).
        const int base = modifiers.testFlag(Qt::KeypadModifier) ? 0x60 : 0x30;
        // Key_5 gives 0x35, or 0x65 when the keypad modifier is set.
        return quint16(base + (qtKey - Qt::Key_0));
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(vk::F1 + (qtKey - Qt::Key_F1));
    if (qtKey == Qt::Key_Meta) {
        // Some keyboard maps call the Windows keys Meta; the keysym still
        // tells right from left, and left is the usual one.
        if (nativeVirtualKey == kKeysymMetaR || nativeVirtualKey == kKeysymSuperR)
            return vk::RightWindows;
        // Any other native code, 0 included, is taken as the left key.
        return vk::LeftWindows;
    }
    for (const KeyPair &pair : kNamedKeys) {
        if (pair.qtKey == qtKey)
            return pair.code;
    }
    return 0;
}

quint16 virtualKeyFromEvent(const QKeyEvent &event)
{
    return virtualKeyFromQt(event.key(), event.modifiers(), event.nativeVirtualKey());
}

int qtKeyFromVirtualKey(quint16 code)
{
    // Both digit ranges map back to Key_0..Key_9, so the keypad is lost on the way back. A code
    // shared by two Qt keys returns the first table entry: 0x09 gives Key_Tab.
    if (code >= 0x41 && code <= 0x5A)
        return Qt::Key_A + (code - 0x41);
    if (code >= 0x30 && code <= 0x39)
        return Qt::Key_0 + (code - 0x30);
    if (code >= 0x60 && code <= 0x69)
        return Qt::Key_0 + (code - 0x60);
    // vk::F1 + 23 is the twenty-fourth function key, matching the range virtualKeyFromQt accepts.
    if (code >= vk::F1 && code <= vk::F1 + 23)
        return Qt::Key_F1 + (code - vk::F1);
    for (const KeyPair &pair : kNamedKeys) {
        if (pair.code == code)
            return pair.qtKey;
    }
    return Qt::Key_unknown;
}

QString textForVirtualKey(quint16 code)
{
    // A letter's code is its upper-case character, so 0x51 gives "Q". Only letters, both digit
    // ranges, Space and Return carry text; every other key gets none.
    if ((code >= 0x41 && code <= 0x5A) || (code >= 0x30 && code <= 0x39))
        return QString(QChar(code));
    if (code >= 0x60 && code <= 0x69)
        return QString(QChar('0' + (code - 0x60)));
    if (code == vk::Space)
        return QStringLiteral(" ");
    if (code == vk::Return)
        return QStringLiteral("\r");
    return {};
}

std::unique_ptr<QKeyEvent> remappedKeyEvent(const QKeyEvent &original, quint16 code)
{
    // The new event keeps the original's type, auto-repeat flag and count, but replaces the key
    // and text and drops every modifier.
    return std::make_unique<QKeyEvent>(original.type(), qtKeyFromVirtualKey(code), Qt::NoModifier,
                                       textForVirtualKey(code), original.isAutoRepeat(),
                                       original.count());
}

WheelMeaning screenWheelMeaning(quint16 key)
{
    // C, Q and Home map to Select, Back and Up; any other key is None.
    switch (key) {
    case vk::C:
        return WheelMeaning::Select;
    case vk::Q:
        return WheelMeaning::Back;
    case vk::Home:
        return WheelMeaning::Up;
    default:
        return WheelMeaning::None;
    }
}

WheelMeaning mainMenuWheelMeaning(quint16 key)
{
    // Unlike screenWheelMeaning, this reads the menukey codes and has no Up.
    switch (key) {
    case menukey::Select:
        return WheelMeaning::Select;
    case menukey::Back:
        return WheelMeaning::Back;
    default:
        return WheelMeaning::None;
    }
}

} // namespace velmo
