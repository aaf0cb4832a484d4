/*
 * Keeps a small state machine that picks one of three camera slots per frame, then steers that
 * slot's camera in angles relative to the aircraft. Load must come first, because it resets the
 * slots that Attach then fills from the aircraft. Update chooses the view, sets the camera's
 * place, gimbal limits and rest angles, and PointCamera turns all this into m_CameraOrientation.
 * SetupCamera, the getters and the drawing read what the last Update left behind. Most entry
 * points do nothing while m_Texture is -1.
 */
#include "TvDisplay.h"

#include <cmath>
#include <cstring>

#include "Dir.h"
#include "DisplayKit.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kPathSize = 260;
constexpr int kOrdersMissionTarget = 62;   // SendMessage: the flight's mission target reference
constexpr int kOrdersHasMissionTarget = 63;  // SendMessage: nonzero when there is one
constexpr int32_t kCameraInfrared = 0x4;  // CameraParams::flags: an infrared picture
constexpr float kMemorySeconds = 2.0f;

// Zero and negative sizes give 1, and 100 gives 128. The cap at 1 << 30 keeps the shift from
// overflowing a signed int.
int nextPowerOfTwo(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Unit vector in aircraft axes: y is the nose, x the right and z up, so zero angles give (0, 1,
// 0). PointCamera turns such a vector back into angles with atan2.
VectorClass direction(float elevation, float azimuth) {
  float c = std::cos(elevation);
  return {std::sin(azimuth) * c, std::cos(azimuth) * c, std::sin(elevation)};
}

// A body-axes offset into world axes, added to a position.
void addBodyOffset(PositionClass* p, const MatrixClass& m, const VectorClass& v) {
  // The matrix takes aircraft axes to world axes here; PointCamera goes the other way with
  // fmatRowsDotVector.
  VectorClass w{};
  fmatMulVector(&w, &m, &v);
  p->x += w.x;
  p->y += w.y;
  p->z += w.z;
}

// A texture named by a camera record: the 64 bytes may lack their end.
int loadCameraTexture(const char (&field)[64]) {
  char name[65];
  std::memcpy(name, field, 64);
  name[64] = '\0';
  if (strIsEmpty(name) || !g_Avn.gfx) return -1;
  int texture = g_Avn.gfx->gfxLoadTexture(name, 1, 1, 1);
  if (texture == -1) shellPrintf("TV display: texture %s not found.", name);
  return texture;
}

// The cast is unchecked, so T must be the type that the item number stands for. A null info or a
// refused item gives null.
template <class T>
T* itemOf(ObjectInfoClass* info, int item) {
  void* p = nullptr;
  if (!info || !info->GetObjectValue(item, &p)) return nullptr;
  return static_cast<T*>(p);
}

// A camera that shows nothing: no field of view, or a dual one whose search view has none.
int usableCamera(const CameraDataClass& c) {
  // Written as a negated comparison so that a NaN is refused too.
  if (!(c.fieldOfView > 0.0f)) return 0;
  return !(c.flags & CAMERA_DUAL_FOV) || c.searchFieldOfView > 0.0f;
}

}  // namespace

// ---- loading -----------------------------------------------------------------------------------

void TvDisplayClass::Load(IniFileClass* ini, int radarTexture, int alwaysShare) {
  // Runs before the resets below, since it needs the old handles and the old m_OwnsTexture to know
  // what to give back.
  ReleaseTextures();
  m_Texture = -1;
  m_Width = m_Height = 0;
  m_OwnsTexture = 0;
  m_State = m_PreviousState = TV_OFF;
  m_Owner.Clear();
  m_Weapon.Clear();
  m_Tracked.Clear();
  m_LastTracked.Clear();
  m_CurrentSlot = -1;
  m_NeedsClear = 0;
  for (TvCameraSlot& s : m_Slots) {
    s = TvCameraSlot{};
    // Value initialisation leaves 0 in the handles, while no texture is -1 here.
    s.sightTexture = s.searchTexture = -1;
  }
  m_OverlayTexture = -1;
  m_ApplyFilter = 0;
  m_CameraFromAircraft = 0;
  for (float& v : m_Normalised) v = 0.0f;
  const char* s = "TVDisplayData";
  GFXInterface* gfx = g_Avn.gfx;
  // Returning here leaves m_Texture at -1, which makes SetActive, Update and BeginRender return
  // early.
  if (!ini || !ini->SectionExists(s) || !gfx) return;

  if (radarTexture != -1 && (alwaysShare || ini->GetBool(s, "UseRadarTexture", 1))) {
    int w = 0, h = 0;
    gfx->gfxGetTextureSize(radarTexture, &w, &h);
    // The limits are worked out on power-of-two sides, so a radar texture 200 wide counts as 256.
    // The shared texture stays the radar's: m_OwnsTexture remains 0, and it is neither cleared nor
    // released here.
    m_Width = nextPowerOfTwo(w);
    m_Height = nextPowerOfTwo(h);
    m_Texture = radarTexture;
  } else {
    m_Width = m_Height = avnTextureSide(ini->GetInt(s, "TVDisplayTextureSize", 128));
    m_Texture = gfx->gfxCreateRenderTarget(m_Width, m_Height, 24);
    m_OwnsTexture = m_Texture != -1 ? 1 : 0;
  }
  if (m_Texture != -1) {
    const int defaults[4] = {1, m_Width - 2, 1, m_Height - 2};
    const int sizes[4] = {m_Width, m_Width, m_Height, m_Height};
    static const char* const keys[4] = {"DisplayLimitLeft", "DisplayLimitRight", "DisplayLimitTop",
                                        "DisplayLimitBottom"};
    for (int i = 0; i < 4; ++i) {
      int v = ini->GetInt(s, keys[i], defaults[i]);
      // Limits are held between 1 and the side less 2, so on a 128 texture 0 becomes 1 and 127
      // becomes 126.
      if (v < 2) v = 1;
      if (v >= sizes[i] - 2) v = sizes[i] - 2;
      m_Limits[i] = static_cast<int16_t>(v);
    }
    const float hw = float(m_Width) * 0.5f, hh = float(m_Height) * 0.5f;
    float* n = m_Normalised;
    // Pixels become display units from -1 to 1 with y pointing up. On a 128 texture with limits 1
    // and 126, left is 1/64 - 1 = -0.984 and right is 62/64 = 0.969. The last two entries take the
    // larger extent of each axis, here 0.984, to size the centred sight picture.
    n[0] = float(m_Limits[0]) / hw - 1.0f;
    n[1] = (float(m_Limits[1]) - hw) / hw;
    n[2] = 1.0f - float(m_Limits[2]) / hh;
    n[3] = -(float(m_Limits[3]) - hh) / hh;
    n[4] = std::fmax(n[1], -n[0]);
    n[5] = std::fmax(n[2], -n[3]);
  }
  char name[kPathSize];
  if (!strIsEmpty(ini->GetString(s, "OverlayTexture", "", name, sizeof name))) {
    m_OverlayTexture = gfx->gfxLoadTexture(name, 1, 1, 1);
    if (m_OverlayTexture == -1) shellPrintf("TV display: overlay texture %s not found.", name);
  }
  m_ApplyFilter = ini->GetBool(s, "ApplyFilter", 0) ? 1 : 0;
  if (m_ApplyFilter) {
    ini->GetString(s, "FilterMaterial", "", name, sizeof name);
    m_FilterMaterial = MaterialClass{};
    if (strIsEmpty(name) || !gfx->gfxReadMaterial(&m_FilterMaterial, ini, name, 1)) {
      shellPrintf("TV display: filter material %s not read; no filter.", name);
      // A missing material only turns the filter off; the display itself still works.
      m_ApplyFilter = 0;
    }
  }
  float colour[4] = {1.0f, 1.0f, 1.0f, 0.5f};
  iniReadColor4(colour, ini, s, "TrackingGateColor");
  m_GateColour = {colour[0], colour[1], colour[2], colour[3]};
  float gimbal[4] = {1.0f, 1.0f, 1.0f, 0.5f};
  iniReadColor4(gimbal, ini, s, "GimbleAngleColor");
  m_GimbalColour = {gimbal[0], gimbal[1], gimbal[2], gimbal[3]};
  if (ini->SectionExists("CameraData")) {
    CameraDataClass camera{};
    snsReadCameraData(*ini, "CameraData", &camera);
    if (usableCamera(camera)) {
      // This camera serves until Attach finds one on the aircraft. It gets no sight pictures,
      // because those are loaded in LoadSlot.
      m_Slots[0].data = camera;
      m_Slots[0].present = 1;
      m_Slots[0].fixed = camera.seekerGimbalLimit <= 0.0f ? 1 : 0;
    } else {
      shellPrintf("TV display: CameraData has no field of view; no camera.");
    }
  }
  m_Designating = m_Locked = m_Wandering = 0;
  m_MemoryValid = 0;
  m_MemoryAge = m_WanderTimer = m_GatePhase = 0.0f;
  m_FirstFrame = 1;
  m_NeedsClear = m_OwnsTexture;
}

// Slot index from a camera record of the aircraft; 0 when the record is not used.
int TvDisplayClass::LoadSlot(int index, const CameraDataClass* data, const char* source) {
  // Checked before the slot is touched, so a refused record leaves the data file's camera in
  // place.
  if (!usableCamera(*data)) {
    shellPrintf("TV display: the aircraft's %s has no field of view; not used.", source);
    return 0;
  }
  TvCameraSlot& slot = m_Slots[index];
  avnReleaseTexture(&slot.sightTexture);
  avnReleaseTexture(&slot.searchTexture);
  slot.data = *data;
  slot.present = 1;
  slot.sightTexture = loadCameraTexture(slot.data.sightTexture);
  // The search picture belongs to the wide view of a dual camera, so a single-view camera does not
  // load one.
  if (slot.data.flags & CAMERA_DUAL_FOV) slot.searchTexture = loadCameraTexture(slot.data.searchTexture);
  return 1;
}

void TvDisplayClass::Attach(BaseObjectClass* owner) {
  m_Owner.Set(owner);
  if (!owner) return;
  ObjectInfoClass* info = avnInterfaceOf<ObjectInfoClass>(owner, OBJECT_KIND_INFO);
  // The aircraft's sight pictures lie in the flight directory.
  int pushed = dirPush();
  char folder[kPathSize] = "";
  if (g_Avn.flt) g_Avn.flt->fltGetFlightDirectory(folder, sizeof folder);
  if (!strIsEmpty(folder)) dirChange(folder);
  if (info && info->GetState(TV_INFO_HAS_CAMERA)) {
    if (const CameraDataClass* c = itemOf<const CameraDataClass>(info, TV_ITEM_CAMERA)) {
      if (LoadSlot(0, c, "camera")) {
        m_Slots[0].fixed = m_Slots[0].data.seekerGimbalLimit <= 0.0f ? 1 : 0;
        // Lets Update tell this camera from the data file's: only one that came from the aircraft
        // is dropped when the aircraft stops reporting it.
        m_CameraFromAircraft = 1;
      }
    }
  }
  if (info && info->GetState(TV_INFO_HAS_DESIGNATOR)) {
    if (const CameraDataClass* c = itemOf<const CameraDataClass>(info, TV_ITEM_DESIGNATOR))
      LoadSlot(1, c, "laser designator");
  }
  // Popped only when the push worked, so the directory stack stays balanced.
  if (pushed) dirPop();
}

void TvDisplayClass::ReleaseTextures() {
  // Two slots are enough: the weapon slot never loads pictures, and WeaponView sets its handles to
  // -1.
  for (int i = 0; i < 2; ++i) {
    avnReleaseTexture(&m_Slots[i].sightTexture);
    avnReleaseTexture(&m_Slots[i].searchTexture);
  }
  avnReleaseTexture(&m_OverlayTexture);
  if (m_OwnsTexture) avnReleaseTexture(&m_Texture);
  m_OwnsTexture = 0;
  m_Texture = -1;
}

// ---- state -------------------------------------------------------------------------------------

void TvDisplayClass::SetActive(int on) {
  if (m_Texture == -1) return;
  if (on == 1) {
    // Starts the camera only from off, so a weapon or designator view already showing is not
    // interrupted.
    if (m_State == TV_OFF && m_Slots[0].present) {
      m_State = TV_CAMERA_VIEW;
      m_PreviousState = TV_OFF;
    }
    return;
  }
  if (m_State != TV_OFF) ResetTracking(1);
  m_State = m_PreviousState = TV_OFF;
  m_NeedsClear = m_OwnsTexture;
}

// Forgets the track but leaves the camera angles alone. m_FirstFrame is set because the previous
// target angles belong to the old track, and PointCamera must not take the jump to a new target
// for motion.
void TvDisplayClass::ClearTrackMemory() {
  m_Designating = m_Locked = m_Wandering = 0;
  m_MemoryValid = 0;
  m_MemoryAge = 0.0f;
  m_LastTracked.Clear();
  m_FirstFrame = 1;
}

// With 0 the camera jumps to the rest angles of the current view, so those must have been set
// before the call. With 1 it returns to the nose.
void TvDisplayClass::ResetTracking(int zeroRestAngles) {
  if (zeroRestAngles) m_RestAngles[0] = m_RestAngles[1] = 0.0f;
  m_CameraAngles[0] = m_RestAngles[0];
  m_CameraAngles[1] = m_RestAngles[1];
  ClearTrackMemory();
}

void TvDisplayClass::FallBackOff() {
  m_State = m_PreviousState = TV_OFF;
  m_NeedsClear = m_OwnsTexture;
  ResetTracking(1);
}

// Chooses the view, places the camera and then points it. Guidance kinds 5 and 6 with a selected
// store bring up the weapon view even from off, without SetActive; kind 4 does the same for the
// designator view. Without an owner or its info interface the state is returned unchanged and no
// slot is current.
int16_t TvDisplayClass::Update(float dt) {
  if (m_Texture == -1) return m_State;
  m_Weapon.Clear();
  m_Tracked.Clear();
  m_CurrentSlot = -1;
  BaseObjectClass* owner = m_Owner.Get();
  ObjectInfoClass* info = avnInterfaceOf<ObjectInfoClass>(owner, OBJECT_KIND_INFO);
  if (!owner || !info) return m_State;

  // Which sensor is looked through.
  const int kind = info->GetState(TV_INFO_GUIDANCE_KIND);
  const int16_t entry = m_State;
  int view = 0;
  if (kind == 5 || kind == 6) {
    m_Weapon.Set(itemOf<BaseObjectClass>(info, ACFT_ITEM_SELECTED_STORE));
    if (m_Weapon.IsSet()) {
      // Only off and camera view are remembered, so going from weapon to designator view keeps the
      // state to return to.
      if (m_State == TV_OFF || m_State == TV_CAMERA_VIEW) m_PreviousState = m_State;
      m_State = TV_WEAPON_VIEW;
      view = 1;
    }
  } else if (kind == 4) {
    if (m_Slots[1].present) {
      const int designator = info->GetState(TV_INFO_HAS_DESIGNATOR);
      if (designator) m_Weapon.Set(itemOf<BaseObjectClass>(info, ACFT_ITEM_SELECTED_STORE));
      if (designator && m_Weapon.IsSet()) {
        if (m_State == TV_OFF || m_State == TV_CAMERA_VIEW) m_PreviousState = m_State;
        m_State = TV_DESIGNATOR_VIEW;
        view = 1;
      } else if (!designator) {
        // The designator slot is filled only by Attach, so once dropped here it stays unused until
        // the next Attach.
        m_Slots[1].present = 0;
        m_Weapon.Clear();
      }
    }
  } else if (m_State == TV_DESIGNATOR_VIEW && kind != 11 && kind != 12 && kind != 13 && m_Slots[1].present &&
             info->GetState(TV_INFO_HAS_DESIGNATOR)) {
    view = 1;
  }
  if (!view) {
    if (m_State == TV_WEAPON_VIEW || m_State == TV_DESIGNATOR_VIEW) {
      // The view ends where it began: entered from the camera it returns to the camera, entered
      // from off it switches off. A camera lost in the meantime also means off.
      if (m_PreviousState != TV_CAMERA_VIEW || !m_Slots[0].present) {
        FallBackOff();
        return m_State;
      }
      m_State = TV_CAMERA_VIEW;
      m_PreviousState = TV_OFF;
    } else if (m_State == TV_CAMERA_VIEW && m_CameraFromAircraft && !info->GetState(TV_INFO_HAS_CAMERA)) {
      // The aircraft has lost its camera.
      m_Slots[0].present = 0;
      m_CameraFromAircraft = 0;
      FallBackOff();
      return m_State;
    }
  }
  if (m_State == TV_OFF) {
    ResetTracking(1);
    return m_State;
  }

  // The camera starts at the aircraft.
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION);
  if (motion) {
    // Set anew each frame because the placement below adds the mounting offset to it.
    motion->GetPosition(&m_CameraPosition);
    // Until PointCamera replaces it, m_CameraOrientation holds the aircraft's orientation, and the
    // offsets below are turned by it.
    motion->GetOrientation(&m_CameraOrientation);
  }
  m_Wandering = 0;
  m_MissionTarget = -1;
  switch (m_State) {
    case TV_CAMERA_VIEW:
      m_CurrentSlot = 0;
      m_Tracked.Clear();
      PlaceCamera(m_Slots[0]);
      break;
    case TV_DESIGNATOR_VIEW: DesignatorView(info); break;
    case TV_WEAPON_VIEW: WeaponView(info); break;
    default: break;
  }
  // Comes after the placement because it copies the new view's rest angles. It also clears
  // m_Designating, so the first frame of a new view is pointed as not designated.
  if (m_State != entry) ResetTracking(0);
  PointCamera(dt);
  return m_State;
}

