// MissionWorldClass: the static battlefield of the current terrain: target types, target
// areas with their targets, the airfields of those areas, the routes between areas, the front
// line and the two base areas. Read from the terrain's three target files; the target file is
// written back after the in-game target editing.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockArray.h"
#include "IniFile.h"
#include "List.h"
#include "MaterialClass.h"
#include "PtrArray.h"
#include "common/DateClass.h"
#include "common/Position2Class.h"
#include "common/PositionClass.h"
#include "interfaces/missiondata.h"
#include "interfaces/types.h"

class MeshClass;
struct TargetSectionSurvey;
struct TargetEntryKeys;
struct TargetLoadScratch;
class ModelClass;
class MissionWorldClass;
struct MatrixClass;
struct VectorClass;

constexpr int AIRFIELD_RUNWAYS = 4;
constexpr int RUNWAY_POINTS = 32;

// A point of a runway's paths: heading (radians) and position (metres, terrain axes, from the
// area centre).
struct RunwayPointClass {
  float heading;
  float x, y;
};

struct Point2f {
  float x, y;
};

class RunwayClass {
 public:
  float m_Heading;            // radians, the reference heading added
  float m_Length;
  float m_Width;
  int32_t m_LaunchAll;
  Point2f m_Offset;
  Point2f m_TouchDownHead, m_TouchDownTail, m_TakeOffHead, m_TakeOffTail;
  int16_t m_TaxiHeadCount, m_TaxiTailCount;
  RunwayPointClass m_TaxiHead[RUNWAY_POINTS];
  RunwayPointClass m_TaxiTail[RUNWAY_POINTS];
  int16_t m_ParkingCount, m_LargeParkingCount;
  int16_t m_ParkingChance, m_LargeParkingChance;
  float m_ParkingMaxSpan, m_LargeParkingMaxSpan;
  RunwayPointClass m_Parking[RUNWAY_POINTS];
  RunwayPointClass m_LargeParking[RUNWAY_POINTS];
};

class LightSetClass {
 public:
  float m_Color[3];           // each 0..1
  float m_Height;
  float m_Size;
  int32_t m_Directional;
  float m_Direction[3];       // sin a, cos a, 0; a = Direction + the reference heading
  Point2f* m_Positions;       // m_Count points, terrain axes; owned
  int32_t m_Value;
  int32_t m_Count;
  MaterialClass m_Material;
  float m_LightOn;
  MeshClass* m_Mesh;          // built at placement; null until then
  float m_GroundHeight;       // the airfield's
};

class TargetClass;
class TargetAreaClass;

class AirfieldClass {
 public:
  AirfieldClass() = default;
  ~AirfieldClass() { Free(); }
  AirfieldClass(const AirfieldClass&) = delete;
  AirfieldClass& operator=(const AirfieldClass&) = delete;

  // Reads the airfield data file the area section names; h is the reference runway's heading
  // (radians). A missing file or section gives no runways and no lights.
  void Read(IniFileClass* targetFile, const char* areaSection, float h);
  static LightSetClass* ReadLightSet(IniFileClass* ini, const char* section, float h);
  // Frees the light sets and the runway model name.
  void Free();
  // The largest distance of a runway corner from the area centre (metres).
  float GetExtent() const;
  // At mission start: the ground height at the centre, the airfield model turned by the
  // reference heading and the light sets' meshes.
  void Place(const Position2Class& centre, const char* modelFolder);
  // Releases the model instance and the light meshes.
  void Unload();
  // The runway and direction closest into the wind (w radians, where it blows from).
  void SelectRunwayForWind(float w);
  // 0 without a selected runway; plus pi when reversed.
  float GetRunwayHeading() const;
  // The parking spots of a kind (0 normal, 1 large) of every runway in file order, with the
  // chance and largest span of the first runway that has such spots (0 without any).
  struct ParkingSpots {
    std::vector<RunwayPointClass> spots;
    int16_t chance = 0;
    float maxSpan = 0;
  };
  ParkingSpots GetParking(int kind) const;

