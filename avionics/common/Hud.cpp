// The HUD object: its data, the frame pass and the shared drawing and formatting steps.
#include "Hud.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "ObjectVectorMath.h"
#include "Shell.h"
#include "Text.h"
#include "TextStyleClass.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

// Keeps a head-up display fixed to the aircraft's nose while the camera turns, zooms and fades it.
// Load records the camera, screen factors and symbol lists, Attach names the aircraft, and Draw
// then runs per frame. Draw first fills g_Hud with the frame's interfaces, colour, boresight
// pixel, scales and locked target, and afterwards walks the symbol list of one mode. The helpers
// take their scales and axes from g_Hud instead of arguments, so their results hold for the frame
// being drawn.
HudStateClass g_Hud = {};

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr uint32_t kZoomingFont = 0x20000000;  // the engine scales the HUD font with the zoom
constexpr int kNameSize = 260;

float clampUnit(float v) { return v <= 0.0f ? 0.0f : v >= 1.0f ? 1.0f : v; }

// Truncation toward zero of a pixel value, bounded so that a wild value cannot overflow.
int32_t truncPixel(float v) {
  // The negated comparison also catches NaN, whose conversion to int32_t would be undefined.
  // Ordinary values just lose their fraction: 12.9 gives 12 and -12.9 gives -12.
  if (!(v > -1.0e9f)) return -1000000000;
  if (v > 1.0e9f) return 1000000000;
  return static_cast<int32_t>(v);
}

// Screen y goes into the third position component; the second stays 1. The colour is the frame's
// faded one, so Draw must have set it before a symbol builds a quad.
void setVertex(ColorVertex* v, float x, float y, float u, float t) {
  v->position[0] = x;
  v->position[1] = 1.0f;
  v->position[2] = y;
  const ColorRGBA& c = g_Hud.colour;
  v->colour[0] = c.red;
  v->colour[1] = c.green;
  v->colour[2] = c.blue;
  v->colour[3] = c.alpha;
  v->uv[0] = u;
  v->uv[1] = t;
}

// The block as one triangle-strip quad in screen pixels.
void sendQuad(int texture, int tile) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx) return;
  // The batch is flushed within this call because the next quad overwrites g_Hud.quad.
  gfx->gfxBeginPrimitives(4);
  gfx->gfxSetPrimitiveTexture(texture, tile, 1);
  gfx->gfxSetPrimitive3D(0);
  gfx->gfxAddQuads(1, g_Hud.quad);
  gfx->gfxFlushPrimitives();
}

}  // namespace

// ---- shared steps ----------------------------------------------------------------------------

void HudPoint2::Normalize() {
  float length = std::sqrt(x * x + y * y);
  // A shorter vector stays as it is, which avoids a division by zero. Two coinciding points
  // therefore give hudDrawBand a band of practically no width.
  if (length > 1.1920929e-7f) {
    x /= length;
    y /= length;
  }
}

void HudPoint2::Rotate(float a) {
  float c = std::cos(a), s = std::sin(a);
  // The old x is still needed for y, hence the temporary. As y grows downwards, a positive angle
  // turns clockwise on the screen: (1, 0) turned by 90 degrees becomes (0, 1), which points down.
  float nx = x * c - y * s;
  y = x * s + y * c;
  x = nx;
}

void hudDrawQuad(int texture, const float* c, float w, float h, int emissive, float uo, float vo) {
  if (texture == -1) return;
  float wz = w * g_Hud.zoom, hz = h * g_Hud.zoom;
  float left = c[0] - wz * 0.5f, top = c[1] - hz * 0.5f;
  ColorVertex* q = g_Hud.quad;
  setVertex(&q[0], left, top, uo, vo);
  setVertex(&q[1], left + wz, top, uo + 1.0f, vo);
  setVertex(&q[2], left, top + hz, uo, vo + 1.0f);
  setVertex(&q[3], left + wz, top + hz, uo + 1.0f, vo + 1.0f);
  sendQuad(texture, emissive);
}