// Gimbal limits come in degrees and are the same for both axes: 30 gives -0.524 to 0.524 radians.
// The rest angles are used as radians without conversion.
void TvDisplayClass::PlaceCamera(const TvCameraSlot& slot) {
  const float g = slot.data.seekerGimbalLimit * kDegrees;
  m_GimbalLimits[0] = m_GimbalLimits[2] = -g;
  m_GimbalLimits[1] = m_GimbalLimits[3] = g;
  addBodyOffset(&m_CameraPosition, m_CameraOrientation, slot.data.position);
  m_RestAngles[0] = slot.data.angles.x;
  m_RestAngles[1] = slot.data.angles.y;
}

// An assigned target id takes precedence. If it is not a ground object, nothing is tracked and the
// mission target is not tried.
void TvDisplayClass::FindGroundTarget() {
  m_Tracked.Clear();
  ObjectOrdersClass* orders = avnInterfaceOf<ObjectOrdersClass>(m_Owner.Get(), OBJECT_KIND_ORDERS);
  if (!orders) return;
  const int id = orders->GetTargetID();
  if (id != -1) {
    BaseObjectClass* object = avnObjectById(id);
    const int ground = g_ObjWorld.flags.ground;
    if (object && ground && (object->GetFlags() & ground)) m_Tracked.Set(object);
    return;
  }
  if (orders->SendMessage(kOrdersHasMissionTarget, -1, 0)) m_MissionTarget = orders->SendMessage(kOrdersMissionTarget, -1, 0);
}

