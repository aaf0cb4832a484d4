/*
 * Runs an aircraft's cockpit: the selected seat and its model, the pilot's head motion, the
 * instruments, the cockpit light and the gunsight. Attach comes first, then SelectSeat picks the
 * seat that most of the other methods read; without a seat they return 0 or fall back to the
 * body's own axes. Update moves the head and stores an eye offset, which GetViewPosition applies
 * later. Draw reads aircraft state through InstrumentValue and WeaponValue, maps it through each
 * item's value table in DriveInstrument, and places the model before rendering it.
 */
#include "AircraftCockpit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AircraftModule.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "JetbodyClass.h"
#include "ListSettings.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "PlayerData.h"
#include "RigidBodyClass.h"
#include "Text.h"
#include "TimeClass.h"
#include "VectorMath.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/vmg.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "weapons/AircraftGuns.h"
#include "weapons/Gunsight.h"
#include "weapons/StationAccess.h"
#include "weapons/WeaponStation.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

// Digits 0..4 on the first row of the digit texture, 5..9 on the second, the blank below.
const float kDigits[11][2] = {{0.0f, 0.0f},         {0.1953125f, 0.0f},      {0.390625f, 0.0f},
                              {0.5859375f, 0.0f},   {0.78125f, 0.0f},        {0.0f, 0.296875f},
                              {0.1953125f, 0.296875f}, {0.390625f, 0.296875f}, {0.5859375f, 0.296875f},
                              {0.78125f, 0.296875f}, {0.0f, 0.59375f}};

// Brings an angle in radians into one positive turn. fmod keeps the sign of its argument, hence
// the correction: -0.5 becomes about 5.78.
float wrap(float a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}
// The same angle as a signed one, at most half a turn either way: 4.0 becomes about -2.28, while
// kPi itself stays positive.
float wrapSigned(float a) {
  a = wrap(a);
  return a > kPi ? a - kTwoPi : a;
}

// X modulo a whole number n of display units: 0 for X <= 0.
double unitMod(double x, long long n) {
  // The test is written as !(x > 0) so that NaN gives 0 as well. Only the whole part is reduced
  // and the fraction survives: x = 1234.5 with n = 1000 gives 234.5, which lets a pointer move
  // smoothly between units.
  if (!(x > 0) || n <= 0) return 0.0;
  const long long whole = static_cast<long long>(x);
  return x - double(whole / n * n);
}

// Truncates toward zero. Values that are not finite or do not fit a long long become 0, because
// converting them would be undefined behaviour.
long long whole(double x) { return std::isfinite(x) && std::fabs(x) < 9e18 ? static_cast<long long>(x) : 0; }

// Entry i of the loadout bytes, copied out so that its alignment in the buffer does not matter.
// With no flight state or an index out of range the caller gets an empty entry: ids of -1 and a
// quantity of 0.
LoadoutStationClass loadoutEntry(const AircraftFlightState* f, int i) {
  LoadoutStationClass e{-1, -1, 0, 0};
  if (f && i >= 0 && i < MISSION_STATIONS) std::memcpy(&e, f->loadout + i * sizeof e, sizeof e);
  return e;
}

// For an animation the result is a sequence number and not a node. DriveInstrument treats -1 as
// nothing to drive in both cases.
int nodeOf(const InstrumentItemClass& item, const CockpitInstrumentClass& in) {
  return item.movementType == INSTRUMENT_ANIMATION ? item.sequence : in.nodes[0];
}

}  // namespace

// Piecewise linear look-up, held at the end positions outside the table; the values must ascend.
// With values 0, 100, 200 and positions 0, 1, 3, an input of 150 gives 1 + 0.5 * 2 = 2. An empty
// table passes v through unchanged.
float ckpMapInstrumentValue(const InstrumentItemClass& item, float v) {
  const int n = std::clamp(item.pairCount, 0, INSTRUMENT_MAX_PAIRS);
  const float* s = item.values;
  const float* p = item.positions;
  if (n == 0) return v;
  // A single pair is a switch and not a curve: 0 up to and including the threshold, the pair's
  // position above it.
  if (n == 1) return v <= s[0] ? 0.0f : p[0];
  if (v <= s[0]) return p[0];
  if (v >= s[n - 1]) return p[n - 1];
  for (int i = 1; i < n; ++i) {
    if (v < s[i]) {
      const float span = s[i] - s[i - 1];
      return span != 0.0f ? p[i - 1] + (v - s[i - 1]) / span * (p[i] - p[i - 1]) : p[i - 1];
    }
  }
  // Reached when the comparisons above fail, as they do for NaN.
  return 0.0f;
}

// Digit 10 is the blank. Other numbers outside 0 to 9 give null, so the caller has to test the
// result.
const float* ckpDigitOffset(int digit) { return digit >= 0 && digit <= 10 ? kDigits[digit] : nullptr; }

AircraftCockpitClass::~AircraftCockpitClass() { ReleaseModel(); }

// Clears m_Model without releasing it, so a model taken by SelectSeat must be released before
// attaching again. No seat is selected afterwards, and SeatFile returns null until SelectSeat
// runs. The peak load starts at 1, the load of level flight.
void AircraftCockpitClass::Attach(const void* data, ObjectStateBlock* owner) {
  m_Data = static_cast<AircraftCockpitDataClass*>(const_cast<void*>(data));
  m_Owner = owner;
  m_Model = nullptr;
  m_Seat = nullptr;
  m_SeatIndex = -1;
  m_External = nullptr;
  m_PeakLoad = 1.0f;
}

// The file's record for the selected seat, found by the same index as m_Seat in m_Data. Null when
// there is no file, no seat is selected, or the file holds fewer seats than the index needs.
CockpitSeatFileData* AircraftCockpitClass::SeatFile() {
  CockpitFileData* f = m_Data ? m_Data->file : nullptr;
  return f && m_SeatIndex >= 0 && m_SeatIndex < f->seatCount ? &f->seats[m_SeatIndex] : nullptr;
}