  int32_t m_AreaIndex = -1;
  int32_t m_ParentArea = -1;
  int16_t m_RunwayInUse = 0;
  int16_t m_Reversed = 0;
  int16_t m_RunwayCount = 0;
  RunwayClass m_Runways[AIRFIELD_RUNWAYS] = {};
  int16_t m_NumSquadrons = 0;
  int16_t m_Usable = 0;
  int32_t m_StatusEntries[2] = {-1, -1};
  float m_ReferenceHeading = 0;
  float m_GroundHeight = 0;
  char* m_RunwayModel = nullptr;      // owned
  ModelClass* m_RunwayInstance = nullptr;
  TargetClass* m_ReferenceRunway = nullptr;
  PtrArrayClass m_LightSets;          // LightSetClass records, owned
};

class TargetClass {
 public:
  // Reads one target entry from its key records (the target file's reader takes them in one
  // pass over the area's section); without a matching type the target keeps no type.
  void Read(MissionWorldClass& world, IniFileClass* ini, const char* section, const char* prefix,
            const TargetEntryKeys& keys);
  // Nothing for a target without a type.
  void Write(IniFileClass* ini, const char* section, const char* prefix) const;
  // Turns the target about its area centre: offset by -angle, heading + angle.
  void Rotate(float angle);
  // Present at the date by its type's and its own dates, with the detection rolls; undamaged.
  void RollPresence(const DateClass& date);
  // One reset's repair of a destroyed target; repaired past 10000.
  void AdvanceRepair(float elapsedSeconds);
  // UseLandunit types, and air defences and balloons that have their object: the object takes
  // the damage.
  bool IsObjectBacked() const;
  // The object while the object manager still holds it under its id: it frees an ended object,
  // so the pointer alone may dangle.
  BaseObjectClass* LiveObject() const;
  // 1 when the hit destroys the target (at is its world position, for the effects).
  int ApplyDirectHit(float strength, const PositionClass& at);
  // A blast at (dx, dy) from the area centre and height z, of the weapon kind 0..15 (others 0).
  int ApplyBlastHit(float dx, float dy, float z, float strength, float reachSquared, int kind, const PositionClass& at);
  // The percent added (truncated) and kept as the last damage; 1 when that destroys.
  int AddDamage(float percent, const PositionClass& at);
  // Damage 100, the secondary and destroyed effects, the destroyed model.
  void SetDestroyed(const PositionClass& at);
  // The model the damage asks for: 1 damaged, 2 destroyed; runways keep theirs.
  void UpdateDamageModel();

  // Placement at mission start: the height, then an object (ground-object types, air
  // defences, balloons) or a model instance; area is the target's own.
  void Place(const TargetAreaClass& area, int areaIndex, char* systemName);
  void AttachModelInstance(ModelClass* instance, const MatrixClass& orientation);
  void GetGroundOrientation(double x, double y, MatrixClass* out) const;
  // The box of the instance moved by the offset and height; the type's radius once.
  void UpdateBounds();
  // Wakes (1) or puts to sleep (0) the object of a ground-object type.
  void SetObjectAsleep(int wake);
  // (dx, dy): area centre minus camera position.
  void Draw(double dx, double dy, float dt);
  // Gives back its model instance and object; with keepObjectId the id stays to name it by.
  void Unload(bool keepObjectId = false);
  // To an area-relative offset on the ground there: the box refreshed, the object moved.
  void MoveTo(const TargetAreaClass& area, double offsetX, double offsetY);
  // A collidable target of the world's own meets the area-relative segment (its box, then its
  // collision mesh); t is the entry fraction from start toward end.
  int IntersectsSegment(const VectorClass& end, const VectorClass& start, float* t) const;

