#pragma once

#include <QtGlobal>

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

} // namespace velmo