// Overwrites m_Model, so a previous instance must already be released; ChangeSeat does that. A
// seat with model id -1 is still selected and its view and limits work, but nothing is rendered
// for it.
void AircraftCockpitClass::SelectSeat(int index) {
  if (!m_Data || index < 0 || index >= m_Data->seatCount) return;
  m_SeatIndex = index;
  m_Seat = &m_Data->seats[index];
  GFXInterface* gfx = g_ObjWorld.gfx;
  m_Model = gfx && m_Seat->modelId != -1 ? gfx->gfxCreateModelInstance(m_Seat->modelId) : nullptr;
  ResetHead();
}

// Drops the seat together with the model, so the view falls back to the body's position and
// orientation until a seat is selected again. The pointer is cleared even when the graphics
// interface is gone.
void AircraftCockpitClass::ReleaseModel() {
  if (m_Model && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&m_Model);
  m_Model = nullptr;
  m_Seat = nullptr;
  m_SeatIndex = -1;
}

void AircraftCockpitClass::Release() { ReleaseModel(); }

// Leaves m_EyeOffset as it is; UpdateHead clears that itself when the cockpit view is left.
void AircraftCockpitClass::ResetHead() {
  m_HeadPosition = m_HeadVelocity = {0, 0, 0};
  m_BobPhase = 0;
}

// The index is checked here as well as in SelectSeat, because after ReleaseModel a refused index
// would leave the aircraft with no seat at all.
void AircraftCockpitClass::ChangeSeat(int index) {
  if (!m_Data || index < 0 || index >= m_Data->seatCount) return;
  ReleaseModel();
  SelectSeat(index);
}

// An amplitude of zero or less turns the bob off. The frequency is multiplied by time and passed
// straight to a cosine, so it is in radians per second.
void AircraftCockpitClass::SetHeadBob(float amplitude, float frequency) {
  m_BobAmplitude = amplitude;
  m_BobFrequency = frequency;
}

// Without a body, *out is left untouched, so the caller should have it initialised.
void AircraftCockpitClass::GetViewOrientation(MatrixClass* out) {
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!out || !body) return;
  // The camera takes it as the eye's world orientation: the seat's view turned with the jet.
  if (m_Seat)
    body->BodyToWorldMatrix(*out, m_Seat->viewOrientation);
  else
    *out = body->orientation;
}

PositionClass* AircraftCockpitClass::GetViewPosition(PositionClass* out) {
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!out || !body) return out;
  if (m_Seat)
    body->BodyToWorldPoint(*out, m_Seat->position);
  else
    *out = body->position;
  // The offset is in world axes and is subtracted, so its signs are opposite to the eye's
  // movement: the "- d * cockpitOffsetDist" in UpdateHead ends up moving the eye forward along the
  // camera's look.
  out->x -= m_EyeOffset.x;
  out->y -= m_EyeOffset.y;
  out->z -= m_EyeOffset.z;
  return out;
}

// The peak never falls until Attach sets it back to 1. The finite test matters because one
// infinite load factor would otherwise stay as the peak for good.
void AircraftCockpitClass::Update() {
  if (AircraftFlightState* f = acftFlightState(m_Owner)) {
    // The peak load the "MAX_G" instrument shows follows the load factor.
    if (std::isfinite(f->loadFactor)) m_PeakLoad = std::max(m_PeakLoad, f->loadFactor);
  }
  UpdateHead();
}

// A damped spring carries the head in body axes; bob, look-around lift and the forward shift are
// then added to the result and not to the spring's state, so they do not feed back into the next
// frame.
void AircraftCockpitClass::UpdateHead() {
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!m_Model || !body) return;
  // Outside the cockpit view the spring is put to rest, so that coming back does not start with a
  // leftover swing.
  if (!g_ObjWorld.vmg || !g_ObjWorld.vmg->vmgIsCockpitView()) {
    ResetHead();
    m_EyeOffset = {0, 0, 0};
    return;
  }
  const JetbodyListSettings& s = g_ListSettings;
  const float dt = m_Owner->frameTime;
  // A stopped or invalid frame time keeps the last eye offset. The negated comparison also catches
  // NaN, which would otherwise spread into the head's position and stay there.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  VectorClass& p = m_HeadPosition;
  VectorClass& v = m_HeadVelocity;
  // The body's acceleration shifts the position alone; the velocity picks it up through the spring
  // force computed from the shifted position.
  p = p + body->bodyAcceleration * (dt * dt * s.headAccelFactor * 0.5f);
  // A mass of one on a spring with a damper.
  const VectorClass force = p * -s.headSpringFactor - v * s.headDampingFactor;
  // The velocity is advanced first and the position then uses the new velocity. In the opposite
  // order an explicit step would feed energy into the spring, and a lightly damped head would
  // swing ever wider.
  v = v + force * dt;
  p = p + v * dt;
  float* pp[3] = {&p.x, &p.y, &p.z};
  float* vv[3] = {&v.x, &v.y, &v.z};
  for (int k = 0; k < 3; ++k) {
    // Each axis stops at the limit and bounces back with 70 % of its speed: with a limit of 0.1, a
    // position of 0.12 at speed 0.5 becomes 0.1 at speed -0.35.
    if (*pp[k] < -s.headMoveLimit || *pp[k] > s.headMoveLimit) {
      *pp[k] = std::clamp(*pp[k], -s.headMoveLimit, s.headMoveLimit);
      *vv[k] *= -0.7f;
    }
  }
  if (m_BobAmplitude > 0) m_BobPhase += dt * m_BobFrequency;
  VectorClass o = p * m_HeadMotionScale;
  if (m_BobAmplitude > 0) o.z += m_BobAmplitude * std::cos(m_BobPhase);
  const MatrixClass& r = body->orientation;
  o = o + r.row[0] * (body->angularVelocity.y * s.headRollFactor);
  const VectorClass& d = g_Jetbody.cameraOrientation.row[1];
  // The dot product is 1 looking along the nose, 0 abeam and -1 straight back, so the change is
  // nothing, one and two times lookAroundHeight. As the offset is subtracted later, a positive
  // height raises the eye.
  o.z -= (1.0f - r.row[1].Dot(d)) * s.lookAroundHeight;
  const VectorClass world = r.row[0] * o.x + r.row[1] * o.y + r.row[2] * o.z;
  m_EyeOffset = world - d * s.cockpitOffsetDist;
}

