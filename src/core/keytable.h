#pragma once

#include <QtGlobal>

namespace velmo {

// Whether the dispatch of a key goes on to the next table or ends here.
enum class KeyFlow { Continue, Stop };

// One screen's keys. The dispatcher asks it only while its page is shown;
// it decides its panels' states itself.
class KeyTable
{
public:
    virtual ~KeyTable() = default;
    virtual KeyFlow handleKey(quint16 key) = 0;
};

} // namespace velmo

namespace velmo {

// The one road every key takes into the shell: keyboard, mouse wheel, the
// car and the on-screen controller all end here.
class KeyInput
{
public:
    virtual ~KeyInput() = default;
    // Dispatched as if pressed without modifiers; no failure gets out.
    virtual void PressKey(quint16 key) noexcept = 0;
};

} // namespace velmo