// The target search of the designator and weapon views; a new target starts a new track.
void TvDisplayClass::TrackGroundTarget() {
  FindGroundTarget();
  const int found = m_Tracked.GetId();
  // Losing or changing the tracked object changes the id and wipes the memory at once. A mission
  // target that disappears leaves both ids empty, so its last point survives for PointCamera's
  // two-second memory.
  if (found != m_LastTracked.GetId() || (m_LastTracked.IsSet() && m_MissionTarget != -1)) ClearTrackMemory();
  m_LastTracked.Set(m_Tracked.Get());
}

void TvDisplayClass::DesignatorView(ObjectInfoClass* info) {
  m_CurrentSlot = 1;
  TrackGroundTarget();
  m_Designating = m_Tracked.IsSet() || m_MissionTarget != -1;
  // Once locked on a remembered point, designation holds even if the switch goes off. m_Locked
  // alone is not enough, since PointCamera also sets it when the camera settles at rest without a
  // target.
  if (m_Designating && !(m_Locked && m_MemoryValid) && !info->GetState(TV_INFO_DESIGNATING)) m_Designating = 0;
  PlaceCamera(m_Slots[1]);
}

void TvDisplayClass::WeaponView(ObjectInfoClass* info) {
  m_CurrentSlot = 2;
  TrackGroundTarget();
  BaseObjectClass* weapon = m_Weapon.Get();
  ObjectInfoClass* weaponInfo = avnInterfaceOf<ObjectInfoClass>(weapon, OBJECT_KIND_INFO);
  const WeaponGuidanceData* seeker = itemOf<const WeaponGuidanceData>(weaponInfo, 3);
  void* record = nullptr;
  if (weaponInfo) weaponInfo->GetTypeRecord(&record);
  const WeaponTypeRecord* type = static_cast<const WeaponTypeRecord*>(record);
  if (seeker && type) {
    VectorClass mount{};
    if (ObjectMountClass* m = avnInterfaceOf<ObjectMountClass>(weapon, OBJECT_KIND_MOUNT)) m->GetMountOffset(&mount);
    // Moves the viewpoint half the store's length forward along the nose axis: a length of 4 adds
    // 2.
    mount.y += type->length * 0.5f;
    addBodyOffset(&m_CameraPosition, m_CameraOrientation, mount);
    const float g = seeker->gimbalAngle * kDegrees;
    m_GimbalLimits[0] = m_GimbalLimits[2] = -g;
    m_GimbalLimits[1] = m_GimbalLimits[3] = g;
    TvCameraSlot& slot = m_Slots[2];
    if (seeker->fieldOfView > 0.0f) {
      slot.data.fieldOfView = seeker->fieldOfView;
      // The weapon's record carries no picture flags of a camera.
      slot.data.flags = 0;
      slot.data.seekerTrackRate = seeker->trackRate;
      slot.sightTexture = slot.searchTexture = -1;
    } else {
      shellPrintf("TV display: the selected weapon's seeker has no field of view; the last one is kept.");
    }
    m_RestAngles[0] = m_RestAngles[1] = 0.0f;
  }
  // Unlike the designator view, a lock does not hold the designation: the switch must be on in
  // every frame.
  m_Designating = (m_Tracked.IsSet() || m_MissionTarget != -1) && info->GetState(TV_INFO_DESIGNATING);
}