// The external node is switched only after ResolveNodes has supplied both the model and the node
// id; an id of -1 means that the seat hides nothing.
void AircraftCockpitClass::SetActive(int flag) {
  if (m_Model) {
    if (m_External && m_Seat && m_Seat->hideExternalNodeId != -1) {
      m_External->SetNodeTreeState(m_Seat->hideExternalNodeId, flag ? MODEL_NODE_HIDDEN : MODEL_NODE_SHADOW_ONLY);
      if (!flag) {
        m_Active = 0;
        return;
      }
    }
    if (flag && !IsOpenCockpit()) m_Model->Render();
  }
  m_Active = flag;
}

int AircraftCockpitClass::UpdateView() {
  // The camera asks for the cockpit view; the sight itself is drawn in the cockpit's pass.
  m_Active = 1;
  return 0;
}

// The instruments are driven and the model placed before it is rendered, so the picture shows this
// frame's values. Both happen even when show is 0; that flag holds back just the cockpit's own
// rendering.
void AircraftCockpitClass::Draw(int show) {
  if (m_Model) {
    UpdateInstruments();
    PlaceModel();
    if (show) {
      if (IsOpenCockpit()) m_Model->SetCastShadow(g_Jetbody.options.shadow);
      m_Model->Render();
    }
  }
  // The sight and the HUD (the sight's drawing runs the avionics' HUD) come in the cockpit's
  // pass, over the cockpit; they stay when the cockpit is hidden or its model did not load.
  if (RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr) DrawGunsight(body->orientation, m_Active);
}

// Returns 1 when the sight was drawn and 0 for an aircraft that is not the player's. The sight's
// view is shared, so each field is written anew on every call, with 0 where the jet, flight state
// or flight control is absent.
int AircraftCockpitClass::DrawGunsight(const MatrixClass& orientation, int suppress) {
  // The module's one sight serves the player's aircraft.
  if (!m_Owner || !(m_Owner->status & STATUS_PLAYER)) return 0;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  JetbodyClass* jet = dynamic_cast<JetbodyClass*>(m_Owner->object);
  GunsightAircraftView& v = g_Gunsight.View();
  v.hudMode = jet ? jet->Commands().hudMode : 0;
  v.weaponKind = static_cast<int16_t>(jet ? jet->GetWeaponKind() : 0);
  v.wheelsOnGround = f ? f->wheelsOnGround : 0;
  v.gunBoresight = f && f->flightControl ? f->flightControl->GetGunBoresightAngle() : 0.0f;
  v.rocketBoresight = f && f->flightControl ? f->flightControl->GetRocketBoresightAngle() : 0.0f;
  v.avionicsOption = g_Jetbody.options.avionics;
  // The sight is fixed to the seat's view, not to where the head looks.
  MatrixClass axes = orientation;
  if (m_Seat) fmatMultiply(&axes, &orientation, &m_Seat->viewOrientation);
  g_Gunsight.Draw(axes.row[0], axes.row[1], axes.row[2], m_Seat ? m_Seat->viewAngles.x : 0.0f, suppress);
  return 1;
}

// The model is positioned relative to the camera and not by world coordinates. The seat's own
// offset is taken off the eye point before turning it with the body, while the model keeps the
// body's orientation and not the seat's view.
void AircraftCockpitClass::PlaceModel() {
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!m_Model || !m_Seat || !body) return;
  VectorClass turned;
  body->BodyToWorldVector(turned, m_Seat->position - m_Seat->offset);
  const VectorClass at = m_Owner->cameraRelative + turned;
  m_Model->SetPosition(&at);
  m_Model->SetOrientation(&body->orientation);
}

// Call this with the external model before SetActive. The node ids are written into the attached
// data itself, so another cockpit attached to the same data sees them too.
void AircraftCockpitClass::ResolveNodes(ModelClass* model) {
  if (!m_Data || !model) return;
  m_External = model;
  for (int i = 0; i < m_Data->seatCount; ++i) {
    CockpitSeatViewClass& seat = m_Data->seats[i];
    seat.hideExternalNodeId = seat.hideExternalNodeName[0] ? model->FindNode(seat.hideExternalNodeName) : -1;
  }
}

// Each output may be null. Without a seat the result is 0 and the outputs keep their old contents.
int AircraftCockpitClass::GetClipDistances(float* externalNear, float* internalFar, float* internalNear) {
  if (!m_Seat) return 0;
  if (externalNear) *externalNear = m_Seat->externalNearClip;
  if (internalFar) *internalFar = m_Seat->internalFarClip;
  if (internalNear) *internalNear = m_Seat->internalNearClip;
  return 1;
}

int AircraftCockpitClass::GetHeadLimits(const VectorClass* view, float* maxYaw, float* minYaw, float* maxPitch,
                                        float* minPitch) {
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!m_Seat) return 0;
  if (maxYaw) *maxYaw = m_Seat->maxYaw;
  if (minYaw) *minYaw = m_Seat->minYaw;
  if (maxPitch) *maxPitch = m_Seat->maxPitch;
  if (minPitch) {
    // Looking forward the front limit, looking back the rear one, blended between.
    float c = 1.0f;
    // Without a view or a body the front limit applies. Otherwise c is the cosine between look and
    // nose, and (c + 1) / 2 is the weight of the front limit: with -0.6 in front and -0.2 behind,
    // looking abeam (c = 0) gives -0.4.
    if (view && body) {
      const float p = view->x, h = view->y;
      // The view's x is the pitch and its y the heading, measured from world +y toward +x; a
      // heading of 0 at level pitch gives (0, 1, 0).
      const VectorClass look{std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p)};
      c = look.Dot(body->orientation.row[1]);
    }
    *minPitch = m_Seat->minPitchRear + (c + 1.0f) * 0.5f * (m_Seat->minPitchFront - m_Seat->minPitchRear);
  }
  return 1;
}

