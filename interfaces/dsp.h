// DSP: the display manager of the menu phase. A retained 2-D display of images, surfaces,
// texts and animations, composed in memory and presented in the host's window.
#pragma once
#include <cstdint>
#include "forward.h"
#include "types.h"

struct DspColour {
  uint8_t red, green, blue, unused;
};

struct DspPoint {
  int32_t x, y;
};

// Alignment flags of DspTextStyle.
enum : int32_t {
  DSP_ALIGN_CENTRE = 0x1,
  DSP_ALIGN_LEFT = 0x2,
  DSP_ALIGN_RIGHT = 0x4,
  DSP_ALIGN_VCENTRE = 0x10,
  DSP_ALIGN_TOP = 0x20,
  DSP_ALIGN_BOTTOM = 0x40,
};

struct DspTextStyle {
  const char* text;
  int32_t x, y;                   // display pixels
  char fontName[KESH_MAX_PATH];   // empty: no text is made
  int32_t size;
  uint32_t styleFlags;            // 0x2 bold; 0x10000000 drop shadow in the second colour
  int32_t alignment;              // DSP_ALIGN_ flags
  DspColour textColour;
  DspColour secondColour;
  int32_t background;             // non-zero: draw the background colour behind the text
  DspColour backgroundColour;
  int32_t reserved[3];            // the screen handler base sets 256, 1, 1
};

struct DspFillStyle {
  float value;          // above 0 the owner fills with the style (also a drop-down's transparency)
  int32_t borderWidth;  // pixels
  DspColour fillColour;
  DspColour borderColour;
};

struct DspAnimationRecord {
  char file[KESH_MAX_PATH];  // a strip of frames side by side
  int32_t looping;
  int32_t ticksPerFrame;     // milliseconds
  int32_t frameCount;
  int32_t x, y;
  int32_t transparent;
};

// A surface or a full-screen image. New objects are shown and enter on top; full-screen
// images stay at the bottom. Transparent drawing leaves out the colour key (magenta until set).
class DspSurfaceClass {
 public:
  virtual int IsShown() = 0;
  virtual void Show(int flag) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void GetPosition(int* x, int* y) = 0;
  // The part of the surface that is shown.
  virtual void SetSourceRect(int x, int y, int width, int height) = 0;
  virtual void GetSize(int* width, int* height) = 0;
  // Lifts the surface to the top.
  virtual void Draw() = 0;
  virtual void SetTransparent(int flag) = 0;
  // Copies source into this surface, scaled to fit.
  virtual void DrawScaled(DspSurfaceClass* source, int flags) = 0;
  virtual void Fill(const DspFillStyle* fill) = 0;
  virtual void SetColourKey(DspColour colour) = 0;
  virtual void Clear(DspColour colour) = 0;
  // A polyline of count points.
  virtual void DrawLines(const DspPoint* points, int count, int width, DspColour colour) = 0;
  virtual void FillRect(const KeshRect* rectangle, DspColour colour) = 0;
  virtual void DrawText(const DspTextStyle* style, int flags) = 0;
  // Matches what DrawText and text objects draw. Any output may be null: the bytes of the
  // text that fit in maxWidth, the x after each character, the whole width.
  virtual void MeasureText(const DspTextStyle* style, int maxWidth, int* bytesThatFit, int* xAfterEach,
                           int* width) = 0;
  virtual void BringToFront() = 0;
  virtual void SendToBack() = 0;

 protected:
  ~DspSurfaceClass() = default;
};

class DspTextClass {
 public:
  virtual int IsShown() = 0;
  virtual void Show(int flag) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void GetPosition(int* x, int* y) = 0;
  virtual void GetRect(int* left, int* top, int* right, int* bottom) = 0;
  virtual void SetColour(const DspColour* colour) = 0;
  // Owned by the text object; valid until it is released.
  virtual const DspColour* GetColour() = 0;
  virtual void Draw() = 0;
  // 0 hides the text until Show (1).
  virtual void SetDrawMode(int mode) = 0;

 protected:
  ~DspTextClass() = default;
};

class DspAnimationClass {
 public:
  // Shown animations play.
  virtual int IsShown() = 0;
  virtual void Show(int flag) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void GetPosition(int* x, int* y) = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual void SetFrame(int frame) = 0;
  virtual void Draw() = 0;

 protected:
  ~DspAnimationClass() = default;
};

// Every object made here is owned by the display manager until its release operation, which
// also clears the caller's pointer (a null pointer is accepted). Null results mean failure.
class DSPInterface {
 public:
  // 0 ends the menu run.
  virtual int dspInitialize(const KeshDisplayMode* mode) = 0;
  // Gives the window's drawing up entirely: the graphics engine takes the same window.
  virtual void dspShutdown() = 0;
  virtual void dspGetScreenSize(int* width, int* height) = 0;
  // A full-screen background image; BMP and TGA, relative to the current directory.
  virtual DspSurfaceClass* dspLoadImage(const char* file) = 0;
  virtual void dspReleaseImage(DspSurfaceClass** image) = 0;
  // Same size and content.
  virtual DspSurfaceClass* dspCopySurface(DspSurfaceClass* surface) = 0;
  virtual DspSurfaceClass* dspCreateSurface(int width, int height) = 0;
  // A surface of the image's size.
  virtual DspSurfaceClass* dspLoadImageSurface(const char* file) = 0;
  virtual void dspReleaseSurface(DspSurfaceClass** surface) = 0;
  // The style's text at its position; the style and its text are copied.
  virtual DspTextClass* dspCreateFont(const DspTextStyle* style) = 0;
  virtual void dspReleaseFont(DspTextClass** text) = 0;
  virtual DspAnimationClass* dspCreateAnimation(const DspAnimationRecord* record) = 0;
  virtual void dspReleaseAnimation(DspAnimationClass** animation) = 0;
  // Advances the animations, draws and presents; keeps the window responsive.
  virtual void dspUpdate(int ms) = 0;
  // The whole display is drawn again.
  virtual void dspFlip() = 0;
  // Non-zero when read.
  virtual int dspReadTextStyle(DspTextStyle* style, IniFileClass* ini, const char* section) = 0;
  virtual void dspReadFillStyle(DspFillStyle* fill, IniFileClass* ini, const char* section) = 0;
  virtual void dspSetActive(int flag) = 0;
  // 100 the full picture, 0 black.
  virtual void dspSetFadeLevel(int percent) = 0;

 protected:
  ~DSPInterface() = default;
};