  int16_t m_Present;
  int16_t m_Detection;       // 0 unknown, 1 detected, 2 identified
  int16_t m_Damage;          // percent; 100 and above destroyed
  int16_t m_RepairProgress;
  int32_t m_LastDamage;
  DateClass m_ActiveDate;
  DateClass m_InactiveDate;
  int32_t m_RandomChance;
  TargetTypeClass* m_Type;   // null when the type name is unknown
  float m_OffsetX, m_OffsetY;
  float m_Heading;
  float m_Height;
  float m_BoxMax[3], m_BoxMin[3];
  int32_t m_Index;           // within its area
  int16_t m_Marked;
  int16_t m_ModelState;      // 0 intact, 1 damaged, 2 destroyed
  ModelClass* m_Instance;
  int32_t m_ObjectId;        // -1 none
  BaseObjectClass* m_Object;
  const char* m_GroundFullName;
  int32_t m_EffectHandle;    // -1 none
  float m_AnimationPhase;
};

class TargetAreaClass {
 public:
  TargetAreaClass() = default;
  TargetAreaClass(const TargetAreaClass&) = delete;
  TargetAreaClass& operator=(const TargetAreaClass&) = delete;

  // survey: which keys the section has, when the reader has looked already.
  void Read(MissionWorldClass& world, IniFileClass* ini, const char* section, float viewScale,
            const TargetSectionSurvey* survey = nullptr);
  void Write(MissionWorldClass& world, IniFileClass* ini, const char* section) const;
  // The area's type bits masked with the type class (0 -> 0xF, 1 -> 0x3, 2 -> 0x1, 3 -> 0x20F).
  uint32_t GetTypeBits(int typeClass) const;
  int GetTargetCount() const { return m_Targets.GetCount(); }
  // The targets' presence at the date, the area's activity, counts, side and nation as read.
  void SetDate(const DateClass& date);
  // Intact air defences, radars and the detected SAM sites and AAA (a launcher behind a radar
  // belongs to the radar's site).
  void CountAirDefenses();
  // OR of the types of the present, intact targets.
  void UpdateTypeBits();
  TargetClass* GetTarget(int n) const { return static_cast<TargetClass*>(m_Targets.GetAt(n)); }
  // Heights, objects and model instances of the targets, the area box, the airfield.
  void PlaceTargets(int areaIndex, const char* modelFolder);
  // Wakes the objects as the player comes within ActivationDist, puts them to sleep 2 s after
  // he is beyond DeactivationDist; recounts the live air defences while awake.
  void UpdateActivation(float dt, int enabled);
  // Its objects and parked flights woken, whatever the player's distance.
  void Wake();
  // Keeps the SAM sites and AAA the campaign's defence level asks for (level < 1: none).
  void SetAirDefenseActivity(int level, const DateClass& date);
  // 1 when a present, intact target of the types has exactly that detection level.
  int HasTargetWithDetection(int typeMask, int level) const;
  // Any target of the types (present and intact only when asked).
  int HasTargetOfType(int typeMask, int intactOnly) const;
  // The radius and view distance grow to hold the target where it stands.
  void TakeInReach(const TargetClass* target);
  // The area box grows to hold the target's.
  void GrowBox(const TargetClass* target);

  // State (copied by snapshots).
  int16_t m_Active = 0;
  int16_t m_InPlay = 0;
  int32_t m_Alignment = 0;
  int16_t m_SupplyCounter = 0;
  int16_t m_TargetValue = 0;
  int32_t m_Nation = 0;
  // As read.
  char m_Name[64] = {};
  Position2Class m_Position = {};
  float m_Radius = 0;
  DateClass m_ActiveDate;
  DateClass m_InactiveDate;
  int32_t m_Location = -1;
  int32_t m_NationRead = 0;
  int32_t m_AlignmentRead = 0;
  uint32_t m_TypeBits = 0;
  int16_t m_DetectedSams = 0, m_DetectedAaa = 0, m_IntactAirDefenses = 0, m_Radars = 0;
  int32_t m_AttackValue = 0;
  int16_t m_Awake = 0;
  int16_t m_CarrierStation = 0;
  float m_AsleepTimer = 0;
  float m_ViewDistanceSquared = 0;
  int32_t m_Overlay = 0;
  PtrArrayClass m_Targets;            // TargetClass records of the world's target pool
  AirfieldClass* m_Airfield = nullptr;
  float m_BoxMax[3] = {}, m_BoxMin[3] = {};
};