// Sets x and z only; y keeps whatever the caller put there. Unlike the other limit getters, this
// one refuses a null output.
int AircraftCockpitClass::GetMovementLimits(VectorClass* min, VectorClass* max) {
  if (!m_Seat || !min || !max) return 0;
  min->x = m_Seat->minMovementX;
  min->z = m_Seat->minMovementZ;
  max->x = m_Seat->maxMovementX;
  max->z = m_Seat->maxMovementZ;
  return 1;
}

int AircraftCockpitClass::IsOpenCockpit() { return m_Seat ? m_Seat->openCockpit : 0; }
int AircraftCockpitClass::IsExternalViewBlocked() { return m_Seat ? m_Seat->noExternalView : 0; }

// ---- instruments -----------------------------------------------------------------------------

void AircraftCockpitClass::LightCockpit(LightClass* light, const MatrixClass& view, float lightLevel, LightClass* sun) {
  // The light's data is edited in place through the pointer GetData returns and then submitted at
  // the eye. The values set first serve a seat without a light of its own; such a light points
  // along the view.
  LightData* d = nullptr;
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!light || !body || !light->GetData(&d) || !d) return;
  d->type = 2;
  d->diffuse[0] = d->diffuse[1] = d->diffuse[2] = 1.0f;
  d->innerSpotAngle = 50;
  d->outerSpotAngle = 60;
  d->range = 2.0f;
  MatrixClass turn = view;
  const CockpitSeatViewClass* seat = m_Seat;
  if (seat && seat->lightRange > 0.0f) {
    d->range = seat->lightRange;
    d->innerSpotAngle = int16_t(seat->lightInnerCone);  // degrees, as the file gives them
    d->outerSpotAngle = int16_t(seat->lightOuterCone);
    // The seat's light axes (body axes) turned with the aircraft.
    const MatrixClass& o = body->orientation;
    for (int r = 0; r < 3; ++r) {
      const VectorClass& l = seat->lightOrientation.row[r];
      turn.row[r] = o.row[0] * l.x + o.row[1] * l.y + o.row[2] * l.z;
    }
  }
  // The night lamp needs a seat with its own light and a light level at or below the seat's
  // threshold. Otherwise the cone carries a share of the sun's colour, or of white when no sun is
  // given.
  if (seat && seat->lightRange > 0.0f && lightLevel <= seat->nightLightOn) {
    for (int k = 0; k < 3; ++k) d->diffuse[k] = seat->nightLightColor[k] * seat->diffuseLightFactor;
  } else {
    LightData* s = nullptr;
    const float* colour = sun && sun->GetData(&s) && s ? s->diffuse : nullptr;
    // Less of the sun comes in the more the view looks into it.
    float share = 0.5f;
    if (s) {
      const VectorClass toSun{-s->direction[0], -s->direction[1], -s->direction[2]};
      // The sun's direction was negated above to point toward it. Up to a cosine of 0.5 the share
      // stays 0.5, then it falls without a jump: 0.8 gives 0.5 * 0.7 = 0.35, and looking straight
      // into the sun gives 0.25.
      const float along = toSun.Dot(view.row[1]);
      if (along > 0.5f) share *= 1.0f - (along - 0.5f);
    }
    for (int k = 0; k < 3; ++k) d->diffuse[k] = (colour ? colour[k] : 1.0f) * share;
  }
  const VectorClass eye{0.0f, 0.0f, 0.0f};  // the scene is the camera's: the eye is its origin
  light->SubmitAt(&eye, &turn);
}

// Gathers what comes from the route and the mission clock. What is unavailable stays 0.
CockpitWorldValues AircraftCockpitClass::WorldValues() const {
  CockpitWorldValues w{};
  // The navigation point and the course of the route the controller follows (its leader's point
  // when it flies in formation); without a route both stay 0.
  ObjectAIClass* route = m_Owner ? m_Owner->controller : nullptr;
  PositionClass point{};
  if (route && m_Owner->body && route->GetCurrentWaypointPosition(&point)) {
    // The differences are taken in double before narrowing to float, which keeps precision far
    // from the origin. The bearing runs from +y toward +x: dx = 3000 and dy = 4000 give a range of
    // 5000 and a bearing of about 0.64. Height is left out.
    const double dx = point.x - m_Owner->body->position.x, dy = point.y - m_Owner->body->position.y;
    w.bearing = wrap(float(std::atan2(dx, dy)));
    w.range = float(std::sqrt(dx * dx + dy * dy));
  }
  if (route) w.course = route->GetRouteFloat();
  if (MSNInterface* msn = g_ObjWorld.msn) {
    TimeClass t;
    if (msn->msnGetCurrentTime(&t)) {
      w.hours = t.m_Hour;
      w.minutes = t.m_Minute;
      w.seconds = t.m_Second;
    }
  }
  return w;
}

// Item k of the seat and instrument k of the file describe the same gauge, so the two lists must
// keep the same order; the smaller count bounds the loop. The world values are read once, so the
// hands of one clock agree within a frame.
void AircraftCockpitClass::UpdateInstruments() {
  CockpitSeatFileData* file = SeatFile();
  if (!m_Seat || !file) return;
  const CockpitWorldValues w = WorldValues();
  const int n = std::min(m_Seat->instrumentCount, file->instrumentCount);
  for (int k = 0; k < n; ++k) {
    const InstrumentItemClass& item = m_Seat->instruments[k];
    const CockpitInstrumentClass& in = file->instruments[k];
    if (item.movementType == INSTRUMENT_NONE) continue;
    // The map needs two coordinates from one position, so it is handled here and skips the
    // single-value path below. Its v offset runs against world y. With both factors at 0.00001,
    // the position (50000, 50000) gives an offset of (0, 0).
    if (item.movementType == CKP_MOVEMENT_MOVING_MAP) {
      RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
      if (m_Model && in.nodes[0] != -1 && body) {
        const float uv[2] = {float(body->position.x) * item.values[1] - 0.5f,
                             0.5f - float(body->position.y) * item.values[2]};
        m_Model->SetNodeTextureOffset(in.nodes[0], uv);
      }
      continue;
    }
    // The flag says how to use the value: 1 for the normal path through the item's table, 0 for a
    // light that takes the value directly, and negative to leave the instrument as it stands.
    int flag = 1;
    const float v = InstrumentValue(item, in, w, &flag);
    if (flag < 0) continue;
    DriveInstrument(item, in, v, flag);
  }
}

