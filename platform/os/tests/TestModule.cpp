// Loaded by the module tests: one exported entry, nothing else.
extern "C" __attribute__((visibility("default"))) int OsTestModuleAnswer() { return 4242; }
