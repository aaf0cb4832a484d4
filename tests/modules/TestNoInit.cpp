// A module that exports no entry at all: it is still loaded and counted.
namespace {
int g_Loaded = 0;
struct Probe {
  Probe() { g_Loaded = 1; }
} g_Probe;
}  // namespace
