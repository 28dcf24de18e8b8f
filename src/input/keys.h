#pragma once

#include "core/keycodes.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QKeyEvent;

namespace velmo {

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
