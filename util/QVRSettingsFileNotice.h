#pragma once

#include <string>

/** What the Standalone application's check of its own settings file did at this start, one line
    for the diagnostics report (a damaged file moved aside, or one that could not be moved).

    The application writes it once, before its window opens; the editor's report reads it. It
    lives here, below both, so that neither the editor reaches into the plug-in target nor the
    application into the editor. A plug-in inside a host never writes it, so it stays empty
    there.

    Thread: any.
*/
namespace QVRSettingsFileNotice
{
/** Records the line for this process's start (empty for nothing to tell), replacing any
    earlier one. */
void noteThisStart (std::string notice);

/** The line recorded for this process's start; empty when there is none. */
std::string ofThisStart();
} // namespace QVRSettingsFileNotice