class RouteClass {
 public:
  // -1 when the route has fewer than two positions (reported; it keeps none then).
  int Read(MissionWorldClass& world, IniFileClass* ini, const char* section);

  int32_t m_Type = 0;                 // the route-type word
  int32_t m_StartArea = -1;
  int32_t m_EndArea = -1;
  BlockArrayClass<Position2Class> m_Positions;
};

// The state fields of every target area and target, as a campaign saves them between missions.
struct SnapshotAreaState {
  int16_t active, inPlay;
  int32_t alignment;
  int16_t supplyCounter, targetValue;
  int32_t nation;
};
struct SnapshotTargetState {
  int16_t present, detection, damage, repairProgress;
  int32_t lastDamage;
};

class TargetSnapshotClass {
 public:
  // Into an open file (FMG id); 1 when every byte was written.
  int Save(int file) const;
  // The same form in memory; Decode answers 0 (and keeps what it held) for bytes that do not
  // hold the counts they announce, else 1 and the bytes it took in *used.
  std::vector<uint8_t> Encode() const;
  int Decode(const uint8_t* bytes, size_t size, size_t* used);
  // 1 when the counts and every state they announce were read; 0 for a short or bad file,
  // and then the snapshot keeps what it held.
  int Load(int file);

  BlockArrayClass<SnapshotAreaState> m_Areas;
  BlockArrayClass<SnapshotTargetState> m_Targets;
};

class MissionWorldClass {
 public:
  MissionWorldClass();
  ~MissionWorldClass();
  MissionWorldClass(const MissionWorldClass&) = delete;
  MissionWorldClass& operator=(const MissionWorldClass&) = delete;

  // Reads the terrain's target types, target areas with their targets and airfields, the front
  // line and the routes. Nothing is read again while the same terrain is loaded.
  void LoadTerrainTargets(const char* terrainName);
  // Writes the target file back when targets were edited, then empties every array. The
  // blocks of the types, areas, targets and airfields and the reader's scratch are kept for
  // the next load (a second load of the same terrain writes into memory it already has) until
  // ReleaseSpareBlocks or the world's end.
  void FreeTargetData();
  // Frees what FreeTargetData kept: at the manager's exit, while MEM is still held.
  void ReleaseSpareBlocks();
  // 1 when the file was written.
  int SaveTargetAreas();
  void ReadTargetType(IniFileClass* ini, const char* section, TargetTypeClass* type, float viewScale);
  void ReadRoutes(IniFileClass* ini);

  int HasRoute(int type, int area) const;
  // The route's positions become the group's waypoints (reversed from the route's end), its
  // objective the last of them; 0 and a message when no route of the type touches the area.
  int ApplyRoute(UnitMissionClass* group, int type, int area);
  static uint32_t GetTypeClassMask(int typeClass);

  int FindTargetAreaByName(const char* name) const;
  // The nearest other area (km) without any runway target: the town or base an airfield
  // belongs to; -1 none.
  int FindAirfieldParentArea(int area) const;
  int GetTargetAreaDistanceKm(int a, int b) const;
  // The area's air-defence targets (EW and SAM radars, launchers, AAA) that stand intact; 0 for
  // an index out of range.
  int GetAirDefenseCount(int area) const;
  // Every area's state at the date, and the shown front line copied from the one read.
  void SetMissionDate(const DateClass& date);
  // Between campaign missions: damage cleared or repaired, absent targets rolled again.
  void ResetTargetAreas(float elapsedSeconds, const DateClass& date);
  void RefreshTargetAreas();
  int GetAirDefenseThreat(int area) const;

