// The drawing kit of the avionics displays (radar, warning receiver, TV): a 2-D display camera
// through which the graphics engine draws into a display's render target, a few primitives on
// static vertex buffers, the default display font and a blinker for flashing symbols.
// Positions are display coordinates: x from -1 (left) to +1 (right), y from -1 (bottom) to +1
// (top) of the current render target. Every user brackets its drawing with its render target,
// BeginDisplayDraw and EndDisplayDraw; each primitive flushes its own batch at once.
#pragma once
#include <cstdint>

#include "interfaces/gfx.h"

class IniFileClass;
class MaterialClass;

// On/off blinking: the state toggles every period while enabled.
class FlasherClass {
 public:
  // Disabled, visible, timer and period 0.
  void Reset();
  // Enabled only for a period above 0.
  void Configure(int flash, float period);
  void Update(float dt);
  int IsVisible() const { return m_Visible; }

  int16_t m_Enabled = 0;
  int16_t m_Visible = 1;
  float m_Timer = 0.0f;
  float m_Period = 0.0f;
};

// Once per data load: the camera, the buffers and the default font of the data file's
// "RadarFont" section. The file may be null (no font).
void CreateDisplayKit(IniFileClass* dataFile);
void ReleaseDisplayKit();
// Null while no kit exists.
CameraClass* GetDisplayCamera();
// Inclusive pixel edges of the display camera's viewport.
void SetDisplayViewport(int left, int top, int right, int bottom);
void BeginDisplayDraw();
void EndDisplayDraw();

void DrawDisplayImage(int texture, float x, float y, float halfWidth, float halfHeight);
// Turned by angle (radians) about (x, y), clockwise on the display for a positive angle.
void DrawDisplayRotatedImage(int texture, float x, float y, float halfWidth, float halfHeight, float angle);
// The same blended over what lies below, white at that alpha (0..1).
void DrawDisplayRotatedImage(int texture, float x, float y, float halfWidth, float halfHeight, float angle,
                             float alpha);
void DrawDisplayMaterialQuad(MaterialClass* material, float x, float y, float halfWidth, float halfHeight);
void DrawDisplayColorQuad(MaterialClass* material, float x, float y, float halfWidth, float halfHeight, float alpha);
// A width of 0 or less draws a hair line; else a quad of that width around the segment.
void DrawDisplayLine(const float* from, const float* to, const ColorRGBA& colour, float width);
void DrawDisplayText(const float* position, const char* text, int flags);
// -1 selects the default font and colour (nothing without one); another font is selected
// with the colour when one is given.
void SetDisplayFont(int font, const ColorRGBA* colour);
// The default font, -1 none.
int GetDisplayFont();
