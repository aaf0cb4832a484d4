// The simple radar's plan-position picture.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DisplayKit.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ObjectWorld.h"
#include "RadarCommon.h"
#include "Sensorlite.h"
#include "Shell.h"
#include "Text.h"
#include "TextAlignment.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"

namespace sensorlite {

namespace {

// Draws the radar scope as a plan picture, own aircraft in the middle and its heading up, into a
// render target sized after the background picture. Load fetches the textures and decides through
// m_Valid whether Attach, Update and Draw do anything at all. Attach and Update store the own
// position and angles, against which Draw places the marks; mode, range, sweep angle and target
// come from the shared g_Radar. Drawing has a side effect too: air contacts that reach the scope
// are reported as detections.
constexpr float kTwoPi = 6.2831855f;
constexpr float kInnerCircle = 0.8f;  // contacts beyond 80 per cent of the range sit on it
constexpr int kNameSize = 260;
constexpr int kDestroyed = 4;  // ObjectDamageClass state

// Must follow the order of the icon enum: key i fills m_aSRTextureID[i], and the drawing picks its
// texture by enum name.
const char* const kIconKeys[SimpleRadarDisplayClass::ICON_COUNT] = {
    "FriendlyIcon",  "EnemyIcon",           "FriendlyGroundIcon",         "EnemyGroundIcon",
    "LockedTargetTexture", "TargetBracketTexture", "GroundLockedTargetTexture", "GroundTargetBracketTexture"};

// The offset from the own aircraft in its heading's frame (straight ahead up).
HudPoint2 headingFrame(const PositionClass& at, const PositionClass& own, float heading) {
  HudPoint2 rel{float(at.x - own.x), float(at.y - own.y)};
  rel.Rotate(heading);
  return rel;
}

// Where a contact at rel (d long) is drawn: on the unit circle beyond one metre, then scaled
// by its share of the range, no further out than the inner circle.
HudPoint2 markPosition(HudPoint2 rel, float d, float inverseRange) {
  if (d > 1.0f) rel.Normalize();
  // At range 40000 a contact 10000 away lands at 0.25; one at 36000 would land at 0.9 and is held
  // at 0.8. A rel of a metre or less is not normalized, which keeps a zero length out of the
  // division.
  const float r = std::clamp(d * inverseRange, 0.0f, kInnerCircle);
  return {rel.x * r, rel.y * r};
}

}  // namespace

void SimpleRadarDisplayClass::Load(IniFileClass* ini) {
  // -1 marks a texture as absent. The report after avnLoadTextures looks for it, so it must be set
  // before loading.
  m_TextureID = m_BackgroundTextureID = m_SweepTexture = m_LockBeamTexture = -1;
  for (int& t : m_aSRTextureID) t = -1;
  m_Valid = 0;
  m_TextureWidth = m_TextureHeight = 0;
  // The requests hold pointers into these names, so the buffers have to last until the report
  // below is done.
  char names[ICON_COUNT + 3][kNameSize];
  AvnTextureRequest requests[ICON_COUNT + 3];
  // The background keeps its picture: its size gives the render target's.
  ini->GetString("TextureData", "RadarTexture", "", names[0], kNameSize);
  requests[0] = {names[0], &m_BackgroundTextureID, 0};
  ini->GetString("RadarDisplay", "RadarSweepTexture", "", names[1], kNameSize);
  requests[1] = {names[1], &m_SweepTexture, 1};
  ini->GetString("RadarDisplay", "RadarLockBeamTextures", "", names[2], kNameSize);
  requests[2] = {names[2], &m_LockBeamTexture, 1};
  for (int i = 0; i < ICON_COUNT; ++i) {
    ini->GetString("RadarDisplay", kIconKeys[i], "", names[3 + i], kNameSize);
    requests[3 + i] = {names[3 + i], &m_aSRTextureID[i], 1};
  }
  avnLoadTextures(requests, ICON_COUNT + 3);
  for (const AvnTextureRequest& r : requests)
    if (*r.texture == -1 && !strIsEmpty(r.name)) shellPrintf("Sensorlite: texture %s not found; not drawn.", r.name);
  m_TextureID = avnRenderTargetFor(m_BackgroundTextureID, &m_TextureWidth, &m_TextureHeight);
  m_Valid = m_TextureID != -1 ? 1 : 0;
  if (!m_Valid) shellPrintf("Sensorlite: no radar picture (RadarTexture %s gives no render target).", names[0]);

  m_TargetIconSize = ini->GetFloat("RadarDisplay", "TargetIconSize", 0.0f);
  std::array<float, 2> p = iniGetVector2(ini, "RadarDisplay", "TextPosition");
  m_TextPosition[0] = p[0];
  m_TextPosition[1] = p[1];
  iniReadTextAlignment(&m_TextFlags, ini, "RadarDisplay");
  m_DisplayRange = 0.0f;
  m_InverseRange = 1.0f;
  m_InverseLargestRange = 0.0f;
  // The first three draws clear the target; after that the background image is laid over the
  // previous picture.
  m_ClearCounter = 3;
  m_Owner.Clear();
}

void SimpleRadarDisplayClass::TakeOwnState(BaseObjectClass* owner) {
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION);
  if (!motion) return;
  motion->GetPosition(&m_OwnPosition);
  motion->GetAngles(&m_OwnAngles);
}