  // Mission start: which areas are in play, the models of the types they use, the targets'
  // objects and instances. UnloadTargetObjects gives it all back at the mission's end.
  void LoadTargetAreaObjects();
  void UnloadTargetObjects();
  // 1 when the LandunitDensity option admits the type's detail level.
  static int DensityAdmits(const TargetTypeClass* type);
  void UpdateTargetAreaActivation(float dt);
  // A network game's world: every area awake (networked), and on a peer that is not the
  // host (client) the air defences and balloons are the host's objects, never static
  // targets damaged here.
  void SetNetworked(int on) { m_Networked = on ? 1 : 0; }
  void SetClient(int on) { m_Client = on ? 1 : 0; }
  int IsNetworked() const { return m_Networked; }
  int IsClient() const { return m_Client; }
  void DrawTargetAreas();
  void SetAirDefenseActivity(int level, int alignmentMask, const DateClass& date);
  // One area's, and its airfield's parent area's with it.
  void SetAreaAirDefenseActivity(int level, int area, const DateClass& date);
  void SelectRunwaysForWind(float windDirection);

  // Area state; an index out of range changes nothing.
  void SetTargetAreaAlignment(int area, int bits);
  // The area's worth to an attacker (the picks' useValue weight) until the next reset.
  void SetTargetAreaValue(int area, int value);
  void SetLocationAlignment(int location, int bits);
  int GetTargetAreaLocation(int area) const;
  // With flag 1 an airfield area answers its parent area's name (as the display name of MSN
  // does); null out of range.
  const char* GetTargetAreaName(int area, int flag) const;
  void SetTargetAreaDetection(int area, int level);
  void RaiseTargetAreaDetection(int area, int level, int percent);
  void ClearTargetMarks();
  void MarkTarget(int id);
  void ResetAirfieldStates();
  // The area's airfield taken out of (0) or put back in (1) the generators' choice of bases.
  void SetAirfieldAvailability(int area, int value);

  // Targets by encoded id (0x40000000 | target << 16 | area; only bits 0-29 are read); the
  // answers for an invalid id are null, 0, -1 or 0.0.
  TargetClass* GetTarget(int id) const;
  static int EncodeTarget(int area, int n);
  const char* GetTargetName(int id) const;
  // 0 when not present or destroyed.
  int GetTargetPosition(int id, PositionClass* out) const;
  // 0 intact (always for object-backed targets), 1 below 50 percent, 2 below 100, 4 destroyed.
  int GetTargetDamageState(int id) const;
  float GetTargetVisibleDistance(int id) const;
  int GetTargetTypeIndex(int id) const;
  // The object's own radius for a target with an object, else its type's bounding radius.
  float GetTargetRadius(int id) const;
  // The object-backed target whose object this is (in one area or any); -1 none.
  int FindTargetByObjectID(int objectId) const;
  int FindTargetInArea(int objectId, int area) const;

  // The target editor's operations; each marks the world changed, so the target file is
  // written back. The view point is where the last drawn camera's view meets the ground within
  // 8000 m: without one, adding and moving do nothing.
  int GetViewPoint(PositionClass* out) const;
  // A new target of the type (index) in the area nearest the view point, placed there.
  void AddTargetAtViewPoint(int type, float heading);
  void MoveTargetToViewPoint(int id);
  void SetTargetHeading(int id, float heading);
  // The target's model and object given back, then placed again with the new type (index).
  void SetTargetTypeOf(int id, int type);

  // Damage: a direct hit logs kind 2 when it destroys; a blast (targetId -1 only) reaches the
  // targets and runways of the areas around the point.
  void DamageTarget(int id, float strength, int attacker, int weapon);
  void ApplyBlastDamage(int targetId, const PositionClass& position, float strength, float reachSquared,
                        int attacker, int weapon, int kind);
  PositionClass GetTargetWorldPosition(int area, const TargetClass* target) const;
  // The first runway whose rectangle (twice its length and width about the area centre) holds
  // the point relative to the centre; null none.
  static const RunwayClass* RunwayAt(const AirfieldClass* field, double x, double y);

