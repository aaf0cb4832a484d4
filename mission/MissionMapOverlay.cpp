// The mission's overlay on the map view: the airfields' runway icons, the map grid with its
// labels, the player's remaining route and the markers of the aircraft the player may know of.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MissionMapOverlay.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "common/MatrixClass.h"
#include "common/VectorClass.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace {

// Screen x and y of a projection (x, depth, y).
struct ScreenPoint {
  VectorClass s;
  bool onScreen;
};

// The margin is passed on to the screen test; DrawIcon gives half the icon's size.
ScreenPoint project(CameraClass* camera, const PositionClass& p, int margin) {
  ScreenPoint r{};
  camera->ProjectWorldPoint(&r.s, &p);
  r.onScreen = camera->IsOnScreenMargin(&r.s, margin) != 0;
  return r;
}

const float* colour(const MissionMapSettings& map, int n) { return map.colours[n]; }

// The map is a plan: its camera looks down from the player's height, so a point above the player
// would lie behind it. Route and markers are projected at height 0, as the runways are.
PositionClass onPlan(const PositionClass& p) { return PositionClass(p.x, p.y, 0); }

// A 2-D vertex is a projection too: x across, depth, y down.
void addLine(GFXInterface* gfx, float x0, float y0, float x1, float y1, const float* c) {
  // One vertex is sent twice with only its position changed, so both ends have the same colour and
  // depth 0. Callers must have opened a batch with gfxBeginPrimitives and flush it afterwards.
  LineVertex v{{x0, 0, y0}, {c[0], c[1], c[2], c[3]}};
  gfx->gfxAddLineVertex(&v);
  v.position[0] = x1;
  v.position[2] = y1;
  gfx->gfxAddLineVertex(&v);
}

// Whole numbers from the nearest to lo / s to the nearest to hi / s plus 1, halves away from
// zero, whose multiple of s lies in lo..hi.
template <class F>
void forGridLines(double lo, double hi, double s, F f) {
  // s must be above 0. For lo 950, hi 3020 and s 1000 the candidates are 1 to 4; 4 is dropped
  // because 4000 lies past hi. Rounding can pick a candidate outside either end, so the test in
  // the loop is needed.
  long first = std::lround(lo / s), last = std::lround(hi / s) + 1;
  for (long i = first; i <= last; ++i)
    if (i * s >= lo && i * s <= hi) f(i);
}

// The walk over the targetable aircraft: the record with what the callback draws with.
struct MarkerWalk : ObjectEnumerationRecord {
  MissionMapOverlayClass* overlay;
  const MapOverlayInput* in;
  CameraClass* camera;
};

}  // namespace

void MissionMapOverlayClass::DrawIcon(CameraClass* camera, const PositionClass& at, int icon, int size, float angle,
                                   bool rotated) {
  GFXInterface* gfx = g_Mission.gfx;
  // An icon number out of range becomes -1, the same as an icon without a texture, and is not
  // drawn.
  int texture = icon >= 0 && icon < MAP_ICONS ? m_Map.iconTextures[icon] : -1;
  if (!gfx || texture == -1) return;
  ScreenPoint p = project(camera, at, size / 2);
  if (!p.onScreen) return;
  // The image is placed by its corner, so half the size is taken off the rounded centre: size 32
  // at x 100.4 starts at 84. The projection's z is the screen's y.
  int x = static_cast<int>(std::lround(p.s.x)) - size / 2, y = static_cast<int>(std::lround(p.s.z)) - size / 2;
  if (rotated) {
    gfx->gfxDrawRotatedImagePixels(x, y, size, size, texture, angle);
  } else {
    gfx->gfxDrawImagePixels(x, y, size, size, texture, 1);
  }
}

void MissionMapOverlayClass::DrawRunwayIcons(CameraClass* camera, const MapOverlayInput& in) {
  const MissionMapSettings& map = m_Map;
  for (int n = 0; n < m_World.GetAirfieldCount(); ++n) {
    const AirfieldClass* field = m_World.GetAirfield(n);
    const TargetAreaClass* area = field ? m_World.GetTargetArea(field->m_AreaIndex) : nullptr;
    // Airfields without an area, with an area out of play or without runways get no icon.
    if (!area || !area->m_InPlay || field->m_RunwayCount <= 0) continue;
    // With relative alignment the area is compared with the player's side, and a result of 0 means
    // hostile. Otherwise the fixed enemy bits decide, whichever side the player flies for.
    bool hostile = map.useRelativeAlignment ? m_Sides.msnCompareSides(area->m_Alignment, in.playerSide) == 0
                                            : (area->m_Alignment & g_Mission.enemy) != 0;
    // The clamp keeps the index inside the array, so a runway in use of -1 reads runway 0.
    const RunwayClass& r = field->m_Runways[std::clamp<int>(field->m_RunwayInUse, 0, AIRFIELD_RUNWAYS - 1)];
    DrawIcon(camera, PositionClass(area->m_Position.x, area->m_Position.y, 0),
             hostile ? ICON_ENEMY_RUNWAY : ICON_FRIENDLY_RUNWAY, map.mapIconSize, r.m_Heading,
             map.rotateRunwayHeading != 0);
  }
}

