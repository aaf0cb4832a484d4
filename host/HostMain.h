// WinMain's work: core services, the start-up check, the window, the run, and
// the shut-down in exact reverse.
#pragma once

struct CoreServices;

// 0 after a normal run or --help, 1 when start-up failed (the message says why).
int hostMain(int argc, const char* const* argv);

// Test hook: called once the core services are registered, before anything
// else uses them (a test swaps in recording services here).
extern void (*g_hostCoreReadyHook)(CoreServices& core);