// The pixel size is first taken back to HUD units, where both axes have one measure, then turned
// and scaled to pixels again, so the shape is not skewed when the two scales differ. The inverse
// scales leave the zoom out and xScale and yScale contain it, so it is applied once: a width of
// 100 at zoom 2 reaches 100 pixels to each side.
void hudDrawRotatedQuad(int texture, const float* c, float w, float h, float a, float vt, float vb) {
  if (texture == -1) return;
  float halfW = w * g_Hud.inverseXScale * 0.5f, halfH = h * g_Hud.inverseYScale * 0.5f;
  const float corners[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {-halfW, halfH}, {halfW, halfH}};
  const float vs[4] = {vt, vt, vb, vb};
  for (int i = 0; i < 4; ++i) {
    HudPoint2 p{corners[i][0], corners[i][1]};
    p.Rotate(a);
    setVertex(&g_Hud.quad[i], c[0] + p.x * g_Hud.xScale, c[1] + p.y * g_Hud.yScale, i & 1 ? 1.0f : 0.0f, vs[i]);
  }
  sendQuad(texture, 0);
}

void hudDrawBand(int texture, const float* a, const float* b, float w, float va, float vb) {
  if (texture == -1) return;
  float half = g_Hud.zoom * w * 0.5f;
  HudPoint2 d{b[0] - a[0], b[1] - a[1]};
  d.Normalize();
  // The unit direction turned by a right angle, scaled to half the zoomed width; adding and
  // subtracting it gives the two long edges. Texture row va lies at a and vb at b.
  HudPoint2 p{d.y * half, -d.x * half};
  ColorVertex* q = g_Hud.quad;
  setVertex(&q[0], a[0] - p.x, a[1] - p.y, 0.0f, va);
  setVertex(&q[1], a[0] + p.x, a[1] + p.y, 1.0f, va);
  setVertex(&q[2], b[0] - p.x, b[1] - p.y, 0.0f, vb);
  setVertex(&q[3], b[0] + p.x, b[1] + p.y, 1.0f, vb);
  sendQuad(texture, 0);
}

void hudFormatValue(float value, int thousands, int zeroLSD, float factor, const char* format, char* out, int size) {
  if (!out || size <= 0) return;
  double v = factor > 0.0f ? double(value) / factor : double(value);
  if (!thousands) {
    std::snprintf(out, size_t(size), !strIsEmpty(format) ? format : "%.0f", v);
    return;
  }
  // Exactly 1000 still prints without a comma, and NaN also takes this branch. The format argument
  // plays no part once thousands is set.
  if (!(v > 1000.0)) {
    std::snprintf(out, size_t(size), "%0.0f", v);
    return;
  }
  // The digits are taken as ints: a value beyond their range shows the largest one.
  if (v > double(INT_MAX)) v = double(INT_MAX);
  // Splits by truncation, not rounding: 12345.9 gives 12, 3, 4 and 5, printed as "12,345", or
  // "12,340" with zeroLSD.
  int th = int(v * 0.001);
  double r = v - double(th) * 1000.0;
  int hd = int(r * 0.01);
  double r2 = r - double(hd) * 100.0;
  int te = int(r2 * 0.1);
  int un = int(r2 - double(te) * 10.0);
  if (zeroLSD) un = 0;
  std::snprintf(out, size_t(size), "%0d,%0d%0d%0d", th, hd, te, un);
}

void hudProjectBody(const VectorClass& v, float* out) {
  const CameraParams* p = g_Hud.params;
  // Perspective division by the forward component y. With a slope factor of 1 and a 1000 pixel
  // wide screen, (0.1, 1, 0) lands 50 pixels right of the boresight; z is subtracted because
  // screen y grows downwards.
  float inv = v.y > 0.0f ? 1.0f / v.y : 1.0f;
  float fx = p ? p->inverseSlopeX : 1.0f, fy = p ? p->inverseSlopeY : 1.0f;
  out[0] = g_Hud.boresightPixel[0] + v.x * fx * inv * 0.5f * g_Hud.screenWidth;
  out[1] = g_Hud.boresightPixel[1] - v.z * fy * inv * 0.5f * g_Hud.screenHeight;
}

VectorClass hudToBody(const VectorClass& w) {
  // The rows are the aircraft's right, forward and up axes in world terms, so each dot product is
  // the component along one of them: x right, y forward, z up.
  const MatrixClass& m = g_Hud.orientation;
  return {m.row[0].Dot(w), m.row[1].Dot(w), m.row[2].Dot(w)};
}

void hudPositionPixel(const float* position, float* out) {
  const HudStateClass& s = g_Hud;
  // The boresight pixel already contains the shift from the turned head, so symbols placed this
  // way move with it. At sx 1, zoom 2 and a width of 1000, an x of 0.1 lies 200 pixels to the
  // right.
  out[0] = s.boresightPixel[0] + position[0] * s.sx * s.zoom * s.screenWidth;
  out[1] = s.boresightPixel[1] + position[1] * s.sy * s.zoom * s.screenHeight;
}