void MissionMapOverlayClass::DrawGrid(CameraClass* camera, const CameraParams& view) {
  GFXInterface* gfx = g_Mission.gfx;
  // Antialiasing is off for the grid only; each way out of this method must turn it on again for
  // the drawing that follows. Draw has already checked that gfx is not null.
  gfx->gfxSetAntialias(0);
  const TerrainInfo* info = g_Mission.ter ? g_Mission.ter->terGetTerrainInfo(nullptr) : nullptr;
  // Written as a negated comparison so that a step that is not a number is refused along with 0
  // and negatives; the step is a divisor in forGridLines.
  if (!info || info->gridFlag != 1 || !(info->gridStep > 0)) {
    gfx->gfxSetAntialias(1);
    return;
  }
  const double s = info->gridStep;
  PositionClass eye{};
  camera->GetPosition(&eye);
  const float corners[2][3] = {{static_cast<float>(view.left), 0, static_cast<float>(view.bottom)},
                               {static_cast<float>(view.right), 0, static_cast<float>(view.top)}};
  VectorClass a{}, b{};
  // Two opposite view corners are unprojected and taken as offsets from the eye, which gives the
  // world rectangle in view. Either corner may have the larger coordinate, so min and max sort
  // them below.
  camera->UnprojectPoint(&a, corners[0], 1.0f);
  camera->UnprojectPoint(&b, corners[1], 1.0f);
  const double xmin = eye.x + std::min(a.x, b.x), xmax = eye.x + std::max(a.x, b.x);
  const double ymin = eye.y + std::min(a.y, b.y), ymax = eye.y + std::max(a.y, b.y);
  const MissionMapSettings& map = m_Map;
  const float left = static_cast<float>(view.left), right = static_cast<float>(view.right);
  const float top = static_cast<float>(view.top), bottom = static_cast<float>(view.bottom);

  gfx->gfxBeginPrimitives(2);
  gfx->gfxSetPrimitiveMaterial(nullptr);
  gfx->gfxSetPrimitive3D(0);
  // A line of constant world x needs only its projected x; it is then drawn over the full height
  // of the view. Multiples of ten, 0 and negatives included, get the main grid colour. The next
  // loop does the same for constant y.
  forGridLines(xmin, xmax, s, [&](long i) {
    VectorClass p{};
    PositionClass w(i * s, ymin, 0);
    camera->ProjectWorldPoint(&p, &w);
    addLine(gfx, p.x, bottom, p.x, top, colour(map, i % 10 == 0 ? COLOUR_GRID_LINE : COLOUR_MINOR_GRID_LINE));
  });
  forGridLines(ymin, ymax, s, [&](long j) {
    VectorClass p{};
    PositionClass w(xmin, j * s, 0);
    camera->ProjectWorldPoint(&p, &w);
    addLine(gfx, left, p.z, right, p.z, colour(map, j % 10 == 0 ? COLOUR_GRID_LINE : COLOUR_MINOR_GRID_LINE));
  });
  gfx->gfxFlushPrimitives();

  gfx->gfxSetFont(map.fontHandle);
  gfx->gfxBeginText();
  // At least 1, because the label positions are divided by these.
  const float width = std::max(1.0f, right - left), height = std::max(1.0f, bottom - top);
  auto textColour = [&](long n) {
    const float* c = colour(map, n % 10 == 0 ? COLOUR_GRID_TEXT : COLOUR_MINOR_GRID_TEXT);
    ColorRGBA rgba{c[0], c[1], c[2], c[3]};
    gfx->gfxSetTextColor(&rgba);
  };
  char label[24];
  forGridLines(xmin, xmax, s, [&](long i) {
    VectorClass p{};
    PositionClass w(i * s, ymax, 0);
    camera->ProjectWorldPoint(&p, &w);
    std::snprintf(label, sizeof label, "%02ld", i);
    textColour(i);
    // Text is placed by fractions of the view: x 300 with left 100 and width 800 gives 0.25. Each
    // label is drawn twice, at 0 and at 1 on the other axis, so it stands at both edges.
    float x = (p.x - left) / width;
    gfx->gfxDrawText(label, x, 0.0f, 0, 34);
    gfx->gfxDrawText(label, x, 1.0f, 0, 66);
  });
  forGridLines(ymin, ymax, s, [&](long j) {
    VectorClass p{};
    PositionClass w(xmin, j * s, 0);
    camera->ProjectWorldPoint(&p, &w);
    std::snprintf(label, sizeof label, "%02ld", j);
    textColour(j);
    float y = (p.z - top) / height;
    gfx->gfxDrawText(label, 0.0f, y, 0, 66);
    gfx->gfxDrawText(label, 1.0f, y, 0, 68);
  });
  gfx->gfxEndText();
  gfx->gfxSetAntialias(1);
}

