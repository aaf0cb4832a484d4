#include "ScreenShot.h"

#include "Dir.h"
#include "FlightFormat.h"
#include "FlightSession.h"
#include "Shell.h"
#include "Path.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/msg.h"
#include "interfaces/snd.h"

ScreenShotClass::ScreenShotClass() = default;

void ScreenShotClass::SetDirectory(const char* directory) {
  strCopy(m_Directory, strIsEmpty(directory) ? ".\\" : directory, sizeof m_Directory);
}

void ScreenShotClass::SetFileNamePattern(const char* pattern) { strCopy(m_Pattern, pattern, sizeof m_Pattern); }

void ScreenShotClass::LoadSound(const char* file) {
  if (!strIsEmpty(file)) g_Flight.snd->sndLoadSound(&m_Sound, file, 0);
}

int ScreenShotClass::Take() {
  int result = 0;
  dirPush();
  dirChange(m_Directory);
  if (m_Sound >= 0) g_Flight.snd->sndPlaySound(nullptr, m_Sound, 0);
  if (!fltIsNumberPattern(m_Pattern, FORMAT_INTEGER)) {
    // A pattern without exactly one number would overwrite or misformat every time.
    if (m_Count < m_Maximum) shellPrintf("...Aerocore: screenshot file name pattern \"%s\" is unusable!", m_Pattern);
  } else {
    while (m_Count < m_Maximum) {
      char name[KESH_MAX_PATH];
      fltFormatInt(name, sizeof name, m_Pattern, ++m_Count);
      if (!fileExists(name, 0)) {
        result = g_Flight.gfx->gfxTakeScreenShot(name);
        if (!result) Discard(name);
        break;
      }
    }
  }
  dirPop();
  return result;
}

void ScreenShotClass::Discard(const char* name) {
  // The name was free before the write, so what is on disk under it now is the cut picture.
  if (fileExists(name, 1)) fileDelete(name);
  // Where it was to go: the folder the directory change reached (the current one when the
  // screenshot folder is missing).
  char folder[KESH_MAX_PATH], path[KESH_MAX_PATH];
  if (!dirGetCurrent(folder, sizeof folder)) folder[0] = '\0';
  pathCombine(folder, name, path, sizeof path);
  shellPrintf("...Aerocore: screenshot %s could not be written completely; it was removed.", path);
  g_Flight.msg->msgAddMessage("Screenshot %s could not be written.", path);
}