int TvDisplayClass::TargetPoint(PositionClass* out) {
  if (BaseObjectClass* tracked = m_Tracked.Get()) {
    ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(tracked, OBJECT_KIND_SIGNATURE);
    if (sig) {
      sig->GetCenter(out);
      return 1;
    }
    // A tracked object without a signature interface counts as unseen; the mission target does not
    // stand in for it.
    return 0;
  }
  if (m_MissionTarget != -1 && g_Avn.msn) return g_Avn.msn->msnGetTargetPosition(m_MissionTarget, out) != 0;
  return 0;
}

// Azimuth turns about the aircraft's z axis first, then elevation about the already turned x axis.
// Swapping the two would tilt the picture at large angles.
void TvDisplayClass::OrientFromAngles(const MatrixClass& aircraft) {
  MatrixClass turned{};
  fmatRotateAboutZ(&aircraft, &turned, m_CameraAngles[1]);
  fmatRotateAboutX(&turned, &m_CameraOrientation, m_CameraAngles[0]);
}

// Finds the point to look at, clamps its angles to the gimbal, then slews towards it at a rate
// that depends on lock, distance and steadiness. It expects m_CameraOrientation to hold the
// aircraft's orientation and leaves the camera's there.
void TvDisplayClass::PointCamera(float dt) {
  const MatrixClass aircraft = m_CameraOrientation;
  const TvCameraSlot& slot = m_Slots[m_CurrentSlot < 0 ? 0 : m_CurrentSlot];

  // The target point, or the one remembered for a while after it was lost.
  PositionClass point{};
  int seen = TargetPoint(&point);
  // A point is remembered only while designating, and each such frame restarts its age.
  if (seen && m_Designating) {
    m_RememberedPoint = point;
    m_MemoryValid = 1;
    m_MemoryAge = 0.0f;
  } else if (!seen && m_MemoryValid) {
    m_MemoryAge += dt;
    // With frames of 0.5 s the remembered point serves at ages 0.5, 1.0 and 1.5; at 2.0 the track
    // is dropped.
    if (m_MemoryAge < kMemorySeconds) {
      point = m_RememberedPoint;
      seen = 1;
    } else {
      ClearTrackMemory();
    }
  }
  const float f = slot.data.fieldOfView * kDegrees;
  const float t = slot.data.seekerTrackRate * kDegrees;

  // The aim.
  float aim[2] = {m_RestAngles[0], m_RestAngles[1]};
  float target[2] = {m_RestAngles[0], m_RestAngles[1]};
  float motion[2] = {0.0f, 0.0f};
  int wanderAim = 0;
  if (seen) {
    m_GatePhase += dt;
    // The phase grows by one radian a second, so the gate's pulse repeats about every 6.3 seconds.
    if (m_GatePhase > kTwoPi) m_GatePhase -= kTwoPi;
    // Subtracted in double before narrowing, which keeps precision at large world coordinates.
    VectorClass d{float(point.x - m_CameraPosition.x), float(point.y - m_CameraPosition.y),
                  float(point.z - m_CameraPosition.z)};
    VectorClass b{};
    fmatRowsDotVector(&b, &d, &aircraft);
    // A target outside the gimbal still counts as seen: at 40 degrees with a limit of 30 the
    // camera waits at the 30 degree stop.
    target[1] = clampf(std::atan2(b.x, b.y), m_GimbalLimits[2], m_GimbalLimits[3]);
    target[0] = clampf(std::atan2(b.z, std::sqrt(b.x * b.x + b.y * b.y)), m_GimbalLimits[0], m_GimbalLimits[1]);
    for (int i = 0; i < 2; ++i) {
      motion[i] = target[i] - m_PreviousTargetAngles[i];
      m_PreviousTargetAngles[i] = target[i];
    }
    // A designated or remembered target is aimed at exactly. Otherwise the camera hunts around it
    // by the wander offsets and gives up any lock.
    if (m_Designating || m_MemoryValid) {
      aim[0] = target[0];
      aim[1] = target[1];
    } else {
      aim[0] = target[0] + m_WanderOffsets[0];
      aim[1] = target[1] + m_WanderOffsets[1];
      m_Locked = 0;
      m_WanderTimer += dt;
      wanderAim = 1;
    }
  }

  int moved = 0;
  if (t <= 0.0f) {
    // No slewing: the camera looks straight at the aim.
    m_CameraAngles[0] = aim[0];
    m_CameraAngles[1] = aim[1];
  } else {
    const float up = aircraft.row[2].z;
    // Carries the camera along with the target's apparent motion when the aircraft is near
    // upright. The share is 1 when level (up = 1), 0.5 at up = 0.9 and nothing from 0.8 down. It
    // is skipped on a first frame, when the previous angles mean nothing.
    if (!m_FirstFrame && seen && up > 0.8f) {
      m_CameraAngles[0] += motion[0] * (up - 0.8f) * 5.0f;
      m_CameraAngles[1] += motion[1] * (up - 0.8f) * 5.0f;
    }
    VectorClass from = direction(m_CameraAngles[0], m_CameraAngles[1]);
    VectorClass to = direction(aim[0], aim[1]);
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float e = std::acos(clampf(from.Dot(to), -1.0f, 1.0f));
    const float nearAngle = f * 0.0625f;
    float r = t;
    // A locked camera may turn ten times faster to stay on its target. Within a sixteenth of the
    // field of view an unlocked one eases in with the square of the distance: at half that angle
    // it turns at a quarter of the rate.
    if (m_Locked) {
      r = 10.0f * t;
    } else if (seen && e < nearAngle) {
      if (wanderAim) {
        m_Wandering = 1;
        // The hunting rate builds up with the timer, from nothing to the full track rate after 10
        // seconds.
        r = m_WanderTimer * 0.1f * r;
      }
      if (e >= 0.0f && nearAngle > 0.0f) r = (e / nearAngle) * (e / nearAngle) * r;
      // The floor keeps the easing from stalling just short of the aim.
      r = std::fmax(r, wanderAim ? f * 0.005f : nearAngle * 5.0f);
    }
    float steadiness = 1.0f;
    if (!m_Locked && wanderAim) {
      VectorClass rates{};
      if (ObjectDynamicsClass* dyn = avnInterfaceOf<ObjectDynamicsClass>(m_Owner.Get(), OBJECT_KIND_DYNAMICS))
        dyn->GetAngularVelocity(&rates);
      float sum = std::fabs(rates.x) + std::fabs(rates.y) + std::fabs(rates.z);
      // Turning the aircraft upsets the hunt: summed rates up to 0.1 leave it undisturbed, 0.15
      // halves the step and 0.2 stops it.
      if (sum > 0.1f) steadiness = std::fmax(0.0f, 1.0f - (sum - 0.1f) * 10.0f);
    }
    if (r > 0.0f && steadiness > 0.0f) {
      const float step = r * dt;
      if (e > step && e > f * 0.0025f) {
        // Moves part of the way along the chord: an error of 0.1 and a step of 0.02 cover a fifth
        // of it at full steadiness. The result is not of unit length, but the angles need only its
        // direction.
        VectorClass next = from + (to - from) * (steadiness / e * step);
        // Straight up or down has no right row: the camera keeps its orientation on the
        // aircraft.
        if (std::sqrt(next.x * next.x + next.y * next.y) > kEpsilon) {
          MatrixClass local{};
          fmatSetFromForward(&local, &next);
          m_CameraAngles[1] = std::atan2(next.x, next.y);
          m_CameraAngles[0] = std::atan2(next.z, std::sqrt(next.x * next.x + next.y * next.y));
          fmatMultiply(&m_CameraOrientation, &aircraft, &local);
          // The orientation is already complete, so it must not be rebuilt below.
          moved = 1;
        }
      } else if (!wanderAim) {
        m_CameraAngles[0] = aim[0];
        m_CameraAngles[1] = aim[1];
        m_Locked = 1;
      }
      // Picks a new hunting point after 10 seconds or on arrival. The signs put it on the far side
      // of the target, so the camera sweeps across it. With a field of 0.08 radians, base is
      // 0.0002 and m is 0.0015.
      if (m_WanderTimer >= 10.0f || e < f * 0.0125f) {
        const float m = f * 0.0125f * 1.5f, base = f * 0.0025f;
        float el = (objRandomFloat(m) + base) * 0.5f, az = objRandomFloat(m) + base;
        m_WanderOffsets[0] = target[0] > m_CameraAngles[0] ? el : -el;
        m_WanderOffsets[1] = target[1] > m_CameraAngles[1] ? az : -az;
        m_WanderTimer = 0.0f;
      }
    }
  }
  // Needed even when the angles have not changed, because the camera turns with the aircraft.
  if (!moved) OrientFromAngles(aircraft);
  if (seen) m_FirstFrame = 0;
}