void MissionMapOverlayClass::DrawRoute(CameraClass* camera, const MapOverlayInput& in) {
  GFXInterface* gfx = g_Mission.gfx;
  BaseObjectClass* player = in.playerObjectId != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(in.playerObjectId) : nullptr;
  const AircraftMissionClass* flight = in.playerFlight;
  const MissionStatusEntry* e = in.playerEntry;
  auto* orders = e ? msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS) : nullptr;
  auto* motion = msnObjectInterface<ObjectMotionClass>(in.playerObjectId, OBJECT_KIND_MOTION);
  // All of these are needed: the flight holds the waypoints, the orders tell which is current, and
  // the motion gives the line's start.
  if (!player || !player->IsActive() || !flight || !orders || !motion) return;
  // A negative current waypoint starts the route at the first one, and the count is capped to the
  // waypoint array.
  int first = std::max(0, orders->GetCurrentWaypoint());
  int count = std::min<int>(flight->m_WaypointCount, MISSION_WAYPOINTS);
  const MissionMapSettings& map = m_Map;
  PositionClass at{};
  motion->GetPosition(&at);
  gfx->gfxBeginPrimitives(2);
  gfx->gfxSetPrimitiveMaterial(nullptr);
  gfx->gfxSetPrimitive3D(0);
  VectorClass from{};
  at = onPlan(at);
  camera->ProjectWorldPoint(&from, &at);
  const float* c = colour(map, COLOUR_WAYPOINT_LINE);
  // Each end point becomes the next start, so every waypoint is projected once here. With first 2
  // and count 5 the lines run from the player to 2, 2 to 3 and 3 to 4.
  for (int i = first; i < count; ++i) {
    VectorClass to{};
    PositionClass w = onPlan(flight->m_Waypoints[i].m_Position);
    camera->ProjectWorldPoint(&to, &w);
    addLine(gfx, from.x, from.z, to.x, to.z, c);
    from = to;
  }
  gfx->gfxFlushPrimitives();
  // Icons come in a second pass, after the lines are flushed, so the two kinds of drawing do not
  // mix within the batch.
  for (int i = first; i < count; ++i) {
    int type = flight->m_Waypoints[i].m_Type;
    int icon = type == WP_OBJECTIVE_POINT ? ICON_TARGET : type == WP_INITIAL_POINT ? ICON_IP : ICON_WAYPOINT;
    DrawIcon(camera, onPlan(flight->m_Waypoints[i].m_Position), icon, map.waypointIconSize, 0, false);
  }
}

int MissionMapOverlayClass::DrawMarker(BaseObjectClass* object, ObjectEnumerationRecord* record) {
  // The cast holds because Draw passes its own MarkerWalk along with this callback; any other
  // record type here would be misread.
  auto* walk = static_cast<MarkerWalk*>(record);
  MissionMapOverlayClass* self = walk->overlay;
  if (!object->IsActive()) return 0;
  int flags = object->GetFlags();
  bool ours = self->m_Sides.msnCompareSides(flags, walk->in->playerSide) == 1;
  // Aircraft of the player's side are always shown, others only once detected or identified.
  if (!ours && !(flags & (g_Mission.flags.detected | g_Mission.flags.identified))) return 0;
  void* motion = nullptr;
  void* info = nullptr;
  if (!object->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion) return 0;
  object->GetInterface(OBJECT_KIND_INFO, &info);
  PositionClass at{};
  static_cast<ObjectMotionClass*>(motion)->GetPosition(&at);
  // With relative alignment everything not on the player's side gets the enemy icon; otherwise
  // only the enemy bits count.
  bool enemy = self->m_Map.useRelativeAlignment ? !ours : (flags & g_Mission.enemy) != 0;
  float heading = info ? static_cast<ObjectInfoClass*>(info)->GetHeading() : 0.0f;
  self->DrawIcon(walk->camera, onPlan(at), enemy ? ICON_ENEMY : ICON_FRIENDLY, self->m_Map.mapIconSize, heading, true);
  return 0;
}

void MissionMapOverlayClass::Draw(const MapOverlayInput& in) {
  GFXInterface* gfx = g_Mission.gfx;
  CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
  if (!camera) return;
  CameraParams* view = nullptr;
  camera->GetParams(&view);
  if (!view) return;
  DrawRunwayIcons(camera, in);
  DrawGrid(camera, *view);
  DrawRoute(camera, in);
  if (g_Mission.obj) {
    // The walk points at this frame's input and camera, so the record must not be kept after the
    // enumeration returns.
    MarkerWalk walk{};
    walk.mode = 0;
    walk.groupId = g_Mission.ids.aircraftGroup;
    walk.flagMask = g_Mission.flags.targetable;
    walk.callback = &MissionMapOverlayClass::DrawMarker;
    walk.overlay = this;
    walk.in = &in;
    walk.camera = camera;
    g_Mission.obj->objEnumerateObjects(0, 1, &walk);
  }
}