// Picks a raw reading by the instrument's type; the table mapping follows in DriveInstrument.
// Types not listed here go on to WeaponValue.
float AircraftCockpitClass::InstrumentValue(const InstrumentItemClass& item, const CockpitInstrumentClass& in,
                                            const CockpitWorldValues& w, int* flag) {
  *flag = 1;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!f || !body) {
    *flag = -1;
    return 0.0f;
  }
  const int itemNumber = item.itemNumber;
  const EngineClass* const* engines = f->engines.engines;
  // Item numbers count engines from 1, and a number outside the slots means the first engine. A
  // slot may be empty, so the cases below test the pointer before using it.
  EngineClass* engine = const_cast<EngineClass*>(
      itemNumber >= 1 && itemNumber <= ACFT_ENGINE_SLOTS ? engines[itemNumber - 1] : engines[0]);
  const uint32_t flags = f->flags;
  auto control = [&](int i) { return g_PlayerControls.GetValue(i); };
  AVNInterface* avn = g_Jetbody.avn;
  switch (in.type) {
    case 0: return f->airspeed;
    case 1: return f->forwardSpeed;
    case 2: return std::hypot(body->velocity.x, body->velocity.y);
    case 3: return f->mach;
    case 4: return f->beta;
    case 5: return f->turnRate;
    case 6: return f->altitude;
    // These cases also turn the altimeter's drums or wheels on the model. The returned value is
    // for the main pointer alone.
    case CKP_PRESSURE_ALTIMETER_1:
    case CKP_PRESSURE_ALTIMETER_2:
    case CKP_PRESSURE_ALTIMETER_3: {
      float v = 0.0f;
      DrumAltimeter(item, in, &v);
      return v;
    }
    case 10: return f->heightAboveGround;
    // The item's first table value is the warning height here and not part of a mapping, so the
    // flag tells DriveInstrument to skip the table.
    case CKP_LOW_ALT_WARNING_LIGHT:
      *flag = 0;
      return f->heightAboveGround < item.values[0] ? 1.0f : 0.0f;
    case 12: return body->velocity.z;
    case 13: return f->loadFactor;
    case 14: return f->alpha;
    case CKP_ANGLE_OF_ATTACK_INDEXER: {
      *flag = 0;
      if (!(flags & FLIGHT_GEAR_DOWN) || f->wheelsOnGround > 0) return 0.0f;
      const float s1 = item.values[0], s2 = item.values[1];
      // With this flight model setting the player's lamps follow speed instead of angle of attack,
      // and the lamp's angle limits tell which lamp it is. With a stall speed of 60, the first
      // lights above 72, the second below 60 and the last from 54 to 78, so at 75 the first and
      // the last are lit together.
      if ((m_Owner->status & STATUS_PLAYER) && g_Jetbody.options.flightModel <= 0 && f->flightControl) {
        const float V = f->forwardSpeed, S = f->flightControl->GetStallSpeed();
        if (s1 <= 0 || s2 <= 0) return V > 1.2f * S;
        if (s1 >= 0.43633232f || s2 >= 0.43633232f) return V < S;
        return V >= 0.9f * S && V <= 1.3f * S;
      }
      const float a = f->alpha;
      // Limits in ascending order mean lit between them; otherwise lit outside them. With s1 = 0.3
      // and s2 = 0.1 the lamp lights above 0.3 and below 0.1.
      return s1 < s2 ? (a > s1 && a < s2) : (a > s1 || a < s2);
    }
    case 16: case 47: case 48: case 57: return 0.0f;
    case 17: return wrap(body->angles.z);
    case 18: return w.bearing;
    case 19: case 22: case 23: return m_Owner->heading;
    case 20: return wrap(w.course);
    // Wrapping after the subtraction gives the short way round: a bearing of 0.1 with a course of
    // 6.2 reads about 0.18 and not -6.1.
    case 21: return wrapSigned(w.bearing - w.course);
    case 24: return w.range;
    // With no engine these two gauges hold their last position, whereas the other engine readings
    // below fall to 0.
    case 25: case 26:
      if (!engine) {
        *flag = -1;
        return 0.0f;
      }
      return in.type == 25 ? engine->GetRPM() : engine->GetManifoldPressure();
    case 27: return f->internalFuel;
    case 29: return f->fuelQuantity;
    case 30: return engine ? engine->GetFuelFlow() : 0.0f;
    case 31: return f->inletTemperature;
    case 32: return engine ? engine->GetGasTemperature() : 0.0f;
    case 33: return engine ? engine->GetNozzlePosition() : 0.0f;
    case 34: return engine ? engine->GetOilPressure() : 0.0f;
    case 40: return (flags & FLIGHT_WARNING) ? 1.0f : 0.0f;
    case 41: return (f->systemFlags & SYSFLAG_GEAR_IN_TRANSIT) ? 1.0f : 0.0f;
    case 42: return engine && engine->IsInletTooHot() ? 1.0f : 0.0f;
    case 43: return engine && (engine->IsInletTooHot() || engine->IsBurning()) ? 1.0f : 0.0f;
    case 44: return engine && engine->IsBurning() ? 1.0f : 0.0f;
    case 52: {
      if (!avn) return 0.0f;
      const int mode = avn->avnGetRadarMode();
      if (itemNumber == -1) return float(mode);
      // Item 8 is lit in modes 1 to 4 as well as in its own mode.
      return itemNumber == mode || (itemNumber == 8 && mode >= 1 && mode <= 4) ? 1.0f : 0.0f;
    }
    case 54: return (flags & FLIGHT_WEAPONS_SAFE) ? 0.0f : 1.0f;
    case 58: return control(0);
    case 59: return control(1);
    case 60: return control(2);
    // Items 0 to 3 read controls 4 to 7; other item numbers read control 3.
    case 61: return control(itemNumber >= 0 && itemNumber <= 3 ? itemNumber + 4 : 3);
    case 62: return control(8);
    case 63:
      if (!(flags & FLIGHT_GEAR_DOWN)) return 0.0f;
      // Item -1 follows the gear selection at once; other items wait until the gear has finished
      // moving.
      return itemNumber == -1 ? 1.0f : (f->systemFlags & SYSFLAG_GEAR_IN_TRANSIT) ? 0.0f : 1.0f;
    case 64: return (flags & FLIGHT_AIRBRAKE) ? 1.0f : 0.0f;
    case 65: return (flags & FLIGHT_WHEEL_BRAKES) ? 1.0f : 0.0f;
    // The minutes move the hour hand between hours: 15:30 gives 3.5. Hour 0 stays 0 and 12 stays
    // 12, so the item's table has to cover values up to just under 13.
    case 66: return (flags & FLIGHT_FLAPS_1) ? 1.0f : (flags & FLIGHT_FLAPS_2) ? 2.0f : 0.0f;
    case 67: return (flags & FLIGHT_HOOK_DOWN) ? 1.0f : 0.0f;
    case 74: return float(w.seconds);
    case 75: return float(w.minutes) + float(w.seconds) * 0.0166667f;
    case 76: return float(w.hours > 12 ? w.hours - 12 : w.hours) + float(w.minutes) * 0.0166667f;
    case 81: return wrapSigned(body->angles.x);
    case 82: return wrapSigned(body->angles.z);
    case 83: return m_PeakLoad;
    case 84:
      if (itemNumber < 1 || itemNumber > OBJECT_MAX_ANIMATIONS) {
        *flag = -1;
        return 0.0f;
      }
      return m_Owner->animationPositions[itemNumber - 1];
    case 85: return engine && engine->IsAfterburnerOn() ? 1.0f : 0.0f;
    default: return WeaponValue(item, in, flag);
  }
}

