// What the Opsdesk test modes register under MSN. A real mode registers MSNInterface; the
// mission manager never calls through MSN, so the tests only need to tell the modes apart.
#pragma once

class TestModeInterface {
 public:
  virtual const char* GetModeName() = 0;
  // The mission-control folder MMG gave the mode in its InitDLL, as msnInit reads it.
  virtual const char* GetMissionControlDirectory() = 0;

 protected:
  ~TestModeInterface() = default;
};