void hudPositionFraction(const float* position, float* out) {
  const HudStateClass& s = g_Hud;
  out[0] = s.boresightFraction[0] + position[0] * s.sx * s.zoom;
  out[1] = s.boresightFraction[1] + position[1] * s.sy * s.zoom;
}

VectorClass hudBoresightLine(float angle) {
  const MatrixClass& m = g_Hud.orientation;
  float c = std::cos(angle), s = std::sin(angle);
  return m.row[1] * c + m.row[2] * s;
}

VectorClass hudFlightPathDirection() {
  float a = g_Hud.alpha, b = g_Hud.sideslip;
  // The angle of attack enters negated because a nose held above the path leaves the path below
  // it: an alpha of 0.1 without sideslip gives about (0, 0.995, -0.0998).
  return {std::sin(b) * std::cos(-a), std::cos(b) * std::cos(-a), std::sin(-a)};
}

// Needs a lock: targetPosition is refreshed only when there is one. The difference is taken before
// the narrowing to float, so large world coordinates lose less precision.
VectorClass hudOwnFromTarget() {
  const HudStateClass& s = g_Hud;
  MatrixClass m = MatrixClass::Identity();
  if (s.targetMotion) s.targetMotion->GetOrientation(&m);
  VectorClass r{float(s.position.x - s.targetPosition.x), float(s.position.y - s.targetPosition.y),
                float(s.position.z - s.targetPosition.z)};
  return {m.row[0].Dot(r), m.row[1].Dot(r), m.row[2].Dot(r)};
}