float AircraftCockpitClass::WeaponValue(const InstrumentItemClass& item, const CockpitInstrumentClass& in, int* flag) {
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const JetbodyClass* jet = m_Owner ? dynamic_cast<const JetbodyClass*>(m_Owner->object) : nullptr;
  // The weapon panel reads the aircraft's stations and selections; a stand-in owner has none.
  if (!f || !jet) {
    *flag = -1;
    return 0.0f;
  }
  const AircraftCommandState& c = const_cast<JetbodyClass*>(jet)->Commands();
  const int itemNumber = item.itemNumber;
  const uint32_t flags = f->flags;
  const bool safe = (flags & FLIGHT_WEAPONS_SAFE) != 0;
  const int kind = jet->GetWeaponKind();
  const int selected = jet->GetSelectedStation();
  const WeaponTypeRecord* store = JetbodyInfoTable::SelectedStoreType(jet);
  const WeaponStationClass* station = acftStationByIndex(jet, selected);
  const bool locked = station && station->IsLocked();
  AVNInterface* avn = g_Jetbody.avn;
  const float minRange = jet->GetWeaponMinRange(), maxRange = jet->GetWeaponMaxRange();
  // Fills the range and returns true only while a target is locked. Callers put it before their
  // comparisons in the same && chain, so the range is never compared before it is set.
  auto lockedRange = [&](float* range) {
    if (!avn || avn->avnGetLockedTargetID() == -1) return false;
    *range = avn->avnGetTargetRange();
    return true;
  };
  auto stationState = [&](int i) { return i >= 0 && i < ACFT_MAX_STATIONS ? c.stations[i].state : 0; };
  switch (in.type) {
    // A station's item shows that station's tank. Other item numbers show the external total,
    // found as total less internal fuel and kept from going below zero.
    case 28: {
      if (!(flags & FLIGHT_DROP_TANKS)) return 0.0f;
      if (itemNumber >= 1 && itemNumber <= ACFT_MAX_STATIONS) {
        const WeaponStationClass* s = acftStationByIndex(jet, itemNumber - 1);
        auto* tank = s ? dynamic_cast<const FuelTankClass*>(s->GetAttachedSystem()) : nullptr;
        return tank ? tank->GetFuel() : 0.0f;
      }
      return std::max(0.0f, f->fuelQuantity - f->internalFuel);
    }
    case 45: return itemNumber == -1 ? float(c.hudMode) : 0.0f;
    case 46: return itemNumber == -1 ? float(kind) : itemNumber == kind ? 1.0f : 0.0f;
    // An item number of 0 or less adds up the rounds of all guns; a higher one counts just the
    // group numbered one below it.
    case 49: {
      int rounds = 0;
      jet->ForEachSystem([&](SystemClass* s) {
        auto* gun = dynamic_cast<FixedGunClass*>(s);
        if (gun && (itemNumber <= 0 || gun->GetGunGroup() == itemNumber - 1)) rounds += gun->GetAmmo();
      });
      return float(rounds);
    }
    case 50:
      // The sight serves the player's aircraft and keeps the depression it set.
      return (m_Owner->status & STATUS_PLAYER) ? float(g_Gunsight.GetDepression()) : 0.0f;
    case 51:
      if (safe || kind != 1) return 0.0f;
      if (itemNumber <= 0) return float(static_cast<uint32_t>(c.gunMask));
      // Item 1 tests bit 0, so a mask of 5 lights items 1 and 3. The bound of 32 keeps the shift
      // within the width of the mask.
      return itemNumber <= 32 && (static_cast<uint32_t>(c.gunMask) >> (itemNumber - 1) & 1u) ? 1.0f : 0.0f;
    case 53:
      if (safe) return 0.0f;
      if (itemNumber == -1) return float(selected + 1);
      // For these kinds only the selected station can light its lamp. For the others each station
      // in state 2 lights its own, so several may be lit at once.
      if (kind == 2 || kind == 3 || kind == 5 || kind == 6)
        return itemNumber == selected + 1 && stationState(selected) == 2 ? 1.0f : 0.0f;
      return itemNumber >= 1 && itemNumber <= ACFT_MAX_STATIONS && stationState(itemNumber - 1) == 2 ? 1.0f : 0.0f;
    case 55: {
      float r = 0.0f;
      return kind == 3 && lockedRange(&r) && minRange < r && r < maxRange ? 1.0f : 0.0f;
    }
    case 56:
      if (!(flags & FLIGHT_DROP_TANKS)) return 0.0f;
      // Without a valid station number the lamp just reports that tanks are carried, which the
      // flag test above has already settled.
      if (itemNumber < 1 || itemNumber > ACFT_MAX_STATIONS) return 1.0f;
      return c.stations[itemNumber - 1].store && c.stations[itemNumber - 1].store->storeKind == STORE_DROP_TANK ? 1.0f
                                                                                                                 : 0.0f;
    case 80: return (f->stepFlags & STEP_ECM_ON) ? 1.0f : 0.0f;
    case 86: {
      if (itemNumber != -1 && itemNumber != kind) return 0.0f;
      bool ready = false;
      float r = 0.0f;
      // Each branch that can set ready also requires a store, which is what allows the return
      // below to read the store's guidance limit. That limit is compared with the size of the load
      // factor, so -5 counts like 5.
      if (kind == 3)
        ready = locked && lockedRange(&r) && minRange < r && r < maxRange && store && store->storeKind == STORE_MISSILE;
      else if (kind == 2)
        ready = locked && store && store->storeKind == STORE_MISSILE;
      else if (kind >= 4)
        ready = locked && store && (store->storeKind == STORE_UNGUIDED || store->storeKind == STORE_MISSILE);
      return ready && std::fabs(f->loadFactor) <= store->guidance.maneuverLimit ? 1.0f : 0.0f;
    }
    case 87: {
      float r = 0.0f;
      return kind == 3 && lockedRange(&r) && r < minRange ? 1.0f : 0.0f;
    }
    // Item -1 sums the loadout quantities of the stations in state 2: stations holding 1 and 3
    // show 4. A station number shows that station alone, and other items read 0.
    case 88: {
      if (itemNumber >= 1 && itemNumber <= MISSION_STATIONS) return loadoutEntry(f, itemNumber - 1).m_Quantity;
      if (itemNumber != -1) return 0.0f;
      // The counts are the loadout's; which stations hold the selected type, the selections'.
      int count = 0;
      for (int i = 0; i < MISSION_STATIONS; ++i)
        if (stationState(i) == 2) count += loadoutEntry(f, i).m_Quantity;
      return float(count);
    }
    case 89:
    case 90: {
      const int i = in.type == 89 ? c.rippleQuantityIndex : c.rippleIntervalIndex;
      if (!m_Data || i < 0 || i >= 16) return 0.0f;
      return float(in.type == 89 ? m_Data->rippleQuantity[i] : m_Data->rippleInterval[i]);
    }
    // Looks up the display id by the store's type name, ignoring case. Both an empty station and a
    // name absent from the file's list give -1.
    case 91: {
      const int s = itemNumber == -1 ? selected : itemNumber - 1;
      const WeaponTypeRecord* t = s >= 0 && s < ACFT_MAX_STATIONS ? c.stations[s].store : nullptr;
      if (!t) return -1.0f;
      const CockpitFileData* file = m_Data ? m_Data->file : nullptr;
      for (int k = 0; file && k < file->weaponTypeIdCount; ++k)
        if (strCompareNoCase(file->weaponTypeIds[k].name, t->name) == 0) return float(file->weaponTypeIds[k].id);
      return -1.0f;
    }
    default:
      // The displays are made at the graphics load; the warning receivers are not driven.
      *flag = -1;
      return 0.0f;
  }
}

