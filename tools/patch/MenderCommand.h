// Mender2's command line: its start as the settings file chooses, and the
// three actions with the fields of [Mender] as options.
#pragma once

namespace mender {

// The whole program after the core services are up; the exit status (0 or 1).
int menderRun(int argc, const char* const* argv);
// True when the arguments ask only for the help text.
bool menderWantsHelp(int argc, const char* const* argv);
void menderPrintHelp();

}  // namespace mender