  // Searches (area indexes or encoded ids, -1 none).
  int FindNearestTargetArea(const Position2Class& pos, int alignmentMask) const;
  int FindNearestTargetAreaToPosition(int typeMask, int alignmentMask, const Position2Class& pos) const;
  // Whole km to the nearest point of the shown front line; 0 for an invalid area.
  int GetFrontLineDistance(int area) const;
  // 1 when pos lies on the side's base's side of the shown front line, 0 across it (or with a
  // line of fewer than two points), 2 without such a base.
  int IsOnSideOfFrontLine(int alignment, const Position2Class& pos) const;
  int FindAirfieldAreaAt(const Position2Class& pos, int alignmentMask) const;
  // The runway heading at the point; -1.0 none.
  float GetAirfieldElementValueAt(const Position2Class& pos) const;
  // The first present, intact, collidable target of the world's own whose box holds the point
  // (in 2-D: x and y), or that the segment meets, writing where it enters; with areaOnly target
  // 0 of the first area whose box holds the point.
  int FindTargetAt(const PositionClass& point, int areaOnly) const;
  int FindTargetNear(const Position2Class& point, int areaOnly) const;
  int FindTargetHitOnSegment(const PositionClass& end, const PositionClass& start, PositionClass* hit) const;
  int FindTargetOnSegment(const PositionClass& end, const PositionClass& start) const;
  // The segment from the last drawn camera to 8000 m along its view.
  int FindTargetInView() const;
  // Present targets of the types, destroyed ones too; writes the position.
  int FindNearestTarget(int typeMask, const PositionClass& pos, PositionClass* targetPos) const;
  int CountTargetsOfType(int area, int typeMask) const;
  int GetNthTargetObjectID(int area, int typeMask, int k) const;
  int GetAverageTargetDamage(int area, int typeMask) const;
  int HasAirDefenseTargets(int area) const;
  // The nearest active area of the types and sides below maxKm from another area; -1 none.
  int FindNearestTargetAreaToArea(int typeMask, int alignmentMask, int area, int maxKm) const;

  // Weighted picks (RND), each on a chooser of its own; -1 none.
  // An area to attack, by its attack value (or 100 for a route end of routeType), weighed by
  // its distance to the front line and to the nearest base of baseAlignmentMask; areas beyond
  // maxKm of any base only when nothing else is in range: then the closest, logged.
  int PickTargetArea(int typeMask, int alignmentMask, int baseAlignmentMask, int nearKm, int maxKm, int routeType,
                     int allowCarriers) const;
  // An area between minKm and maxKm of refArea, nearer ones heavier; with fallback the nearest
  // qualifying area when nothing is in range.
  int PickTargetAreaAround(int typeMask, int alignmentMask, int refArea, int minKm, int nearKm, int maxKm,
                           int factor, int fallback, int frontMode, int needAirfield, int allowCarriers) const;
  // An area holding intact targets of the types at that detection level, by its target value
  // (useValue) or supply, lighter with distance from refArea beyond nearKm.
  int PickTargetAreaWithTargets(int typeMask, int detectionLevel, int alignmentMask, int refArea, int nearKm,
                                int maxKm, int useValue) const;
  // The same without refArea itself, lighter with the square of the distance.
  int PickOtherTargetAreaWithTargets(int typeMask, int detectionLevel, int alignmentMask, int refArea, int maxKm,
                                     int useValue) const;
  // A weighted pick by target value, identified targets offered first; air defences only for
  // the mask 0xF0 alone.
  int PickTargetInArea(int area, int typeMask, int minValue) const;
  // The same in list order over the targets detected at least to minDetection.
  int PickTargetInAreaMinState(int area, int typeMask, int minValue, int minDetection) const;