// ---- camera ------------------------------------------------------------------------------------

void TvDisplayClass::SetupCamera(CameraClass* camera) {
  CameraParams* p = nullptr;
  if (!camera) return;
  camera->GetParams(&p);
  if (!p) return;
  p->left = m_Limits[0];
  p->top = m_Limits[2];
  p->right = m_Limits[1];
  p->bottom = m_Limits[3];
  p->aspect = 1.0f;
  // With no current slot the limits and aspect are set, but the field of view and infrared flag
  // keep their values.
  if (m_CurrentSlot < 0) return;
  const TvCameraSlot& slot = m_Slots[m_CurrentSlot];
  // A dual camera shows its search view until the target is designated, then switches to the main
  // field of view.
  const int search = (slot.data.flags & CAMERA_DUAL_FOV) && !m_Designating;
  p->fov = 0.2f * (search ? slot.data.searchFieldOfView : slot.data.fieldOfView);
  // Set or cleared each time, since the parameters belong to the camera and may still carry the
  // previous view's flag.
  if (slot.data.flags & CAMERA_IR_IMAGE)
    p->flags |= kCameraInfrared;
  else
    p->flags &= ~kCameraInfrared;
}

void TvDisplayClass::GetCameraPosition(PositionClass* out) const {
  if (out) *out = m_CameraPosition;
}

