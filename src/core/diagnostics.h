#pragma once

#include <QString>

#include <type_traits>

namespace velmo {

// The debugger output of debug mode ("/DEBUG"). Every subsystem reports
// through one of these; the shell's Core is the real one.
class Diagnostics
{
public:
    virtual ~Diagnostics() = default;
    virtual bool debugMode() const = 0;
    virtual void debugOutput(const QString &text) = 0;
    // The few lines that go to the debugger output in every mode (the car's
    // menu changes: what a mechanic reading standard error needs most).
    virtual void debuggerOutput(const QString &text) { debugOutput(text); }
};

// "Error " + code on the debugger output, in debug mode only.
void reportError(Diagnostics &diagnostics, const QString &code);
// A text on the debugger output, in debug mode only.
void debugLine(Diagnostics &diagnostics, const QString &text);

// Runs one guarded step. A step that returns false has failed the expected
// way; one that throws has failed the unexpected way (a library's
// exception). Either way the step ends there, what it had already changed
// stays, and a non-empty code goes to the debugger output as "Error code".
// Returns whether the step went through.
template <class Step> bool guarded(Diagnostics &diagnostics, const QString &code, Step &&step)
{
    bool ok = true;
    try {
        if constexpr (std::is_same_v<std::invoke_result_t<Step>, bool>)
            ok = step();
        else
            step();
    } catch (...) {
        ok = false;
    }
    if (!ok && !code.isEmpty())
        reportError(diagnostics, code);
    return ok;
}

} // namespace velmo
