/*
 * Both helpers write to the diagnostics output only while its debug mode is on; otherwise they do
 * nothing.
 */
#include "core/diagnostics.h"

namespace velmo {

void reportError(Diagnostics &diagnostics, const QString &code)
{
    if (diagnostics.debugMode())
        diagnostics.debugOutput(QStringLiteral("Error ") + code);
}

void debugLine(Diagnostics &diagnostics, const QString &text)
{
    if (diagnostics.debugMode())
        diagnostics.debugOutput(text);
}

} // namespace velmo
