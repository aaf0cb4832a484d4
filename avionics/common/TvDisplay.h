// The TV display: the cockpit picture of an electro-optical sensor (the aircraft's camera, its
// laser designator or the selected weapon's seeker). Every frame it chooses the sensor looked
// through and points a gimballed camera; the flight engine renders the world into the display's
// texture through that camera, and the radar display's drawing then adds the tracking gate,
// the gimbal mark, the sight picture, the filter and the overlay.
#pragma once
#include <cstdint>

#include "AvionicsServices.h"
#include "MaterialClass.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "SensorRoutines.h"
#include "interfaces/gfx.h"

class CameraClass;
class IniFileClass;
class ObjectInfoClass;

enum TvDisplayState : int16_t {
  TV_OFF = 0,
  TV_CAMERA_VIEW = 1,
  TV_WEAPON_VIEW = 2,
  TV_DESIGNATOR_VIEW = 3,
};

// What the owner answers for the TV display (its object info values and items; the selected
// store's object is ACFT_ITEM_SELECTED_STORE).
enum TvOwnerInfo : int {
  TV_INFO_GUIDANCE_KIND = 37,  // value: the selected weapon's guidance kind, -1 none
  TV_INFO_DESIGNATING = 40,    // value: the designation switch is on
  TV_INFO_HAS_CAMERA = 48,     // value: an EO camera is carried
  TV_INFO_HAS_DESIGNATOR = 51, // value: a laser designator is carried
  TV_ITEM_CAMERA = 49,         // item: the EO camera's CameraDataClass
  TV_ITEM_DESIGNATOR = 52,     // item: the designator's CameraDataClass
};

// A sight picture whose camera has this flag is turned with the camera's elevation.
constexpr uint32_t TV_ROTATED_SIGHT = 0x100000;

struct TvCameraSlot {
  int16_t present;
  int16_t fixed;  // no gimbal
  CameraDataClass data;
  int sightTexture, searchTexture;
};

class TvDisplayClass {
 public:
  // radarTexture: the radar display's texture, -1 none; alwaysShare draws into it whatever
  // the data says.
  void Load(IniFileClass* ini, int radarTexture, int alwaysShare);
  // Null detaches. Takes the aircraft's camera and designator when it reports them.
  void Attach(BaseObjectClass* owner);
  void ReleaseTextures();
  int16_t HasCamera() const { return m_Slots[0].present; }
  // 1 starts the camera view; any other value switches the display off.
  void SetActive(int on);
  // The state after the frame's view selection and camera step.
  int16_t Update(float dt);
  // The viewport, field of view and infrared flag of the camera the world is rendered with.
  void SetupCamera(CameraClass* camera);
  void GetCameraPosition(PositionClass* out) const;
  void GetCameraOrientation(MatrixClass* out) const;
  // -1 without a TV display.
  int GetTexture() const { return m_Texture; }
  // 1 when the overlay is to be drawn now (the texture is the render target then).
  int BeginRender();
  void DrawOverlay();
  void EndRender();
  // The tracking gate's half-size in display units.
  float GetGateSize();

  int16_t m_State = TV_OFF;
  int16_t m_PreviousState = TV_OFF;
  int m_Texture = -1;
  int m_Width = 0, m_Height = 0;
  int16_t m_OwnsTexture = 0;
  int16_t m_NeedsClear = 0;
  ColorRGBA m_GateColour = {1.0f, 1.0f, 1.0f, 0.5f};
  ColorRGBA m_GimbalColour = {1.0f, 1.0f, 1.0f, 0.5f};
  int16_t m_Limits[4] = {0, 0, 0, 0};  // left, right, top, bottom pixels
  // Left, right, top, bottom in display units, then the horizontal and vertical extents.
  float m_Normalised[6] = {};
  int16_t m_CameraFromAircraft = 0;
  int16_t m_ApplyFilter = 0;
  int m_OverlayTexture = -1;
  MaterialClass m_FilterMaterial = {};
  TvCameraSlot m_Slots[3] = {};  // camera view, designator, weapon seeker
  int m_CurrentSlot = -1;
  PositionClass m_CameraPosition = {0.0, 0.0, 0.0};
  MatrixClass m_CameraOrientation = MatrixClass::Identity();
  // Kept by id and looked up at each use: the object manager may free any of them.
  AvionicsObjectRef m_Owner, m_Tracked, m_Weapon, m_LastTracked;
  int m_MissionTarget = -1;
  int m_Designating = 0;
  float m_GimbalLimits[4] = {};  // minimum and maximum elevation, minimum and maximum azimuth
  float m_CameraAngles[2] = {};  // elevation, azimuth; radians from the aircraft's nose
  float m_RestAngles[2] = {};
  float m_WanderOffsets[2] = {};
  float m_WanderTimer = 0.0f;
  int m_Locked = 0;
  int m_Wandering = 0;
  int16_t m_MemoryValid = 0;
  int16_t m_FirstFrame = 1;
  float m_MemoryAge = 0.0f;
  PositionClass m_RememberedPoint = {0.0, 0.0, 0.0};
  float m_GatePhase = 0.0f;
  float m_PreviousTargetAngles[2] = {};

 private:
  void ResetTracking(int zeroRestAngles);
  void ClearTrackMemory();
  void FallBackOff();
  void PlaceCamera(const TvCameraSlot& slot);
  void FindGroundTarget();
  void TrackGroundTarget();
  void WeaponView(ObjectInfoClass* ownerInfo);
  void DesignatorView(ObjectInfoClass* ownerInfo);
  // Steps 4 on: the target point, the aim and the camera's move.
  void PointCamera(float dt);
  void OrientFromAngles(const MatrixClass& aircraft);
  int TargetPoint(PositionClass* out);
  void DrawGate(const TvCameraSlot& slot, float width);
  void DrawGimbalMark(const TvCameraSlot& slot, float width);
  int LoadSlot(int index, const CameraDataClass* data, const char* source);
};
