/*
 * Draws images, material quads, lines and text on a cockpit display whose x and y run from -1 to
 * 1, with y upwards. CreateDisplayKit sets up the shared camera and font in g_Kit;
 * BeginDisplayDraw makes that camera current and EndDisplayDraw puts the former one back, so
 * drawing belongs between the two. The draw functions test for the graphics engine, then rewrite
 * shared vertex blocks and flush them at once. FlasherClass is separate: a timer that switches a
 * visible flag on and off.
 */
#include "DisplayKit.h"

#include <cmath>
#include <cstring>

#include "AvionicsServices.h"
#include "IniFile.h"
#include "IntConversions.h"
#include "IniValues.h"
#include "TextStyleClass.h"

namespace {

// The font flag the graphics engine reads as a display font.
constexpr uint32_t kDisplayFontFlag = 0x10000000;
constexpr float kDepth = 1.0f;  // (x, 1, y) lands on display (x, y) through the kit's camera

struct DisplayKitState {
  CameraClass* camera = nullptr;
  SceneEnvironment* environment = nullptr;  // the camera's own, zero-filled: no light, no fog
  // Points at the camera's own parameters, so it must be dropped before the camera is released.
  CameraParams* params = nullptr;
  // The camera that was current before BeginDisplayDraw; null outside a Begin and End pair.
  CameraClass* saved = nullptr;
  // Stays white and opaque after resetQuad. Tints and alpha go into colourQuad, so they can't leak
  // into plain images.
  ColorVertex quad[4] = {};
  ColorVertex colourQuad[4] = {};
  LineVertex line[2] = {};
  int font = -1;
  ColorRGBA textColour = {1.0f, 1.0f, 1.0f, 1.0f};
} g_Kit;

// The texture coordinates follow placeQuad's corner order and are set nowhere else; a drawing
// function that changed them would spoil later images.
void resetQuad(ColorVertex* q) {
  std::memset(q, 0, 4 * sizeof(ColorVertex));
  static const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    q[i].position[1] = kDepth;
    for (float& c : q[i].colour) c = 1.0f;
    q[i].uv[0] = uv[i][0];
    q[i].uv[1] = uv[i][1];
  }
}

// Corners top-left, top-right, bottom-left, bottom-right as offsets (u, v) from the centre.
void placeQuad(ColorVertex* q, float x, float y, const float (&offset)[4][2]) {
  for (int i = 0; i < 4; ++i) {
    q[i].position[0] = x + offset[i][0];
    q[i].position[1] = kDepth;
    q[i].position[2] = y + offset[i][1];
  }
}

// w and h are half sizes: x = 0 with w = 0.5 spans -0.5 to 0.5.
void placeRectangle(ColorVertex* q, float x, float y, float w, float h) {
  const float offset[4][2] = {{-w, h}, {w, h}, {-w, -h}, {w, -h}};
  placeQuad(q, x, y, offset);
}

// The caller must have tested the graphics engine, begun the primitives and set their texture or
// material.
void drawQuad(const ColorVertex* q) {
  GFXInterface* gfx = g_Avn.gfx;
  gfx->gfxAddQuads(1, q);
  gfx->gfxFlushPrimitives();
}

}  // namespace

void FlasherClass::Reset() {
  m_Enabled = 0;
  m_Visible = 1;
  m_Timer = 0.0f;
  m_Period = 0.0f;
}

// Without flash, or with a period of 0 or less, the flasher stays disabled and steadily visible.
void FlasherClass::Configure(int flash, float period) {
  Reset();
  if (!flash) return;
  m_Period = period;
  m_Enabled = period > 0.0f ? 1 : 0;
}

void FlasherClass::Update(float dt) {
  if (!m_Enabled) return;
  m_Timer += dt;
  // The period is the length of one phase, so a full blink takes two. The surplus is carried over:
  // at a period of 0.5, 0.48 + 0.04 toggles and leaves 0.02. One call toggles once at most,
  // however long dt is.
  if (m_Timer > m_Period) {
    m_Timer -= m_Period;
    m_Visible = m_Visible ? 0 : 1;
  }
}