float hudWrapDegrees(float a) {
  if (!std::isfinite(a)) return 0.0f;
  // std::fmod keeps the sign of its argument, hence the added turn: -30 becomes 330, and 750
  // becomes 30.
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

char* hudReadFormat(IniFileClass* ini, const char* section, const char* key, const char* kinds) {
  char* format = iniGetStringDup(ini, section, key, 0);
  // The pattern is later handed to snprintf with one argument, so a different number or kind of
  // conversions would read arguments that are not there. Callers get null for a rejected pattern.
  if (format && strCountConversions(format, kinds) != 1) {
    shellPrintf("HUD: [%s] %s is not a format of one %s conversion; ignored.", section ? section : "", key,
                kinds == HUD_INT_CONVERSIONS ? "integer" : "floating-point");
    strFree(&format);
  }
  return format;
}

// ---- the HUD object ----------------------------------------------------------------------------

HudClass::~HudClass() {
  // Empties the lists without deleting the symbols, so Unload has to run first.
  m_NavSymbols.RemoveAll();
  m_AGSymbols.RemoveAll();
  m_AASymbols.RemoveAll();
}

ListClass* HudClass::ListOfMode(int mode) {
  return mode == 1 ? &m_AASymbols : mode == 2 ? &m_AGSymbols : &m_NavSymbols;
}

void HudClass::SetAvionics(AVNInterface* avionics, int option) {
  g_Hud.avionics = avionics;
  g_Hud.avionicsOption = option;
}

int HudClass::GetCcipImpactPoint(VectorClass* out) const {
  if (!g_Hud.impactValid) return 0;
  if (out) *out = g_Hud.impactDirection;
  return 1;
}

void HudClass::Load(IniFileClass* ini) {
  HudStateClass& s = g_Hud;
  GFXInterface* gfx = g_Avn.gfx;
  // The size limit is set to -1 while the font and the symbols load, then put back once the lists
  // are read.
  int sizeLimit = gfx ? gfx->gfxGetMaxTextureSize() : -1;
  if (gfx) gfx->gfxSetMaxTextureSize(-1);
  s.camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
  s.params = nullptr;
  if (s.camera) s.camera->GetParams(&s.params);
  std::array<float, 2> offset = iniGetVector2(ini, "HUD", "BoresightOffset");
  m_BoresightOffset[0] = offset[0];
  m_BoresightOffset[1] = offset[1];
  float colour[4] = {s.baseColour.red, s.baseColour.green, s.baseColour.blue, s.baseColour.alpha};
  if (iniReadColor4(colour, ini, "HUD", "HUDColor")) s.baseColour = {colour[0], colour[1], colour[2], colour[3]};
  s.colour = s.baseColour;
  std::memset(s.quad, 0, sizeof s.quad);
  for (ColorVertex& v : s.quad) v.position[1] = 1.0f;
  // Must be cleared before LoadList, since the constructor of HudCcipClass sets it again.
  s.ccipPresent = 0;

  // Without camera parameters the viewport and factors keep their earlier values; BindFrame then
  // fails, so Draw never uses them.
  if (const CameraParams* p = s.params) {
    s.screenWidth = float(p->right - p->left);
    s.screenHeight = float(p->bottom - p->top);
    s.boresightFraction[0] = m_BoresightOffset[0] + 0.5f;
    s.boresightFraction[1] = m_BoresightOffset[1] + 0.5f;
    std::array<float, 2> tl = iniGetVector2(ini, "HUD", "ViewportTopLeft");
    std::array<float, 2> br = iniGetVector2(ini, "HUD", "ViewportBottomRight");
    s.sx = s.sy = 1.0f;
    s.k = p->aspect;
    // One axis is scaled so that positions laid out for a 4:3 screen keep their shape. At an
    // aspect of 1.7778 the first case gives sx 0.75, so an x of 0.5 lies at 0.375 of the width
    // from the centre; the other case gives sy 1.3333.
    if (p->flags & CAMERA_KEEP_4_3_VERTICAL)
      s.sx = 1.3333334f / p->aspect;
    else
      s.sy = p->aspect * 0.75f;
    float l = clampUnit(tl[0] * s.sx + 0.5f), t = clampUnit(tl[1] * s.sy + 0.5f);
    float r = clampUnit(br[0] * s.sx + 0.5f), b = clampUnit(br[1] * s.sy + 0.5f);
    // The HUD belongs in the middle third: an edge at 0.2 moves to 0.4. Tripling k while dividing
    // sx by three keeps their product, and with it the vertical scale that Draw derives.
    if (p->flags & CAMERA_TRIPLE_WIDTH) {
      l = (l + 1.0f) * 0.333333f;
      r = (r + 1.0f) * 0.333333f;
      s.k *= 3.0f;
      s.sx *= 0.33333334f;
    }
    m_Viewport[0] = truncPixel(s.screenWidth * l);
    m_Viewport[1] = truncPixel(s.screenHeight * t);
    m_Viewport[2] = truncPixel(s.screenWidth * r);
    m_Viewport[3] = truncPixel(s.screenHeight * b);
  }
  s.gunBoresight = ini->GetFloat("HUD", "GunBoresightAngle", 0.0f) * kDegrees;
  s.rocketBoresight = ini->GetFloat("HUD", "RocketBoresightAngle", 0.0f) * kDegrees;

  TextStyleClass style = {};
  iniReadTextStyle(&style, ini, "HUDFont");
  style.m_Flags |= kZoomingFont;
  m_Font = gfx ? gfx->gfxCreateFont(&style) : -1;

  LoadList(ini, "HUDModeNav", &m_NavSymbols);
  LoadList(ini, "HUDModeAA", &m_AASymbols);
  LoadList(ini, "HUDModeAG", &m_AGSymbols);
  if (gfx) gfx->gfxSetMaxTextureSize(sizeLimit);

  // Null without the object interface; hudGunImpactOffset then computes rounds without drag.
  s.bulletTypes = nullptr;
  if (OBJInterface* obj = g_Avn.obj) {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Gunround"), &list);
    s.bulletTypes = static_cast<GunroundTypeListClass*>(list);
  }
  s.maxG = 0.0f;
}

// Each key, counted from Symbol[01], names the section describing one symbol. An unknown type is
// skipped, and a symbol the list cannot take is deleted here because nothing else would own it.
void HudClass::LoadList(IniFileClass* ini, const char* section, ListClass* list) {
  int n = ini->CountKeys(section, "Symbol[%02d]");
  for (int i = 1; i <= n; ++i) {
    char key[32], name[kNameSize];
    std::snprintf(key, sizeof key, "Symbol[%02d]", i);
    ini->GetString(section, key, "", name, sizeof name);
    int type = hudSymbolTypeFromName(ini, name);
    if (type == -1) continue;
    HudSymbolClass* symbol = hudCreateSymbol(ini, name, type);
    if (symbol && !list->Append(symbol)) delete symbol;
  }
}

void HudClass::FreeList(ListClass* list) {
  // The symbols have to go before RemoveAll, which drops the last pointers to them.
  for (int more = list->First(); more; more = list->Next()) delete static_cast<HudSymbolClass*>(list->GetCurrent());
  list->RemoveAll();
}

void HudClass::Unload() {
  Attach(nullptr);
  FreeList(&m_NavSymbols);
  FreeList(&m_AGSymbols);
  FreeList(&m_AASymbols);
  m_LastList = nullptr;
}

// Clearing the gunsight and gun makes the next Draw ask the new aircraft; otherwise it would go on
// using the records of the previous one.
void HudClass::Attach(BaseObjectClass* aircraft) {
  HudStateClass& s = g_Hud;
  s.owner.Set(aircraft);
  s.aircraft = nullptr;
  s.info = nullptr;
  s.motion = nullptr;
  s.orders = nullptr;
  s.gunsight = nullptr;
  s.gun = nullptr;
}

// The aircraft of this frame and its interfaces: 0 without one of them or without a camera.
int HudClass::BindFrame() {
  HudStateClass& s = g_Hud;
  s.aircraft = s.owner.Get();
  s.info = avnInterfaceOf<ObjectInfoClass>(s.aircraft, OBJECT_KIND_INFO);
  s.motion = avnInterfaceOf<ObjectMotionClass>(s.aircraft, OBJECT_KIND_MOTION);
  s.orders = avnInterfaceOf<ObjectOrdersClass>(s.aircraft, OBJECT_KIND_ORDERS);
  return s.aircraft && s.info && s.motion && s.orders && s.params && s.camera;
}

// The id and pointers are set together or not at all, so code that finds lockedTargetId other than
// -1 may use targetMotion and targetInfo without testing them.
void HudClass::ReadLockedTarget() {
  HudStateClass& s = g_Hud;
  s.lockedTargetId = -1;
  s.lockedTarget = nullptr;
  s.targetMotion = nullptr;
  s.targetInfo = nullptr;
  int id = s.avionics ? s.avionics->avnGetLockedTargetID() : -1;
  if (id == -1) return;
  BaseObjectClass* target = avnObjectById(id);
  auto* motion = avnInterfaceOf<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
  auto* info = avnInterfaceOf<ObjectInfoClass>(target, OBJECT_KIND_INFO);
  auto* signature = avnInterfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE);
  // A lock whose object cannot be had counts as none.
  if (!motion || !info || !signature) return;
  s.lockedTargetId = id;
  s.lockedTarget = target;
  s.targetMotion = motion;
  s.targetInfo = info;
  signature->GetCenter(&s.targetPosition);
}

