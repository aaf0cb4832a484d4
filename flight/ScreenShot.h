// ScreenShotClass: numbered screenshots of the front buffer into the screenshot directory.
#pragma once
#include "interfaces/types.h"

class ScreenShotClass {
 public:
  ScreenShotClass();
  // Empty or null gives ".\".
  void SetDirectory(const char* directory);
  void SetFileNamePattern(const char* pattern);
  void SetMaximum(int maximum) { m_Maximum = maximum; }
  void LoadSound(const char* file);
  // Writes the next free number; 0 when the maximum is reached, the pattern is unusable or
  // the picture could not be written (then nothing is left under its name and the player is told).
  int Take();

 private:
  void Discard(const char* name);

  int m_Count = 0;  // never reset while the module is loaded
  int m_Maximum = 999;
  int m_Sound = -1;
  char m_Directory[KESH_MAX_PATH] = ".\\";
  char m_Pattern[KESH_MAX_PATH] = {};
};
