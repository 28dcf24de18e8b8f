#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QKeyEvent;

namespace velmo {

// The key codes every input is turned into: Windows virtual-key numbers, so
// the car's key assignments and LastKey keep the values they always had.
namespace vk {
constexpr quint16 Return = 0x0D;
constexpr quint16 Ctrl = 0x11;
constexpr quint16 Alt = 0x12;
constexpr quint16 Pause = 0x13;
constexpr quint16 Esc = 0x1B;
constexpr quint16 Space = 0x20;
constexpr quint16 Home = 0x24;
constexpr quint16 C = 0x43;
constexpr quint16 Q = 0x51;
constexpr quint16 T = 0x54;
constexpr quint16 Z = 0x5A;
constexpr quint16 LeftWindows = 0x5B;
constexpr quint16 RightWindows = 0x5C;
constexpr quint16 F1 = 0x70;
constexpr quint16 F2 = 0x71;
constexpr quint16 F3 = 0x72;
constexpr quint16 F6 = 0x75;
constexpr quint16 F8 = 0x77;
constexpr quint16 F9 = 0x78;
constexpr quint16 F11 = 0x7A;
constexpr quint16 F12 = 0x7B;
} // namespace vk

// What a release of the main menu's wheel means: it alone uses 1 and 2.
namespace menukey {
constexpr quint16 Back = 1;
constexpr quint16 Select = 2;
} // namespace menukey

// The name a key goes by in trace and debug texts ("IDrive_rotate_right"),
// or an empty text for keys without one.
QString keyName(quint16 code);

// The virtual key of a Qt key event's key, or 0 for keys the shell has no
// code for. nativeVirtualKey (the X keysym) tells the left Super/Meta key
// from the right one when Qt reports both as Key_Meta.
quint16 virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = {},
                         quint32 nativeVirtualKey = 0);
quint16 virtualKeyFromEvent(const QKeyEvent &event);

// The Qt key and the text a control is to receive for a virtual key:
// letters arrive as their upper-case letter, as the car's codes are letters.
int qtKeyFromVirtualKey(quint16 code);
QString textForVirtualKey(quint16 code);

// The key press the focused control receives after the dispatcher has
// remapped a key (Space arrives as "Q"). No modifiers: the Alt that became T
// must not turn the T into a shortcut.
std::unique_ptr<QKeyEvent> remappedKeyEvent(const QKeyEvent &original, quint16 code);

// What a released single wheel means, from the key its back event carries.
enum class WheelMeaning { None, Select, Back, Up };
WheelMeaning screenWheelMeaning(quint16 key);
WheelMeaning mainMenuWheelMeaning(quint16 key);

} // namespace velmo
