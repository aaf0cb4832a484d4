// The retained objects of the display: surfaces and full-screen images, texts and
// animations. Each composes itself into the frame when shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DisplayImage.h"
#include "TextPainter.h"
#include "interfaces/dsp.h"

class DisplayManagerClass;

enum class DspKind { Image, Surface, Text, Animation };

class DisplayObjectClass {
 public:
  DisplayObjectClass(DisplayManagerClass* owner, DspKind kind) : m_Owner(owner), m_Kind(kind) {}
  virtual ~DisplayObjectClass() = default;
  DspKind GetKind() const { return m_Kind; }
  bool IsVisible() const { return m_Shown; }
  // Onto the display-sized frame.
  virtual void Compose(DspPixels frame) = 0;
  // One line of the dump list: kind, source, position, source rectangle, colour.
  virtual std::string Describe() = 0;
  // The pointer callers hold.
  virtual const void* GetHandle() const = 0;

 protected:
  DisplayManagerClass* m_Owner;
  DspKind m_Kind;
  bool m_Shown = true;
  int m_X = 0, m_Y = 0;
};

// Copies the source rectangle (sx, sy, w, h) of src to (dx, dy) on dst, clipped; with a
// key, pixels of the key's colour are left out and partly clear ones blend with what is
// beneath. Without, partly clear pixels show as they would over the key colour.
void dspBlit(DspPixels dst, int dx, int dy, const DspPixels& src, int sx, int sy, int w, int h, bool keyed,
             uint32_t key);

class DspSurfaceObject final : public DspSurfaceClass, public DisplayObjectClass {
 public:
  DspSurfaceObject(DisplayManagerClass* owner, DspKind kind, int width, int height);
  DspSurfaceObject(DisplayManagerClass* owner, DspKind kind, DspImage&& image, const char* source);

  int IsShown() override;
  void Show(int flag) override;
  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetSourceRect(int x, int y, int width, int height) override;
  void GetSize(int* width, int* height) override;
  void Draw() override;
  void SetTransparent(int flag) override;
  void DrawScaled(DspSurfaceClass* source, int flags) override;
  void Fill(const DspFillStyle* fill) override;
  void SetColourKey(DspColour colour) override;
  void Clear(DspColour colour) override;
  void DrawLines(const DspPoint* points, int count, int width, DspColour colour) override;
  void FillRect(const KeshRect* rectangle, DspColour colour) override;
  void DrawText(const DspTextStyle* style, int flags) override;
  void MeasureText(const DspTextStyle* style, int maxWidth, int* bytesThatFit, int* xAfterEach,
                   int* width) override;
  void BringToFront() override;
  void SendToBack() override;

  void Compose(DspPixels frame) override;
  std::string Describe() override;
  const void* GetHandle() const override { return static_cast<const DspSurfaceClass*>(this); }

  // A new surface with the same size, content, key and position.
  DspSurfaceObject* Clone() const;
  DspPixels Pixels() { return {m_Image.pixels.data(), m_Image.width, m_Image.height, true, dspPixelOf(m_Key) & 0xFFFFFF}; }
  const uint32_t* GetPixels() const { return m_Image.pixels.data(); }
  KeshRect GetSourceRect() const { return m_Source; }

 private:
  void FillArea(int left, int top, int right, int bottom, uint32_t pixel);

  DspImage m_Image;
  std::string m_SourceName;
  // The texts painted onto the surface since the area under them was last filled, for the
  // dump's list (a text area's lines are pixels of its surface).
  struct Painted {
    std::string text;
    int x, y;
  };
  std::vector<Painted> m_Painted;
  KeshRect m_Source;  // x, y, width, height of the part shown
  bool m_Transparent = false;
  DspColour m_Key = {255, 0, 255, 0};
};

class DspTextObject final : public DspTextClass, public DisplayObjectClass {
 public:
  DspTextObject(DisplayManagerClass* owner, const DspTextStyle& style);

  int IsShown() override;
  void Show(int flag) override;
  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void GetRect(int* left, int* top, int* right, int* bottom) override;
  void SetColour(const DspColour* colour) override;
  const DspColour* GetColour() override;
  void Draw() override;
  void SetDrawMode(int mode) override;

  void Compose(DspPixels frame) override;
  std::string Describe() override;
  const void* GetHandle() const override { return static_cast<const DspTextClass*>(this); }

 private:
  DspTextStyle m_Style;
  std::string m_Text;
};

class DspAnimationObject final : public DspAnimationClass, public DisplayObjectClass {
 public:
  DspAnimationObject(DisplayManagerClass* owner, const DspAnimationRecord& record, DspImage&& strip);

  int IsShown() override;
  void Show(int flag) override;
  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void GetSize(int* width, int* height) override;
  void SetFrame(int frame) override;
  void Draw() override;

  // Milliseconds of play; only shown animations are advanced.
  void Advance(int ms);
  int GetFrame() const { return m_Frame; }
  void Compose(DspPixels frame) override;
  std::string Describe() override;
  const void* GetHandle() const override { return static_cast<const DspAnimationClass*>(this); }

 private:
  DspImage m_Strip;
  std::string m_File;
  int m_FrameCount, m_FrameWidth, m_TicksPerFrame;
  bool m_Looping, m_Transparent;
  int m_Frame = 0;
  int m_Elapsed = 0;
};
