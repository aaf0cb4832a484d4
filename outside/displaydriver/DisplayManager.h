// DSP: the display of the menu phase. A frame in memory at the display size, composed
// bottom to top from the retained objects (full-screen images first), faded, presented
// in the host's window and, on request, written to image files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DisplayObjects.h"
#include "Presenter.h"
#include "TextPainter.h"
#include "interfaces/dsp.h"

class DisplayManagerClass final : public DSPInterface {
 public:
  int dspInitialize(const KeshDisplayMode* mode) override;
  void dspShutdown() override;
  void dspGetScreenSize(int* width, int* height) override;
  DspSurfaceClass* dspLoadImage(const char* file) override;
  void dspReleaseImage(DspSurfaceClass** image) override;
  DspSurfaceClass* dspCopySurface(DspSurfaceClass* surface) override;
  DspSurfaceClass* dspCreateSurface(int width, int height) override;
  DspSurfaceClass* dspLoadImageSurface(const char* file) override;
  void dspReleaseSurface(DspSurfaceClass** surface) override;
  DspTextClass* dspCreateFont(const DspTextStyle* style) override;
  void dspReleaseFont(DspTextClass** text) override;
  DspAnimationClass* dspCreateAnimation(const DspAnimationRecord* record) override;
  void dspReleaseAnimation(DspAnimationClass** animation) override;
  void dspUpdate(int ms) override;
  void dspFlip() override;
  int dspReadTextStyle(DspTextStyle* style, IniFileClass* ini, const char* section) override;
  void dspReadFillStyle(DspFillStyle* fill, IniFileClass* ini, const char* section) override;
  void dspSetActive(int flag) override;
  void dspSetFadeLevel(int percent) override;

  // Stacking: the top of its layer (images stay below everything else), or the bottom.
  void Raise(DisplayObjectClass* object);
  void Lower(DisplayObjectClass* object);
  TextPainterClass& GetTextPainter() { return m_Text; }
  // The object behind a caller's pointer; null for one that is not (or no longer) ours.
  DisplayObjectClass* Find(const void* handle);

  // The last composed frame (display size, 0xAARRGGBB), for tests.
  const std::vector<uint32_t>& GetFrame() const { return m_Frame; }
  int GetDumpCount() const { return m_DumpNumber; }
  // Frees every object and buffer; the module's unload.
  void ReleaseAll();

 private:
  // Finds and removes the object whose caller handle is p; null when it is none of ours.
  DisplayObjectClass* Take(const void* handle);
  DspSurfaceClass* AddSurface(DspSurfaceObject* surface);
  void Compose();
  void Dump();
  void StartDumps();

  int m_Width = 0, m_Height = 0;
  bool m_Initialized = false;
  bool m_Active = true;
  int m_FadePercent = 100;
  std::vector<DisplayObjectClass*> m_Images;  // bottom layer, bottom first
  std::vector<DisplayObjectClass*> m_Stack;   // everything else, bottom first
  std::vector<uint32_t> m_Frame;
  std::vector<uint32_t> m_LastDumped;
  std::string m_DumpDirectory;  // native path; empty: no dumps
  int m_DumpNumber = 0;
  TextPainterClass m_Text;
  PresenterClass m_Presenter;
};