void TvDisplayClass::GetCameraOrientation(MatrixClass* out) const {
  if (out) *out = m_CameraOrientation;
}

// ---- drawing -----------------------------------------------------------------------------------

int TvDisplayClass::BeginRender() {
  GFXInterface* gfx = g_Avn.gfx;
  if (m_Texture == -1 || !gfx) return 0;
  if (m_State != TV_OFF) {
    SetDisplayViewport(0, 0, m_Width - 2, m_Height - 2);
    gfx->gfxSetRenderTarget(m_Texture);
    gfx->gfxRestoreFpuControl();
    gfx->gfxBeginRender(1);
    gfx->gfxSetPrimitive3D(1);
    return 1;
  }
  // While off, an owned texture is blanked once and then left alone. The result is still 0, so the
  // caller draws nothing.
  if (m_NeedsClear) {
    SetDisplayViewport(0, 0, m_Width - 2, m_Height - 2);
    gfx->gfxSetRenderTarget(m_Texture);
    gfx->gfxClearBackground();
    m_NeedsClear = 0;
  }
  return 0;
}

void TvDisplayClass::EndRender() {
  GFXInterface* gfx = g_Avn.gfx;
  // Pairs with a BeginRender that returned 1, so the state must not change between the two calls.
  if (m_State == TV_OFF || !gfx) return;
  gfx->gfxEndRender();
  gfx->gfxClearSceneLists();
}

