// The planning map: the terrain's map picture at one of several zoom levels with the front
// line, the player's route and icons for flights, probable enemy airfields, the target area and
// the route's waypoints. Dragging scrolls it, two controls change the level, pointing at an icon
// explains it in the info panel, and the route's waypoints are dragged into new places.
#pragma once

#include <string>
#include <vector>

#include "ScreenHandlerBase.h"

class AircraftMissionClass;
class DSPInterface;
class DspSurfaceClass;
class HotSpotItemClass;
class INPInterface;
class ImageItemClass;
class MissionControlClass;
class MissionDataClass;
class MissionWaypointClass;
class OPTInterface;
class TextAreaItemClass;

struct PlanningMapLevel {
  ImageItemClass* item = nullptr;
  int mapWidth = 0, mapHeight = 0;
  double scaleX = 0, scaleY = 0;  // map pixels per metre
  int scrollX = 0, scrollY = 0;
  int windowX = 0, windowY = 0;   // the map window's top-left on the screen
};

struct PlanningMapIcon {
  int kind = 0;
  double x = 0, y = 0;            // world metres
  void* object = nullptr;         // a flight, a waypoint record, or none
  bool selectable = false;
  DspSurfaceClass* pictures[3] = {};  // normal, over, down
  int half = 0;
  int screenX = 0, screenY = 0;   // its centre
  bool visible = false;
  int state = 0;
};

// A level's conversions (world metres, map pixels with y downward).
void mapWorldToPixel(const PlanningMapLevel& level, double x, double y, int* px, int* py);
void mapPixelToWorld(const PlanningMapLevel& level, int px, int py, double* x, double* y);
// The route's arrival times again from the flight's start: each leg's 2-D length over its
// waypoint's speed (a speed of 1 or less counts the length as seconds).
void mapRetimeRoute(AircraftMissionClass* flight);
// "H:MM:SS"-style seconds rounded half away from zero, as the panel's time lines hold them.
int mapRoundSeconds(float seconds);

class PlanningMapClass : public ScreenHandlerBaseClass {
 public:
  explicit PlanningMapClass(MissionControlClass* owner) : m_Owner(owner) {}
  ~PlanningMapClass() override;

  void Update() override;
  // Covered by another screen, the icons, the highlight and the route line hide with the map.
  void Activate(int flag) override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;
  virtual void AddFlightIcons();
  virtual void AddUnitIcons() {}
  virtual void AddOtherIcons() {}
  virtual void AddTargetAreaIcon();
  virtual void AddWaypointIcons();
  virtual void ShowFlightInfo(AircraftMissionClass* flight, PlanningMapIcon* icon);
  virtual void ShowGroundUnitInfo(void*, PlanningMapIcon*) {}
  virtual void ShowRadarInfo(void*, PlanningMapIcon*) {}
  virtual void ShowWaypointInfo(MissionWaypointClass* waypoint, PlanningMapIcon* icon);

  void SetLevel(int n);
  void CentreOn(double x, double y);
  int GetLevel() const { return m_Level; }
  const PlanningMapLevel* GetCurrentLevel() const;
  const std::vector<PlanningMapIcon*>& GetIcons() const { return m_Icons; }
  const PlanningMapIcon* GetSelected() const { return m_Selected; }
  void GetViewCentre(double* x, double* y) const { *x = m_CentreX, *y = m_CentreY; }

 protected:
  PlanningMapIcon* AddIcon(int kind, double x, double y, void* object, bool selectable, int nation);
  void ReleaseIcon(PlanningMapIcon* icon);
  void PlaceIcons();
  void PlaceSurface(DspSurfaceClass* s, int left, int top, int width, int height, bool show);
  void DrawFrontLine();
  void DrawRouteLine();
  void PlaceRouteLine();
  void Select(PlanningMapIcon* icon);
  void ShowInfo(PlanningMapIcon* icon);
  void HoverSelect();
  bool UnderMouse(const PlanningMapIcon* icon) const;
  bool MouseInWindow() const;
  void MouseWorld(double* x, double* y) const;
  void MapDragStep();
  void StartWaypointDrag();
  void WaypointDragStep();
  void EndWaypointDrag();
  void BringRouteToFront();
  void AddLine(const char* text);
  void AddPair(const char* define, const char* value);
  // The waypoint's place in the route, its command, the altitude and speed given (metric: m and
  // km/h, else ft and knots) and its two times.
  void AddWaypointLines(MissionWaypointClass* waypoint, int metric, int altitude, int speed);
  const char* Text(const char* define) const;
  const char* IndexText(const char* table, int index) const;
  bool IsHostile(const AircraftMissionClass* flight) const;
  // A carrier-based flight's carrier in the mission: its place and name; false for any other.
  bool CarrierOf(const AircraftMissionClass* flight, PositionClass* at, const char** name) const;

  MissionControlClass* m_Owner;
  DSPInterface* m_Dsp = nullptr;
  INPInterface* m_Inp = nullptr;
  OPTInterface* m_Opt = nullptr;
  IniFileClass* m_Options = nullptr;
  IniFileClass* m_Ini = nullptr;
  MissionDataClass* m_Data = nullptr;
  AircraftMissionClass* m_Flight = nullptr;
  TextAreaItemClass* m_Info = nullptr;
  HotSpotItemClass* m_LevelUp = nullptr;    // item 9
  HotSpotItemClass* m_LevelDown = nullptr;  // item 10
  bool m_UseRelativeAlignment = true, m_UseNationIcon = false;
  int m_DisplayWidth = 0, m_DisplayHeight = 0;
  int m_Level = -1;
  bool m_MapDrag = false, m_WaypointDrag = false;
  int m_DragPrevious = -1;  // the dragged waypoint's previous one, -1 the flight's start
  PlanningMapIcon* m_Selected = nullptr;
  PlanningMapIcon* m_PlayerIcon = nullptr;
  PlanningMapIcon* m_Highlight = nullptr;
  double m_CentreX = 0, m_CentreY = 0;
  double m_DragX = 0, m_DragY = 0;
  double m_OffsetX = 0, m_OffsetY = 0;
  int m_MouseX = 0, m_MouseY = 0;
  std::vector<PlanningMapLevel> m_Levels;
  std::vector<PlanningMapIcon*> m_Icons;
  DspSurfaceClass* m_Pictures[15] = {};
  std::vector<std::pair<int, DspSurfaceClass*>> m_NationPictures[2];  // aircraft, ground force
  uint32_t m_WaypointLineColour = 0, m_FrontLineColour = 0;
  int m_FrontLineThickness = 0;
  float m_UnknownEnemyDist = 100000;
  DspSurfaceClass* m_Route = nullptr;
  double m_RouteWorld[4] = {};  // left, top (largest y), right, bottom
  bool m_TextsLoaded = false;
  std::vector<int> m_ShownBeforeCover;
};