void HudClass::Draw() {
  HudStateClass& s = g_Hud;
  // Cleared before the first early return, so a frame without an aircraft or with the HUD faded
  // out reports no solution or impact point.
  s.solutionActive = 0;
  s.impactValid = 0;
  m_LastPass = -1;
  if (!BindFrame()) return;
  if (!s.gunsight) {
    void* item = nullptr;
    s.gunsight = s.info->GetObjectValue(HUD_ITEM_GUNSIGHT, &item) ? static_cast<const GunsightDataClass*>(item) : nullptr;
    item = nullptr;
    s.gun = s.info->GetObjectValue(HUD_ITEM_GUN, &item) ? static_cast<const GunTypeRecord*>(item) : nullptr;
  }
  s.motion->GetOrientation(&s.orientation);
  s.camera->GetOrientation(&s.cameraOrientation);
  // Faded in over the last 36.87 degrees from the nose, gone beyond.
  float f = (s.orientation.row[1].Dot(s.cameraOrientation.row[1]) - 0.8f) * 5.0f;
  // The dot product is the cosine between nose and view: 0.9 gives half the alpha, 0.8 or less
  // ends the pass before any symbol runs.
  if (!(f > 0.0f)) return;
  s.colour = s.baseColour;
  s.colour.alpha = s.baseColour.alpha * f;

  s.motion->GetPosition(&s.position);
  s.motion->GetAngles(&s.angles);
  s.guidanceKind = s.info->GetState(HUD_STATE_GUIDANCE);
  s.weaponClass = s.info->GetState(HUD_STATE_WEAPON_CLASS);
  s.alpha = s.info->GetValue(HUD_VALUE_ALPHA);
  s.sideslip = s.info->GetValue(HUD_VALUE_SIDESLIP);
  s.zoom = s.camera->GetLodFactor();

  CameraParams* p = s.params;
  const int32_t lc = p->left, tc = p->top, rc = p->right, bc = p->bottom;
  float hw = float(rc - lc) * 0.5f, hh = float(bc - tc) * 0.5f;
  // The rectangle grows about the centre of the view: a left edge at 200 with half width 500 and
  // zoom 2 moves to -100, which the clipping below brings back to the camera's edge.
  int32_t l = truncPixel((float(m_Viewport[0]) - hw) * s.zoom + hw);
  int32_t r = truncPixel((float(m_Viewport[2]) - hw) * s.zoom + hw);
  int32_t t = truncPixel((float(m_Viewport[1]) - hh) * s.zoom + hh);
  int32_t b = truncPixel((float(m_Viewport[3]) - hh) * s.zoom + hh);

  // The HUD stays on the aircraft while the head turns.
  VectorClass d = hudToBody(s.cameraOrientation.row[1]);
  float pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
  float heading = std::atan2(d.x, d.y);
  float fov = p->fov;
  // Widens the field of view from 4:3 to the real aspect by way of the half-angle tangent: 60
  // degrees at 1.7778 become about 75.2.
  if (p->flags & CAMERA_KEEP_4_3_VERTICAL) fov = std::atan(std::tan(fov * 0.008726646f) * p->aspect * 0.75f) * 114.59156f;
  if ((p->flags & CAMERA_TRIPLE_WIDTH) && fov > 60.0f) fov = 60.0f;
  float th = std::tan(fov * 0.008726646f);
  float tv = th / p->aspect;
  // Tripled after tv is taken, as the vertical tangent must come from a single screen's aspect.
  if (p->flags & CAMERA_TRIPLE_WIDTH) th *= 3.0f;
  float pv = float(bc + 1) / tv * 0.5f, ph = float(rc + 1) / th * 0.5f;
  // The HUD moves against the head: looking right shifts it left, looking up shifts it down. With
  // ph 866, a heading of 10 degrees gives about -153 pixels. The vertical shift uses the slant
  // distance, which grows with the sideways shift.
  float dx = -std::tan(heading) * ph;
  float dy = std::tan(pitch) * std::sqrt(dx * dx + pv * pv);
  l += truncPixel(dx);
  r += truncPixel(dx);
  t += truncPixel(dy);
  b += truncPixel(dy);
  s.boresightPixel[0] = (m_BoresightOffset[0] + 0.5f) * float(rc + 1) + dx;
  s.boresightPixel[1] = (m_BoresightOffset[1] + 0.5f) * float(bc + 1) + dy;
  s.boresightFraction[0] = s.boresightPixel[0] / s.screenWidth;
  s.boresightFraction[1] = s.boresightPixel[1] / s.screenHeight;

  int visible = 1;
  // An edge beyond the camera's rectangle is pulled in; the HUD counts as out of view when it lies
  // wholly past one side.
  if (l < lc) l = lc; else if (l >= rc) visible = 0;
  if (r > rc) r = rc; else if (r <= lc) visible = 0;
  if (t < tc) t = tc; else if (t >= bc) visible = 0;
  if (b > bc) b = bc; else if (b <= tc) visible = 0;

  float yScale = s.k * s.sx * s.screenHeight;
  s.inverseYScale = 1.0f / yScale;
  s.inverseXScale = 1.0f / (s.sx * s.screenWidth);
  s.xScale = s.sx * s.screenWidth * s.zoom;
  s.yScale = yScale * s.zoom;

  ReadLockedTarget();
  ListClass* list = ListOfMode(s.info->GetState(HUD_STATE_HUD_MODE));
  m_LastList = list;
  GFXInterface* gfx = g_Avn.gfx;
  if (!visible || !gfx) {
    m_LastPass = 0;
    for (int more = list->First(); more; more = list->Next()) static_cast<HudSymbolClass*>(list->GetCurrent())->Update();
    return;
  }
  m_LastPass = 1;
  m_DrawnViewport[0] = l, m_DrawnViewport[1] = t, m_DrawnViewport[2] = r, m_DrawnViewport[3] = b;
  // The camera's own viewport record is edited, so the running pass is ended first and a new one
  // begun with the smaller rectangle.
  gfx->gfxEndRender();
  p->left = l, p->top = t, p->right = r, p->bottom = b;
  gfx->gfxBeginRender(1);
  gfx->gfxSetFont(m_Font);
  gfx->gfxSetTextColor(&s.colour);
  for (int more = list->First(); more; more = list->Next()) static_cast<HudSymbolClass*>(list->GetCurrent())->Draw();
  gfx->gfxEndRender();
  // Without putting the edges back, the rest of the scene would be clipped to the HUD, and the
  // next frame would take the clipped rectangle for the full view.
  p->left = lc, p->top = tc, p->right = rc, p->bottom = bc;
  gfx->gfxBeginRender(1);
}