// H is the altitude and M the last table value, both in display units. With a scale of 1 and M =
// 1000, an altitude of 4500 on the first type gives the pointer 500, the node 1 hand 450 and the
// node 2 hand 45: successive hands turn ten times slower through the same table.
void AircraftCockpitClass::DrumAltimeter(const InstrumentItemClass& item, const CockpitInstrumentClass& in,
                                         float* value) {
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const float scale = in.scale != 0.0f ? in.scale : 1.0f;
  const int n = std::clamp(item.pairCount, 0, INSTRUMENT_MAX_PAIRS);
  const double k = 1.0 / scale;
  const double M = (n > 0 ? item.values[n - 1] : 0.0) * k;
  const double H = (f ? f->altitude : 0.0f) * k;
  *value = 0.0f;
  switch (in.type) {
    case CKP_PRESSURE_ALTIMETER_1: {
      const long long A = whole(H);
      struct Drum {
        int node;
        long long units;
        float factor;
      } drums[] = {{in.nodes[2], whole(100 * M), 0.01f}, {in.nodes[1], whole(10 * M), 0.1f}};
      for (const Drum& d : drums)
        if (d.node != -1 && d.units > 0 && m_Model)
          m_Model->SetNodeRoll(d.node, ckpMapInstrumentValue(item, float(A % d.units) * scale * d.factor));
      const long long units = whole(M);
      *value = units > 0 ? float(A % units) * scale : 0.0f;
      break;
    }
    case CKP_PRESSURE_ALTIMETER_2: {
      CounterWheels(item, in, 1, 2, float(M), float(H));
      // Rounding a tenth of M first means a table ending below 10 display units gives 0 here, and
      // unitMod then returns 0 instead of dividing by it. With M = 1000 the pointer goes round
      // once in 1000 units.
      const long long tenth = whole(0.1 * M);
      *value = float(unitMod(H, 10 * tenth)) * scale;
      break;
    }
    case CKP_PRESSURE_ALTIMETER_3: {
      CounterWheels(item, in, 1, 3, float(M), float(H));
      // The pointer covers ten times M and the factor 0.1 brings that back into the table's range:
      // with M = 100 and a scale of 1, 4560 leaves 560 and the pointer reads 56.
      const long long units = whole(10 * M);
      *value = units > 0 ? float(whole(H) % units) * scale * 0.1f : 0.0f;
      break;
    }
    default:
      break;
  }
}

