/*
 * Decides at start-up whether the graphics context is good enough to run, and plays the numbered
 * intro movies. Detection asks the installed probe, or the real OpenGL check when none is set, and
 * packs major and minor into one integer that can be compared with a minimum. The public version
 * query and the start-up check share that one detection, so they report the same number. The movie
 * half walks an ini list and hands each file found on disk to the player, where a failure message
 * becomes a message box.
 */
#include "StartupChecks.h"

#include <cstdio>
#include <string>

#include "Dir.h"
#include "IniFile.h"
#include "Shell.h"
#include "Text.h"
#include "movie/Movie.h"
#include "raster/GlCheck.h"
#include "window/Window.h"

namespace {

constexpr int kIniExtraBytes = 61440;
// Nine characters and the closing zero.
constexpr int kVersionTextSize = 10;

GraphicsProbe g_Probe = nullptr;

// version as above; detail: the renderer, or why there is no context.
int32_t detectGraphicsVersion(uint32_t* version, char* text, int textSize, std::string* detail) {
  raster::GlContextReport report;
  std::string error;
  if (g_Probe)
    g_Probe(&report, &error);
  else
    raster::glCheckCoreContext(&report, &error);
  // A context below 3.3 still has a version to report; the check refuses it.
  if (report.major <= 0 || !report.coreProfile) {
    // On failure only detail is written, with the reason. Version and text stay as the caller left
    // them.
    if (detail) *detail = error;
    return kHostFail;
  }
  // 3.3 packs to 0x00030300, exactly the accepted minimum; 3.2 gives 0x00030200 and is refused.
  uint32_t v = packDirectXVersion(report.major, report.minor, 0);
  if (version) *version = v;
  if (text) formatDirectXVersion(v, text, textSize);
  if (detail) *detail = report.renderer;
  return kHostOk;
}

}  // namespace

uint32_t packDirectXVersion(int major, int minor, char letter) {
  uint32_t index = letter >= 'a' && letter <= 'z' ? uint32_t(letter - 'a' + 1) : 0;
  // The masks keep an oversized minor out of the major half. 9, 0 and 'c' give 0x00090000 | 0 | 3
  // = 0x00090003.
  return (uint32_t(major) & 0xffff) << 16 | (uint32_t(minor) & 0xff) << 8 | index;
}

char* formatDirectXVersion(uint32_t version, char* text, int size) {
  if (!text || size <= 0) return text;
  int major = int(version >> 16 & 0xffff);
  int minor = int(version >> 8 & 0xff);
  uint32_t index = version & 0xff;
  char buffer[kVersionTextSize + 16];
  if (index >= 1 && index <= 26)
    snprintf(buffer, sizeof buffer, "%d.%d%c", major, minor, char('a' + index - 1));
  else
    snprintf(buffer, sizeof buffer, "%d.%d", major, minor);
  // The buffer is larger than the result, so the longest text is written whole and then cut here:
  // 65535.255z becomes 65535.255.
  buffer[kVersionTextSize - 1] = 0;
  strCopy(text, buffer, size);
  return text;
}

void hostSetGraphicsProbe(GraphicsProbe probe) { g_Probe = probe; }

int32_t getDirectXVersion(uint32_t* version, char* text, int textSize) {
  return detectGraphicsVersion(version, text, textSize, nullptr);
}

int hostCheckDirectX() {
  uint32_t version = 0;
  char text[kVersionTextSize] = {};
  std::string detail;
  // Stays 0 when detection fails, so no context and a too old one both end at the same message
  // box.
  int accepted = 0;
  if (detectGraphicsVersion(&version, text, sizeof text, &detail) == kHostOk) {
    shellPrintf("OpenGL Version 0x%08lx, %s detected (%s)...", static_cast<unsigned long>(version), text,
                detail.c_str());
    accepted = hostVersionAccepted(version, kMinimumOpenGlVersion);
  } else {
    shellPrintf("unable to detect version of OpenGL installed (%s)...", detail.c_str());
  }
  if (!accepted)
    win::winMessageBox(nullptr, "Error!", "You must have DirectX 9.0 or higher to run this application.",
                       win::WIN_MB_ERROR);
  return accepted;
}

SDL_Window* hostMovieWindow() {
  auto* main = static_cast<win::Window*>(g_Shell.window);
  return main && win::winIsFullScreen(main) ? win::winGetSdlWindow(main) : nullptr;
}

int playIntroMovies(const char* listPath, SDL_Window* window) {
  if (strIsEmpty(listPath)) return 0;
  IniFileClass list(listPath, 0, 0, kIniExtraBytes);
  int count = list.CountSections("Movie%03d");
  int played = 0;
  for (int i = 1; i <= count; ++i) {
    // Exactly enough for "Movie", the ten digits of the largest int and the closing zero.
    char section[16];
    snprintf(section, sizeof section, "Movie%03d", i);
    char name[KESH_MAX_PATH];
    list.GetString(section, "Name", "", name, sizeof name);
    // A section without a name or without its file is not counted in the answer.
    if (strIsEmpty(name) || !fileExists(name, 1)) continue;
    // The result is not looked at: a skipped or failed movie still counts as started, and the list
    // goes on.
    playMovie(name, window);
    ++played;
  }
  return played;
}

int32_t playMovie(const char* file, SDL_Window* window) {
  movie::MovieReport report;
  // The box depends on the report's message, not on the result code, which is passed on unchanged.
  int32_t result = movie::moviePlay(file, window, &report);
  if (!report.message.empty())
    win::winMessageBox(nullptr, "MoviePlayer Error", report.message.c_str(), win::WIN_MB_ERROR);
  return result;
}
