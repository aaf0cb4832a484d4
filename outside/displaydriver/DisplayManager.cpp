/*
 * Keeps the display objects of the menu phase and draws them into one frame in memory. The objects
 * live in two lists that own them: m_Images at the bottom and m_Stack above, each drawn from front
 * to back of the list. dspUpdate advances the animations and calls dspFlip, which composes the
 * frame, presents it and dumps it if dumps are on. dspInitialize has to set the frame size before
 * a flip draws anything; dspShutdown stops drawing but keeps the objects, which ReleaseAll
 * deletes.
 */
#include "DisplayManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniFile.h"
#include "Os.h"
#include "Shell.h"
#include "Window.h"
#include "shell/Switches.h"

namespace {

constexpr int kMaxSide = 8192;

// A missing key, or text without three numbers, gives the fallback whole. Numbers out of range are
// clamped: "300, -5, 20" becomes 255, 0, 20.
DspColour readColour(IniFileClass* ini, const char* section, const char* key, DspColour fallback) {
  char text[64];
  if (!ini->KeyExists(section, key)) return fallback;
  ini->GetString(section, key, "", text, sizeof text);
  int r, g, b;
  if (sscanf(text, "%d , %d , %d", &r, &g, &b) != 3) return fallback;
  auto part = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {part(r), part(g), part(b), 0};
}

// Words joined by '|', '+', ',' or spaces, or a number.
int parseAlignment(const char* text, int fallback) {
  if (!text || !*text) return fallback;
  char* end = nullptr;
  long number = strtol(text, &end, 0);
  // Taken as a number when nothing follows it. Base 0 also admits hexadecimal, so "0x10" gives 16.
  if (end != text && *end == 0) return int(number);
  struct Word {
    const char* name;
    int flag;
  } words[] = {{"LEFT", DSP_ALIGN_LEFT},       {"RIGHT", DSP_ALIGN_RIGHT},   {"CENTER", DSP_ALIGN_CENTRE},
               {"CENTRE", DSP_ALIGN_CENTRE},   {"TOP", DSP_ALIGN_TOP},       {"BOTTOM", DSP_ALIGN_BOTTOM},
               {"VCENTER", DSP_ALIGN_VCENTRE}, {"VCENTRE", DSP_ALIGN_VCENTRE}};
  int flags = 0;
  std::string word;
  // The loop has no end test of its own because the terminator must still close the last word. In
  // "RIGHT|TOP" the bar closes RIGHT and the terminator closes TOP, after which the break leaves.
  for (const char* p = text;; ++p) {
    if (*p && (isalnum(static_cast<unsigned char>(*p)))) {
      word += char(toupper(static_cast<unsigned char>(*p)));
      continue;
    }
    if (!word.empty()) {
      bool known = false;
      for (const auto& w : words)
        if (word == w.name) {
          flags |= w.flag;
          known = true;
        }
      if (!known) shellPrintf("Displaydriver: unknown text alignment %s", word.c_str());
      word.clear();
    }
    if (!*p) break;
  }
  // Text with no known word falls back, while a plain "0" has already been returned as 0 above.
  return flags ? flags : fallback;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

int DisplayManagerClass::dspInitialize(const KeshDisplayMode* mode) {
  // Can be called again for another size: the old presenter goes first and the frame is made anew.
  // A refused mode returns before anything is changed.
  if (!mode) return 0;
  if (mode->width <= 0 || mode->height <= 0 || mode->width > kMaxSide || mode->height > kMaxSide) {
    shellPrintf("Displaydriver: cannot start a %d x %d display", mode->width, mode->height);
    return 0;
  }
  m_Presenter.Detach();
  m_Width = mode->width;
  m_Height = mode->height;
  m_Frame.assign(size_t(m_Width) * m_Height, 0xFF000000u);
  // Forgets the last dump, so the first picture after a start is written even if it equals the one
  // before.
  m_LastDumped.clear();
  m_Initialized = true;
  // Without a window the start still succeeds: frames are composed, and dumped if asked, with no
  // presenter attached.
  WindowHandle window = g_Shell.app ? g_Shell.app->appGetWindowHandle() : nullptr;
  if (window) m_Presenter.Attach(win::winGetSdlWindow(static_cast<win::Window*>(window)), m_Width, m_Height);
  StartDumps();
  return 1;
}

// The frame and the object lists stay; with m_Initialized off, dspFlip does no more than pump
// events.
void DisplayManagerClass::dspShutdown() {
  m_Presenter.Detach();
  m_Text.Reset();
  m_Initialized = false;
}

void DisplayManagerClass::dspGetScreenSize(int* width, int* height) {
  if (width) *width = m_Width;
  if (height) *height = m_Height;
}

void DisplayManagerClass::dspSetActive(int flag) { m_Active = flag != 0; }
// The clamp keeps the channel arithmetic in Compose within 0 to 255.
void DisplayManagerClass::dspSetFadeLevel(int percent) { m_FadePercent = std::clamp(percent, 0, 100); }

// ---- objects ------------------------------------------------------------------------------

DisplayObjectClass* DisplayManagerClass::Find(const void* handle) {
  if (!handle) return nullptr;
  for (auto* list : {&m_Images, &m_Stack})
    for (auto* object : *list)
      if (object->GetHandle() == handle) return object;
  return nullptr;
}

// Removes the object from its list and passes ownership to the caller; the release methods delete
// what it returns.
DisplayObjectClass* DisplayManagerClass::Take(const void* handle) {
  if (!handle) return nullptr;
  for (auto* list : {&m_Images, &m_Stack})
    for (auto it = list->begin(); it != list->end(); ++it)
      if ((*it)->GetHandle() == handle) {
        DisplayObjectClass* object = *it;
        list->erase(it);
        return object;
      }
  return nullptr;
}

// The end of a list is drawn last and so lies on top. An image rises above the other images but
// stays below everything in m_Stack.
void DisplayManagerClass::Raise(DisplayObjectClass* object) {
  auto& list = object->GetKind() == DspKind::Image ? m_Images : m_Stack;
  auto it = std::find(list.begin(), list.end(), object);
  if (it == list.end()) return;
  list.erase(it);
  list.push_back(object);
}

// The counterpart of Raise: the front of the list is drawn first. An object of m_Stack still lies
// above the images.
void DisplayManagerClass::Lower(DisplayObjectClass* object) {
  auto& list = object->GetKind() == DspKind::Image ? m_Images : m_Stack;
  auto it = std::find(list.begin(), list.end(), object);
  if (it == list.end()) return;
  list.erase(it);
  list.insert(list.begin(), object);
}

DspSurfaceClass* DisplayManagerClass::AddSurface(DspSurfaceObject* surface) {
  (surface->GetKind() == DspKind::Image ? m_Images : m_Stack).push_back(surface);
  return surface;
}

// The kind decides the list: an image loaded here joins the background list, the same file through
// dspLoadImageSurface joins m_Stack.
DspSurfaceClass* DisplayManagerClass::dspLoadImage(const char* file) {
  DspImage image;
  if (!dspLoadImageFile(file, &image)) return nullptr;
  return AddSurface(new DspSurfaceObject(this, DspKind::Image, std::move(image), file));
}

DspSurfaceClass* DisplayManagerClass::dspLoadImageSurface(const char* file) {
  DspImage image;
  if (!dspLoadImageFile(file, &image)) return nullptr;
  return AddSurface(new DspSurfaceObject(this, DspKind::Surface, std::move(image), file));
}

DspSurfaceClass* DisplayManagerClass::dspCreateSurface(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    shellPrintf("Displaydriver: cannot make a %d x %d surface", width, height);
    return nullptr;
  }
  return AddSurface(new DspSurfaceObject(this, DspKind::Surface, width, height));
}

DspSurfaceClass* DisplayManagerClass::dspCopySurface(DspSurfaceClass* surface) {
  DisplayObjectClass* object = Find(surface);
  // The kind is checked before the cast below, which would be wrong for a text or an animation.
  if (!object || (object->GetKind() != DspKind::Surface && object->GetKind() != DspKind::Image)) return nullptr;
  // The copy goes to the list that fits its own kind, on top of what is there.
  return AddSurface(static_cast<DspSurfaceObject*>(surface)->Clone());
}

void DisplayManagerClass::dspReleaseImage(DspSurfaceClass** image) { dspReleaseSurface(image); }

void DisplayManagerClass::dspReleaseSurface(DspSurfaceClass** surface) {
  if (!surface) return;
  // Take gives null for a handle that is not in the lists, and deleting null does nothing. The
  // caller's pointer is cleared either way.
  delete Take(*surface);
  *surface = nullptr;
}

DspTextClass* DisplayManagerClass::dspCreateFont(const DspTextStyle* style) {
  if (!style || style->fontName[0] == 0) return nullptr;
  auto* text = new DspTextObject(this, *style);
  // New objects go to the end of the list, above those made earlier.
  m_Stack.push_back(text);
  return text;
}

void DisplayManagerClass::dspReleaseFont(DspTextClass** text) {
  if (!text) return;
  delete Take(*text);
  *text = nullptr;
}

DspAnimationClass* DisplayManagerClass::dspCreateAnimation(const DspAnimationRecord* record) {
  if (!record) return nullptr;
  char file[KESH_MAX_PATH];
  memcpy(file, record->file, sizeof file);
  // The name may fill the whole field of the record, so the copy is ended by force before it is
  // used as a string.
  file[sizeof file - 1] = 0;
  DspImage strip;
  // The strip is loaded before the object is made, so a missing file leaves nothing to undo.
  if (!dspLoadImageFile(file, &strip)) return nullptr;
  auto* animation = new DspAnimationObject(this, *record, std::move(strip));
  m_Stack.push_back(animation);
  return animation;
}

void DisplayManagerClass::dspReleaseAnimation(DspAnimationClass** animation) {
  if (!animation) return;
  delete Take(*animation);
  *animation = nullptr;
}

// Objects still in the lists here were not released by their users; they are counted in the debug
// output and then deleted.
void DisplayManagerClass::ReleaseAll() {
  size_t left = m_Images.size() + m_Stack.size();
  if (left) shellPrintf("Displaydriver: %d display objects were never released", int(left));
  for (auto* list : {&m_Images, &m_Stack}) {
    for (auto* object : *list) delete object;
    // Swapping with an empty vector gives the memory back, which clear would not promise.
    std::vector<DisplayObjectClass*>().swap(*list);
  }
  m_Presenter.Detach();
  m_Text.Reset();
  std::vector<uint32_t>().swap(m_Frame);
  std::vector<uint32_t>().swap(m_LastDumped);
  m_Initialized = false;
}

// ---- frames ---------------------------------------------------------------------------------

void DisplayManagerClass::Compose() {
  std::fill(m_Frame.begin(), m_Frame.end(), 0xFF000000u);
  DspPixels frame{m_Frame.data(), m_Width, m_Height};
  // Images come before the stack, and later objects paint over earlier ones, so this order is what
  // puts one above another.
  for (auto* list : {&m_Images, &m_Stack})
    for (auto* object : *list)
      if (object->IsVisible()) object->Compose(frame);
  // Fading works on the finished frame, so it covers all objects alike. At 50 a channel of 200
  // becomes 100, at 0 the frame is black, and at 100 the pass is skipped.
  if (m_FadePercent < 100) {
    uint32_t f = uint32_t(m_FadePercent);
    for (uint32_t& p : m_Frame) {
      uint32_t r = (p >> 16 & 255) * f / 100, g = (p >> 8 & 255) * f / 100, b = (p & 255) * f / 100;
      p = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
}

void DisplayManagerClass::dspUpdate(int ms) {
  // Animations advance even while the display is inactive, and so do not fall behind. Hidden ones
  // are advanced as well.
  for (auto* object : m_Stack)
    if (object->GetKind() == DspKind::Animation) static_cast<DspAnimationObject*>(object)->Advance(ms);
  dspFlip();
}

void DisplayManagerClass::dspFlip() {
  // Comes before the early return, so window events are handled while nothing is drawn.
  m_Presenter.PumpEvents();
  if (!m_Initialized || !m_Active) return;
  Compose();
  m_Presenter.Present(m_Frame.data());
  // Runs after Compose, since it compares and writes the frame just made.
  Dump();
}

// ---- screen dumps ------------------------------------------------------------------------------

// KESH_DSP_DUMP (or KESH_SCREEN_DUMP_DIR) names a folder; each composition that changed the
// picture is written there as frameNNNNN.bmp, with frameNNNNN.txt listing the shown objects
// bottom to top. Numbering goes on after the frames already there, so menu phases that
// follow one another never overwrite each other's frames.
void DisplayManagerClass::StartDumps() {
  // Cleared first: an empty directory is what tells Dump that dumps are off, and the returns below
  // leave it so.
  m_DumpDirectory.clear();
  const char* dir = switchText(KeshSwitch::DspDump);
  if (!dir || !*dir) dir = switchText(KeshSwitch::ScreenDumpDir);
  if (!dir || !*dir) return;
  std::string native, error;
  if (!os::osNativePath(dir, &native, &error)) {
    shellPrintf("Displaydriver: no screen dumps to %s: %s", dir, error.c_str());
    return;
  }
  if (!os::osDirectoryExists(native.c_str())) os::osCreateDirectory(native.c_str());
  // Whether the folder exists now decides, not the result of making it.
  if (!os::osDirectoryExists(native.c_str())) {
    shellPrintf("Displaydriver: no screen dumps: cannot make the folder %s", native.c_str());
    return;
  }
  m_DumpDirectory = native;
  m_DumpNumber = 0;
  for (const auto& entry : os::osListDirectory(native.c_str(), "frame*.bmp")) {
    // Skips the five letters of "frame": frame00012.bmp gives 12, so the next number is at least
    // 13. The highest number counts, and gaps are not filled.
    int n = atoi(entry.name.c_str() + 5);
    m_DumpNumber = std::max(m_DumpNumber, n + 1);
  }
}

void DisplayManagerClass::Dump() {
  // Compares every pixel with the last picture written, so a change in the objects that does not
  // alter the picture writes nothing.
  if (m_DumpDirectory.empty() || m_Frame == m_LastDumped) return;
  char name[32];
  snprintf(name, sizeof name, "frame%05d", m_DumpNumber);
  std::string base = m_DumpDirectory + "/" + name;
  std::string list;
  // The same order as in Compose, so the list matches how the objects overlap.
  for (auto* objects : {&m_Images, &m_Stack})
    for (auto* object : *objects)
      if (object->IsVisible()) list += object->Describe() + "\n";
  auto write = [](const std::string& path, const void* data, size_t size) {
    int fd = os::osCreateWrite(path.c_str());
    // A short write counts as a failure.
    bool ok = fd >= 0 && os::osWrite(fd, data, uint32_t(size)) == int(size);
    // The close stands first in the condition, so the file is closed even after a failed write,
    // and a failed close counts too.
    if (fd >= 0) ok = os::osClose(fd) == 0 && ok;
    if (!ok) shellPrintf("Displaydriver: cannot write the screen dump %s", path.c_str());
    return ok;
  };
  bool written = dspWriteBmp24((base + ".bmp").c_str(), m_Frame.data(), m_Width, m_Height);
  if (!written) shellPrintf("Displaydriver: cannot write the screen dump %s.bmp", base.c_str());
  // The write stands before the &&, so the list is attempted even when the picture failed.
  written = write(base + ".txt", list.data(), list.size()) && written;
  // After a failure neither the number nor the last picture moves on, so the next flip tries the
  // same name again.
  if (!written) return;
  m_LastDumped = m_Frame;
  ++m_DumpNumber;
}

// ---- styles -----------------------------------------------------------------------------------

int DisplayManagerClass::dspReadTextStyle(DspTextStyle* style, IniFileClass* ini, const char* section) {
  // Returns 0 with the style untouched when the section is absent; otherwise every field set below
  // gets a value, from the file or a default.
  if (!style || !ini || !section || !ini->SectionExists(section)) return 0;
  ini->GetString(section, "TextFontName", "Arial", style->fontName, sizeof style->fontName);
  style->size = ini->GetInt(section, "TextSize", 12);
  // Assigned rather than added, so flags the caller had set before are lost.
  style->styleFlags = ini->GetBool(section, "TextBold", 0) ? DSP_STYLE_BOLD : 0;
  style->textColour = readColour(ini, section, "TextColor", {255, 255, 255, 0});
  style->secondColour = readColour(ini, section, "TextSecondColor", {0, 0, 0, 0});
  char alignment[128];
  ini->GetString(section, "TextAlignment", "", alignment, sizeof alignment);
  // Text that names no known alignment ends up left and top.
  style->alignment = parseAlignment(alignment, DSP_ALIGN_LEFT | DSP_ALIGN_TOP);
  style->background = ini->GetBool(section, "TextBackground", 0);
  style->backgroundColour = readColour(ini, section, "TextBackgroundColor", {0, 0, 0, 0});
  return 1;
}

// Does not ask whether the section exists: given valid pointers, all four fields are overwritten.
void DisplayManagerClass::dspReadFillStyle(DspFillStyle* fill, IniFileClass* ini, const char* section) {
  if (!fill || !ini || !section) return;
  fill->value = ini->GetFloat(section, "Fill", 0.0f);
  fill->fillColour = readColour(ini, section, "FillColor", {0, 0, 0, 0});
  fill->borderWidth = ini->GetInt(section, "BorderWidth", 0);
  fill->borderColour = readColour(ini, section, "BorderColor", {255, 255, 255, 0});
}