// Turns wheels from the lowest digit up; each stands on its digit and rolls to the next during the
// last tenth of the wheel below. For 1995 with a first unit of 100, the first wheel has 9.95 and
// turns to 0.95 of a revolution; the next turns to 0.1 + 0.05 = 0.15, halfway from 1 to 2.
void AircraftCockpitClass::CounterWheels(const InstrumentItemClass&, const CockpitInstrumentClass& in, int first,
                                         int count, float unit, float value) {
  // A negative carry marks the lowest wheel, which rolls by its own fraction because no wheel
  // below drives it.
  float carry = -1.0f;
  for (int i = 0; i < count && first + i < CKP_NODE_COUNT; ++i, unit *= 10.0f) {
    const int node = in.nodes[first + i];
    const long long units = whole(unit);
    // A wheel of less than one display unit would divide by nothing: it stays.
    if (node == -1 || units < 1) {
      // A zero carry stops the next wheel from rolling gradually, so it steps from digit to digit.
      carry = 0.0f;
      continue;
    }
    const double r = unitMod(value, 10 * units) / unit;
    const double d = carry >= 0.0f ? carry : r - std::trunc(r);
    double turn = std::trunc(r) * 0.1;
    if (d > 0.9) turn += d - 0.9;
    if (m_Model) m_Model->SetNodePitch(node, float(turn * -kTwoPi));
    carry = float(turn);
  }
}

// Applies one value to the node or animation the item names. Most movements pass it through the
// item's table; counters and digital displays divide it by the scale instead, and the orientation
// movements take the body's angles and ignore it.
void AircraftCockpitClass::DriveInstrument(const InstrumentItemClass& item, const CockpitInstrumentClass& in,
                                           float v, int flag) {
  const int node = nodeOf(item, in);
  if (!m_Model || node == -1) return;
  const RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  auto m = [&](float x) { return ckpMapInstrumentValue(item, x); };
  switch (item.movementType) {
    case INSTRUMENT_ROTATION_X: m_Model->SetNodePitch(node, m(v)); break;
    case INSTRUMENT_ROTATION_Y: m_Model->SetNodeRoll(node, m(v)); break;
    case INSTRUMENT_ROTATION_Z: m_Model->SetNodeHeading(node, m(v)); break;
    case INSTRUMENT_POSITION_X:
    case INSTRUMENT_POSITION_Y:
    case INSTRUMENT_POSITION_Z: {
      VectorClass d{0, 0, 0};
      const float x = m(v);
      if (item.movementType == INSTRUMENT_POSITION_X) d.x = x;
      if (item.movementType == INSTRUMENT_POSITION_Y) d.y = x;
      if (item.movementType == INSTRUMENT_POSITION_Z) d.z = x;
      m_Model->SetNodeDisplacement(node, &d);
      break;
    }
    // The clamp keeps a table that overshoots from asking for a position outside the animation's 0
    // to 1 range.
    case INSTRUMENT_ANIMATION: m_Model->SetAnimationPosition(node, std::clamp(m(v), 0.0f, 1.0f)); break;
    case INSTRUMENT_TEXTURE_U:
    case INSTRUMENT_TEXTURE_V: {
      const float x = m(v);
      const float uv[2] = {item.movementType == INSTRUMENT_TEXTURE_U ? x : 0.0f,
                           item.movementType == INSTRUMENT_TEXTURE_V ? x : 0.0f};
      m_Model->SetNodeTextureOffset(node, uv);
      break;
    }
    case INSTRUMENT_ORIENTATION:
    case INSTRUMENT_ATTITUDE: {
      if (!body) break;
      // Here a scale of 0 freezes the heading at 0, while the counters and displays read a zero
      // scale as 1.
      const float heading = item.movementType == INSTRUMENT_ORIENTATION ? body->angles.y * in.scale : 0.0f;
      MatrixClass turn;
      fmatSetHeadingPitchRoll(&turn, -heading, body->angles.x, -body->angles.z);
      m_Model->SetNodeOrientation(node, &turn);
      break;
    }
    case INSTRUMENT_STICK_ORIENTATION: {
      MatrixClass level = MatrixClass::Identity();
      m_Model->SetNodeOrientation(node, &level);
      break;
    }
    case INSTRUMENT_ANALOG_COUNTER:
      CounterWheels(item, in, 0, CKP_NODE_COUNT, 1.0f, v / (in.scale != 0.0f ? in.scale : 1.0f));
      break;
    case INSTRUMENT_DIGITAL_DISPLAY: {
      const double x = v / (in.scale != 0.0f ? in.scale : 1.0f);
      double unit = 1.0;
      for (int i = 0; i < CKP_NODE_COUNT; ++i, unit *= 10.0) {
        if (in.nodes[i] == -1) continue;
        // A digit above the number's size is blank, except the lowest, which always shows. For 305
        // the nodes from the lowest up get 5, 0, 3 and then blank. A missing node is skipped, but
        // the unit still grows, so the later digits keep their places.
        const int digit =
            i > 0 && unit > x ? 10 : int(unitMod(x, whole(10 * unit)) / unit);
        if (const float* uv = ckpDigitOffset(digit)) m_Model->SetNodeTextureOffset(in.nodes[i], uv);
      }
      break;
    }
    case INSTRUMENT_LIGHT:
      // With a table, the light is on when the mapped value is not 0. Otherwise the value is
      // truncated to a whole number first, so 0.9 leaves it dark.
      if (flag && item.pairCount > 0)
        m_Model->SetNodeVisible(node, m(v) != 0.0f);
      else
        m_Model->SetNodeVisible(node, int(v));
      break;
    default:
      break;
  }
}