void CreateDisplayKit(IniFileClass* dataFile) {
  // Releasing first lets the kit be created again without losing the earlier camera and
  // environment.
  ReleaseDisplayKit();
  GFXInterface* gfx = g_Avn.gfx;
  if (gfx && (g_Kit.camera = gfx->gfxCreateCamera(CAMERA_PERSPECTIVE))) {
    g_Kit.camera->GetParams(&g_Kit.params);
    g_Kit.environment = new SceneEnvironment{};
    if (CameraParams* p = g_Kit.params) {
      p->kind = CAMERA_PERSPECTIVE;
      p->left = p->top = 1;
      p->right = p->bottom = 254;
      // Half of 90 degrees has a tangent of 1, so at depth 1 the view reaches from -1 to 1 on both
      // axes. The near and far distances must keep that depth between them.
      p->fov = 90.0f;
      p->aspect = 1.0f;
      p->nearDistance = 0.1f;
      p->farDistance = 1.1f;
      p->environment = g_Kit.environment;
    }
    PositionClass origin{0.0, 0.0, 0.0};
    MatrixClass identity = MatrixClass::Identity();
    g_Kit.camera->SetPosition(&origin);
    g_Kit.camera->SetOrientation(&identity);
  }
  resetQuad(g_Kit.quad);
  resetQuad(g_Kit.colourQuad);
  std::memset(g_Kit.line, 0, sizeof g_Kit.line);
  g_Kit.font = -1;
  g_Kit.textColour = {1.0f, 1.0f, 1.0f, 1.0f};
  if (!gfx || !dataFile || !dataFile->SectionExists("RadarFont")) return;
  TextStyleClass style{};
  iniReadTextStyle(&style, dataFile, "RadarFont");
  style.m_Flags |= kDisplayFontFlag;
  g_Kit.font = gfx->gfxCreateFont(&style);
  if (g_Kit.font == -1) return;
  float colour[4] = {g_Kit.textColour.red, g_Kit.textColour.green, g_Kit.textColour.blue, g_Kit.textColour.alpha};
  // The colour is replaced only when the data file gives one, and each part is clamped to 0..1;
  // otherwise the text stays white.
  if (iniReadColor4(colour, dataFile, "RadarFont", "Color")) {
    for (float& c : colour) c = c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c;
    g_Kit.textColour = {colour[0], colour[1], colour[2], colour[3]};
  }
}

void ReleaseDisplayKit() {
  // The camera's parameters must let go of the environment before it is deleted. The camera goes
  // back through g_Avn.gfx, so this has to run before avnReleaseServices clears that pointer.
  if (g_Kit.params) g_Kit.params->environment = nullptr;
  delete g_Kit.environment;
  g_Kit.environment = nullptr;
  g_Kit.params = nullptr;
  if (g_Kit.camera && g_Avn.gfx) g_Avn.gfx->gfxReleaseCamera(&g_Kit.camera);
  g_Kit.camera = nullptr;
  g_Kit.saved = nullptr;
  g_Kit.font = -1;
}

CameraClass* GetDisplayCamera() { return g_Kit.camera; }

// The right and bottom edges also scale text positions in DrawDisplayText, so set the viewport
// before drawing text.
void SetDisplayViewport(int left, int top, int right, int bottom) {
  if (CameraParams* p = g_Kit.params) {
    p->left = left;
    p->top = top;
    p->right = right;
    p->bottom = bottom;
  }
}

void BeginDisplayDraw() {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx || !g_Kit.camera) return;
  // A second Begin without an End keeps the first saved camera; otherwise the kit's own camera
  // would be saved and later restored as the outer one.
  if (!g_Kit.saved) g_Kit.saved = gfx->gfxGetCurrentCamera();
  gfx->gfxSetCurrentCamera(g_Kit.camera);
  g_Kit.camera->GetParams(&g_Kit.params);
}

void EndDisplayDraw() {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx || !g_Kit.camera) return;
  gfx->gfxSetCurrentCamera(g_Kit.saved);
  g_Kit.saved = nullptr;
  // A render target chosen during the drawing does not stay selected after it.
  gfx->gfxSetRenderTarget(-1);
}

void DrawDisplayImage(int texture, float x, float y, float w, float h) {
  GFXInterface* gfx = g_Avn.gfx;
  if (texture == -1 || !gfx) return;
  gfx->gfxBeginPrimitives(4);
  gfx->gfxSetPrimitiveTexture(texture, 0, 1);
  placeRectangle(g_Kit.quad, x, y, w, h);
  drawQuad(g_Kit.quad);
}

void DrawDisplayRotatedImage(int texture, float x, float y, float w, float h, float angle) {
  // The negative alpha selects the plain white quad without blending.
  DrawDisplayRotatedImage(texture, x, y, w, h, angle, -1.0f);
}

void DrawDisplayRotatedImage(int texture, float x, float y, float w, float h, float angle, float alpha) {
  GFXInterface* gfx = g_Avn.gfx;
  if (texture == -1 || !gfx) return;
  gfx->gfxBeginPrimitives(4);
  gfx->gfxSetPrimitiveTexture(texture, 0, 1);
  // An alpha of 0 still counts as blended. The colours are rewritten below because an earlier line
  // or quad may have left its tint in the shared block.
  ColorVertex* q = alpha < 0.0f ? g_Kit.quad : g_Kit.colourQuad;
  if (alpha >= 0.0f) {
    gfx->gfxSetPrimitiveAlphaBlend(1);
    for (int i = 0; i < 4; ++i) {
      q[i].colour[0] = q[i].colour[1] = q[i].colour[2] = 1.0f;
      q[i].colour[3] = alpha;
    }
  }
  float c = std::cos(angle), n = std::sin(angle);
  const float corner[4][2] = {{-w, h}, {w, h}, {-w, -h}, {w, -h}};
  float offset[4][2];
  for (int i = 0; i < 4; ++i) {
    float u = corner[i][0], v = corner[i][1];
    // A positive angle turns the image clockwise: at 90 degrees the corner (-1, 1) moves to (1,
    // 1).
    offset[i][0] = u * c + v * n;
    offset[i][1] = v * c - u * n;
  }
  placeQuad(q, x, y, offset);
  drawQuad(q);
}