void SimpleRadarDisplayClass::Attach(BaseObjectClass* aircraft) {
  if (!m_Valid) return;
  m_Owner.Set(aircraft);
  // Taken at once, so a Draw before the first Update already has a position.
  if (aircraft) TakeOwnState(aircraft);
}

void SimpleRadarDisplayClass::Update(float) {
  BaseObjectClass* owner = m_Valid ? m_Owner.Get() : nullptr;
  if (owner && owner->IsActive()) TakeOwnState(owner);
}

void SimpleRadarDisplayClass::Draw() {
  GFXInterface* gfx = g_Avn.gfx;
  if (!m_Valid || !m_Owner.Get() || !gfx) return;
  if (m_TextureID != -1) {
    SetDisplayViewport(0, 0, m_TextureWidth - 2, m_TextureHeight - 2);
    gfx->gfxSetRenderTarget(m_TextureID);
    // The picture's half extent, a pixel inside its border.
    const float u = 1.0f - 2.0f / float(m_TextureWidth), v = 1.0f - 2.0f / float(m_TextureHeight);
    const SimpleRadarState& radar = g_Radar;
    if (radar.mode == SIMPLE_RADAR_OFF) {
      // Off, the clear runs at each draw, so no old picture stays in the texture.
      gfx->gfxClearBackground();
    } else {
      m_DisplayRange = radar.currentRange;
      // Without a range nothing is inside it; without a table nothing fades with distance.
      m_InverseRange = m_DisplayRange > 0.0f ? 1.0f / m_DisplayRange : 0.0f;
      // The last table entry is taken as the largest range, so the settings have to rise through
      // the table for the fading to fit.
      const float largest = radar.rangeCount > 0 ? radar.rangeValues[radar.rangeCount - 1] : 0.0f;
      m_InverseLargestRange = largest > 0.0f ? 1.0f / largest : 0.0f;
      if (m_ClearCounter > 0) gfx->gfxClearBackground();
      gfx->gfxRestoreFpuControl();
      gfx->gfxBeginRender(1);
      gfx->gfxSetPrimitive3D(1);
      DrawDisplayImage(m_BackgroundTextureID, 0.0f, 0.0f, u, v);
      const int air = radar.mode == SIMPLE_RADAR_AA ? 1 : 0;
      auto visit = [this, air](BaseObjectClass* object) {
        DrawContact(object, air);
        return 0;
      };
      avnWalkObjects(0, 0, 1, air ? g_Avn.aircraftGroup : g_Avn.groundGroup, g_ObjWorld.flags.targetable, visit);
      DrawDisplayRotatedImage(m_SweepTexture, 0.0f, 0.0f, u, v, radar.sweepAngle);
      DrawTarget(u, v);
      DrawTexts();
      gfx->gfxEndRender();
      gfx->gfxClearSceneLists();
    }
  }
  if (m_ClearCounter > 0) --m_ClearCounter;
}

void SimpleRadarDisplayClass::DrawTarget(float u, float v) {
  const SimpleRadarState& radar = g_Radar;
  BaseObjectClass* target = radar.target.Get();
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
  if (!motion) return;
  PositionClass at{};
  motion->GetPosition(&at);
  HudPoint2 rel = headingFrame(at, m_OwnPosition, m_OwnAngles.y);
  // atan2 with x first gives a bearing clockwise from straight ahead: 0 for a target ahead, a
  // quarter turn for one to the right. The beam is drawn before the range test, so it shows even
  // when the mark does not.
  if (radar.locked) DrawDisplayRotatedImage(m_LockBeamTexture, 0.0f, 0.0f, u, v, std::atan2(rel.x, rel.y));
  const float d = std::sqrt(rel.x * rel.x + rel.y * rel.y);
  if (!(d < m_DisplayRange)) return;
  const HudPoint2 mark = markPosition(rel, d, m_InverseRange);
  const int air = radar.mode == SIMPLE_RADAR_AA;
  const float s = m_TargetIconSize;
  DrawDisplayImage(m_aSRTextureID[air ? TARGET_BRACKET : GROUND_TARGET_BRACKET], mark.x, mark.y, s, s);
  if (radar.locked) DrawDisplayImage(m_aSRTextureID[air ? LOCKED_TARGET : GROUND_LOCKED_TARGET], mark.x, mark.y, s, s);
}