float TvDisplayClass::GetGateSize() {
  constexpr float kNoTarget = 0.04f;
  float radius = 0.0f;
  PositionClass p{};
  if (BaseObjectClass* tracked = m_Tracked.Get()) {
    ObjectCombatClass* combat = avnInterfaceOf<ObjectCombatClass>(tracked, OBJECT_KIND_COMBAT);
    ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(tracked, OBJECT_KIND_SIGNATURE);
    if (!combat || !sig) return kNoTarget;
    radius = combat->GetRadius();
    sig->GetCenter(&p);
  } else if (m_MissionTarget != -1 && g_Avn.msn) {
    radius = g_Avn.msn->msnGetTargetRadius(m_MissionTarget);
    if (!g_Avn.msn->msnGetTargetPosition(m_MissionTarget, &p)) return kNoTarget;
  } else {
    return kNoTarget;
  }
  if (!(radius > 0.0f)) return kNoTarget;
  radius = std::fmin(radius, 10.0f);
  // A known target still gets the default size until the camera is hunting close to it, locked or
  // designating.
  if (!m_Wandering && !m_Locked && !m_Designating) return kNoTarget;
  const TvCameraSlot& slot = m_Slots[m_CurrentSlot < 0 ? 0 : m_CurrentSlot];
  double dx = p.x - m_CameraPosition.x, dy = p.y - m_CameraPosition.y, dz = p.z - m_CameraPosition.z;
  float d = float(std::sqrt(dx * dx + dy * dy + dz * dz));
  // Half the width the picture covers at the target's distance: 1000 away with a 2 degree field it
  // is about 17.5. A radius of 1.5 then gives 5.4 / 17.5 = 0.31.
  float half = d * std::tan(slot.data.fieldOfView * kDegrees * 0.5f);
  float size = 1.0f;
  if (half > 0.0f && radius * 3.6f / half < 1.0f) size = radius * 3.6f / half;
  // While hunting, the gate pulses: a size of 0.31 swings between 0.031 and about 0.155.
  if (m_Wandering) size = size * (std::sin(m_GatePhase) + 1.0f) * 0.2f + 0.03125f;
  return clampf(size, 0.03125f, 0.4f);
}