void DrawDisplayMaterialQuad(MaterialClass* material, float x, float y, float w, float h) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx) return;
  gfx->gfxBeginPrimitives(4);
  gfx->gfxSetPrimitiveMaterial(material);
  placeRectangle(g_Kit.quad, x, y, w, h);
  drawQuad(g_Kit.quad);
}

// Unlike DrawDisplayMaterialQuad, this always blends, with the vertex alpha as the opacity.
void DrawDisplayColorQuad(MaterialClass* material, float x, float y, float w, float h, float alpha) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx) return;
  gfx->gfxBeginPrimitives(4);
  gfx->gfxSetPrimitiveMaterial(material);
  gfx->gfxSetPrimitiveAlphaBlend(1);
  placeRectangle(g_Kit.colourQuad, x, y, w, h);
  for (ColorVertex& v : g_Kit.colourQuad) {
    v.colour[0] = v.colour[1] = v.colour[2] = 1.0f;
    v.colour[3] = alpha;
  }
  drawQuad(g_Kit.colourQuad);
}

void DrawDisplayLine(const float* from, const float* to, const ColorRGBA& colour, float width) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx || !from || !to) return;
  const float rgba[4] = {colour.red, colour.green, colour.blue, colour.alpha};
  // A width of 0 or less draws a line primitive; a positive width builds a quad, so the thickness
  // is in display units.
  if (width <= 0.0f) {
    gfx->gfxBeginPrimitives(2);
    gfx->gfxSetPrimitiveMaterial(nullptr);
    if (colour.alpha < 1.0f) gfx->gfxSetPrimitiveAlphaBlend(1);
    const float* ends[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
      LineVertex& v = g_Kit.line[i];
      v.position[0] = ends[i][0];
      v.position[1] = kDepth;
      v.position[2] = ends[i][1];
      std::memcpy(v.colour, rgba, sizeof rgba);
    }
    gfx->gfxAddLineVertices(2, g_Kit.line);
    gfx->gfxFlushPrimitives();
    return;
  }
  // Across the segment: its direction turned a quarter, half the width each side.
  float dx = to[0] - from[0], dy = to[1] - from[1];
  float length = std::sqrt(dx * dx + dy * dy);
  // Avoids dividing by zero when both ends coincide; the offsets then stay near 0 and the quad
  // collapses.
  if (length > 1.1920929e-7f) {
    dx /= length;
    dy /= length;
  }
  // From (0, 0) to (1, 0) at width 0.02, ny is 0.01, so the long edges lie at y = 0.01 and y =
  // -0.01.
  float half = width * 0.5f, nx = -dy * half, ny = dx * half;
  ColorVertex* q = g_Kit.colourQuad;
  const float corner[4][2] = {{from[0] + nx, from[1] + ny}, {to[0] + nx, to[1] + ny},
                              {from[0] - nx, from[1] - ny}, {to[0] - nx, to[1] - ny}};
  for (int i = 0; i < 4; ++i) {
    q[i].position[0] = corner[i][0];
    q[i].position[1] = kDepth;
    q[i].position[2] = corner[i][1];
    std::memcpy(q[i].colour, rgba, sizeof rgba);
  }
  gfx->gfxBeginPrimitives(4);
  gfx->gfxSetPrimitiveMaterial(nullptr);
  if (colour.alpha < 1.0f) gfx->gfxSetPrimitiveAlphaBlend(1);
  drawQuad(q);
}

void DrawDisplayText(const float* position, const char* text, int flags) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx || !position || !text) return;
  // Without camera parameters both are 0 and the text lands at pixel (0, 0).
  int right = g_Kit.params ? g_Kit.params->right : 0, bottom = g_Kit.params ? g_Kit.params->bottom : 0;
  // Truncated towards zero, as the display's pixel grid was laid out.
  int x = objTruncToInt((position[0] + 1.0f) * float(right) * 0.5f);
  int y = objTruncToInt((1.0f - position[1]) * float(bottom) * 0.5f);
  gfx->gfxBeginText();
  gfx->gfxDrawTextPixels(text, x, y, 0, flags);
  gfx->gfxEndText();
}

void SetDisplayFont(int font, const ColorRGBA* colour) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx) return;
  // For -1 the kit's font comes with its own colour and the colour argument is ignored; if the kit
  // has no font, nothing changes. With another font, a null colour keeps the current text colour.
  if (font == -1) {
    if (g_Kit.font == -1) return;
    gfx->gfxSetFont(g_Kit.font);
    gfx->gfxSetTextColor(&g_Kit.textColour);
    return;
  }
  gfx->gfxSetFont(font);
  if (colour) gfx->gfxSetTextColor(colour);
}

int GetDisplayFont() { return g_Kit.font; }