  TargetTypeClass* GetTargetType(int n) const { return m_TargetTypes.GetAt(n); }
  TargetAreaClass* GetTargetArea(int n) const { return m_TargetAreas.GetAt(n); }
  int GetTargetTypeCount() const { return m_TargetTypes.GetCount(); }
  int GetTargetAreaCount() const { return m_TargetAreas.GetCount(); }
  int GetTargetCount() const { return m_TargetPool.GetCount(); }
  int GetAirfieldCount() const { return m_Airfields.GetCount(); }
  AirfieldClass* GetAirfield(int n) const { return m_Airfields.GetAt(n); }
  const char* GetTerrainName() const { return m_TerrainName; }
  int IsChanged() const { return m_Changed; }
  void MarkChanged() { m_Changed = 1; }

  // 1 when an area of the side (a shared bit), active from a year not after the year, has a
  // carrier station.
  int HasCarrierStationForSide(int side, int year) const;
  // Snapshots of the area and target states.
  void TakeSnapshot(TargetSnapshotClass** snapshot) const;
  // Copies back only when both counts equal the world's.
  void RestoreSnapshot(const TargetSnapshotClass* snapshot);

  // The readers take their records from the world's blocks.
  TargetClass* TakeTarget() { return m_TargetPool.TakeNext(); }
  AirfieldClass* TakeAirfield() { return m_Airfields.TakeNext(); }
  // The first type whose Name equals the text, ignoring case; null none.
  TargetTypeClass* FindTargetType(const char* name) const;
  // The target file's INI object of the last read, while the world writes it back.
  const char* GetTargetFilePath() const { return m_TargetFilePath; }

  char m_TerrainName[KESH_MAX_PATH] = {};
  char m_TargetFolder[KESH_MAX_PATH] = {};
  char m_TargetFilePath[KESH_MAX_PATH] = {};
  DateClass m_MissionDate;
  ListClass m_FrontLine;              // Position2Class points, owned
  int32_t m_StartShow = 0, m_EndShow = -1;
  ListClass m_ShownFrontLine;
  int32_t m_ShownStartShow = 0, m_ShownEndShow = -1;
  int32_t m_PlacementOptions[2] = {};
  int32_t m_Activation = 1;
  int32_t m_Networked = 0, m_Client = 0;
  float m_LastTimeStep = 0;
  BlockArrayClass<RouteClass> m_Routes;
  TargetAreaClass* m_FriendlyBase = nullptr;
  TargetAreaClass* m_EnemyBase = nullptr;
  BlockArrayClass<TargetTypeClass> m_TargetTypes;
  BlockArrayClass<TargetAreaClass> m_TargetAreas;
  BlockArrayClass<TargetClass> m_TargetPool;
  BlockArrayClass<AirfieldClass> m_Airfields;
  float m_ViewScale = 1.0f;
  int32_t m_Changed = 0;

 private:
  // Targets the editor added, beyond the pool read from the file; freed with the pool.
  std::vector<std::unique_ptr<TargetClass>> m_AddedTargets;
  int SnapshotTargetCount() const;
  TargetClass* SnapshotTarget(int i) const;
  // An edited or added target's area: box, reach, overlay, type bits and defences; the world
  // marked changed.
  void TakeInEdit(TargetAreaClass* area, const TargetClass* target);
  TargetLoadScratch* m_LoadScratch = nullptr;  // owned; made at the first target file read
  void ReadTargetTypes(const char* path);
  void ReadTargetAreas(const char* path);
  void ReadFrontLine(const char* path);
  void FreeFrontLines();
  // Whole km from the area to the nearest other area active at the mission date that has a
  // runway (or, with allowCarriers, a carrier station) and meets the mask; -1 none.
  int NearestBaseKm(int area, int baseAlignmentMask, int allowCarriers) const;
};

// The side value of a side word (FRIENDLY, ENEMY, NEUTRAL or any other text, as the object
// manager hands them out); 0 without OBJ.
int msnSideValue(const char* word);

// 1 when segment a-b crosses segment c-d (a point of c-d on a-b counts for one piece only).
int msnSegmentsCross(const Position2Class& a, const Position2Class& b, const Position2Class& c, const Position2Class& d);
// Metres to the nearest of the list's Position2Class points; 0.0 for an empty list.
double msnPositionListNearestDistance(const ListClass& list, const Position2Class& pos);