void TvDisplayClass::DrawGate(const TvCameraSlot& slot, float width) {
  const uint32_t flags = slot.data.flags;
  // If several gate flags are set, the lowest type wins.
  const int type = (flags & CAMERA_GATE_TYPE_1) ? 1 : (flags & CAMERA_GATE_TYPE_2) ? 2 : (flags & CAMERA_GATE_TYPE_3) ? 3 : 0;
  if (!type) return;
  const float g = GetGateSize();
  const float left = m_Normalised[0], right = m_Normalised[1], top = m_Normalised[2], bottom = m_Normalised[3];
  auto line = [&](float x0, float y0, float x1, float y1) {
    const float a[2] = {x0, y0}, b[2] = {x1, y1};
    DrawDisplayLine(a, b, m_GateColour, width);
  };
  if (type == 1) {
    // The lines run from the picture's limits to the gate's edge, leaving the centre open. The
    // gate is always drawn at the middle, since the camera itself turns to the target.
    line(0.0f, -g, 0.0f, bottom);
    line(0.0f, top, 0.0f, g);
    line(-g, 0.0f, left, 0.0f);
    line(right, 0.0f, g, 0.0f);
  } else if (type == 2) {
    const float corners[4][2] = {{g, g}, {g, -g}, {-g, -g}, {-g, g}};
    for (const auto& c : corners) DrawDisplayColorQuad(nullptr, c[0], c[1], 0.015625f, 0.015625f, m_GateColour.alpha);
  } else {
    line(g, top, g, bottom);
    line(-g, top, -g, bottom);
    line(right, g, left, g);
    line(right, -g, left, -g);
  }
}

void TvDisplayClass::DrawGimbalMark(const TvCameraSlot& slot, float width) {
  const uint32_t flags = slot.data.flags;
  if (flags & CAMERA_GIMBAL_DISPLAY_1) {
    // The factor makes 30 degrees one display unit, so 15 degrees moves the cross by 0.5. The
    // clamp at 0.8 keeps its arms of 0.2 inside the picture.
    const float x = clampf(m_CameraAngles[1] * 1.9098593f, -0.8f, 0.8f);
    const float y = clampf(m_CameraAngles[0] * 1.9098593f, -0.8f, 0.8f);
    const float v0[2] = {x, y - 0.2f}, v1[2] = {x, y + 0.2f}, h0[2] = {x - 0.2f, y}, h1[2] = {x + 0.2f, y};
    DrawDisplayLine(v0, v1, m_GimbalColour, width);
    DrawDisplayLine(h0, h1, m_GimbalColour, width);
  } else if (flags & CAMERA_GIMBAL_DISPLAY_2) {
    const float half = slot.data.fieldOfView * 0.008726646f;
    // Guards the division below against a zero field of view.
    if (!(half > kEpsilon)) return;
    const float k = 1.0f / half;
    // Marks where the aircraft's nose lies in the picture, hence the minus signs. With a 4 degree
    // field and the camera 1 degree right, the mark sits at -0.5, left of centre.
    const float x = clampf(-k * m_CameraAngles[1], -0.98f, 0.98f), y = clampf(-k * m_CameraAngles[0], -0.98f, 0.98f);
    DrawDisplayColorQuad(nullptr, x, y, 0.016f, 0.016f, m_GateColour.alpha);
  }
}

// The order sets what covers what: the filter lies over the gate, mark and sight, and the overlay
// goes on last, unfiltered.
void TvDisplayClass::DrawOverlay() {
  if (m_State == TV_OFF || m_CurrentSlot < 0 || m_Texture == -1) return;
  const TvCameraSlot& slot = m_Slots[m_CurrentSlot];
  const float width = m_Width > 128 ? 0.015625f : 0.0f;
  DrawGate(slot, width);
  DrawGimbalMark(slot, width);
  // A camera without a search picture shows its normal sight while searching.
  int sight = m_Designating ? slot.sightTexture : (slot.searchTexture != -1 ? slot.searchTexture : slot.sightTexture);
  if (sight != -1) {
    if (slot.data.flags & TV_ROTATED_SIGHT)
      DrawDisplayRotatedImage(sight, 0.0f, 0.0f, m_Normalised[4], m_Normalised[5], -m_CameraAngles[0]);
    else
      DrawDisplayImage(sight, 0.0f, 0.0f, m_Normalised[4], m_Normalised[5]);
  }
  if (m_ApplyFilter && !(slot.data.flags & CAMERA_BYPASS_FILTER))
    DrawDisplayMaterialQuad(&m_FilterMaterial, 0.0f, 0.0f, 1.0f, 1.0f);
  if (m_OverlayTexture != -1) DrawDisplayImage(m_OverlayTexture, 0.0f, 0.0f, 1.0f, 1.0f);
}