void SimpleRadarDisplayClass::DrawTexts() {
  const SimpleRadarState& radar = g_Radar;
  SetDisplayFont(-1, nullptr);
  char text[32];
  // Shows the setting as the data file gives it, not the converted range.
  const int setting = radar.rangeCount > 0 ? radar.rangeSettings[std::clamp(radar.rangeIndex, 0, radar.rangeCount - 1)] : 0;
  std::snprintf(text, sizeof text, "%d", setting);
  DrawDisplayText(m_TextPosition, text, m_TextFlags);
  // The mode letters mirror the range text across the vertical centre line. Draw gets here only
  // with the radar on, so whatever is not AA is AG.
  const float letters[2] = {-m_TextPosition[0], m_TextPosition[1]};
  DrawDisplayText(letters, radar.mode == SIMPLE_RADAR_AA ? "AA" : "AG", m_TextFlags);
}

void SimpleRadarDisplayClass::DrawContact(BaseObjectClass* object, int air) {
  BaseObjectClass* owner = m_Owner.Get();
  if (!object || object == owner || !object->IsActive()) return;
  ObjectDamageClass* damage = avnInterfaceOf<ObjectDamageClass>(object, OBJECT_KIND_DAMAGE);
  // An object without damage information is skipped like a destroyed one.
  if (!damage || damage->GetDamageState() >= kDestroyed) return;
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(object, OBJECT_KIND_MOTION);
  if (!motion) return;
  PositionClass at{};
  VectorClass angles{};
  motion->GetPosition(&at);
  motion->GetAngles(&angles);
  const HudPoint2 rel = headingFrame(at, m_OwnPosition, m_OwnAngles.y);
  const float d = std::sqrt(rel.x * rel.x + rel.y * rel.y);
  if (!(d < m_DisplayRange)) return;
  const float bearing = std::atan2(rel.x, rel.y);
  const HudPoint2 centre = markPosition(rel, d, m_InverseRange);
  // Distance fades the mark: with a largest range of 80, a contact at 16 gets 1.0, one at 60 gets
  // 0.45, and the floor is 0.25.
  const float k = std::clamp(1.2f - d * m_InverseLargestRange, 0.25f, 1.0f);
  // Brightest just behind the sweep, half as bright a radian later and from there on.
  float age = std::fmod(g_Radar.sweepAngle - bearing, kTwoPi);
  // fmod keeps the sign of its first argument. Sweep 0.5 and bearing 1.0 give -0.5, which becomes
  // 5.78: the sweep passed there almost a full turn ago.
  if (age < 0.0f) age += kTwoPi;
  // At age 0.5 and k 1 the alpha is 0.75; from age 1 on it stays at 0.5.
  const float alpha = age <= 1.0f ? k * (1.0f - age * 0.5f) : k * 0.5f;
  // Without msn each contact is drawn as an enemy; otherwise a nonzero relation means friendly,
  // matching TryTarget, which accepts relation 0.
  const int friendly = g_Avn.msn && g_Avn.msn->msnGetRelation(object, owner) != 0;
  const int icon = air ? (friendly ? FRIENDLY_ICON : ENEMY_ICON) : (friendly ? FRIENDLY_GROUND_ICON : ENEMY_GROUND_ICON);
  const float s = m_TargetIconSize;
  DrawDisplayRotatedImage(m_aSRTextureID[icon], centre.x, centre.y, s, s, angles.y - m_OwnAngles.y, alpha);
  if (air) avnReportDetection(owner ? owner->GetID() : -1, object);
}

void SimpleRadarDisplayClass::Unload() {
  for (int& t : m_aSRTextureID) avnReleaseTexture(&t);
  avnReleaseTexture(&m_SweepTexture);
  avnReleaseTexture(&m_LockBeamTexture);
  avnReleaseTexture(&m_BackgroundTextureID);
  avnReleaseTexture(&m_TextureID);
  m_Valid = 0;
  m_Owner.Clear();
}

}  // namespace sensorlite
