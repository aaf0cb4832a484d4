/*
 * Moves the front line, a list of points, when areas change hands. The constructor lays a grid of
 * cells over the strategic nodes; Advance handles one captured area and Rebuild corrects each node
 * found on the wrong side. Both classify the cells by the current line, flip cells inside discs
 * around nodes, then walk the boundary of the changed region and splice it into the line. They
 * share the cell flags and one dirty box, which must be settled before edges are marked. The world
 * and the node array are only pointed to and must outlive the grid.
 */
#include "FrontLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "List.h"
#include "MissionWorld.h"
#include "PtrArray.h"
#include "StrategicNode.h"

// Nonzero means that the point lies on the reference's side. Both callers in the grid use the
// force's base area as the reference.
int IsSameSideOfLine(const ListClass& line, const Position2Class& point, const Position2Class& reference) {
  // The crossing test counts a line point that the segment passes through once.
  return PolygonContainsPoint(line, point, reference);
}

namespace {

// Squared, so comparisons need no root; radii must be squared before they are compared with it.
double distance2(const Position2Class& a, const Position2Class& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Counts the set bits among the lowest four. The trace passes in masked edge flags and treats more
// than two as a spike.
int edgeCount(int32_t flags) {
  int n = 0;
  for (int32_t bit : {0x1, 0x2, 0x4, 0x8}) n += (flags & bit) != 0;
  return n;
}

}  // namespace

// Sizes the grid from the extent of the nodes' areas and from their shortest and longest
// connections. If there is nothing to measure it leaves m_Cells empty, which makes Advance and
// Rebuild return at once.
FrontLineGridClass::FrontLineGridClass(const PtrArrayClass* nodes, MissionWorldClass* world) : m_World(world), m_Nodes(nodes) {
  if (!nodes || !world) return;
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  double dmin2 = std::numeric_limits<double>::max(), dmax2 = 0;
  bool any = false, connected = false;
  for (int n = 0; n < nodes->GetCount(); ++n) {
    const auto* node = static_cast<const StrategicNodeClass*>(nodes->GetAt(n));
    const TargetAreaClass* a = node ? world->GetTargetArea(node->GetArea()) : nullptr;
    if (!a) continue;
    any = true;
    minX = std::min(minX, a->m_Position.x), maxX = std::max(maxX, a->m_Position.x);
    minY = std::min(minY, a->m_Position.y), maxY = std::max(maxY, a->m_Position.y);
    const StrategicNodeDefinition* d = node->GetDefinition();
    for (int c = 0; d && c < d->connectionCount && c < CAMPAIGN_CONNECTIONS; ++c) {
      const TargetAreaClass* b = world->GetTargetArea(d->connected[c]);
      if (!b) continue;
      const double d2 = distance2(a->m_Position, b->m_Position);
      dmin2 = std::min(dmin2, d2);
      dmax2 = std::max(dmax2, d2);
      connected = true;
    }
  }
  // Cells a quarter of the shortest connection across: a zero-length one gives none at all.
  if (!any || !connected || dmin2 <= 0) return;
  // A node's disc radius is at most one longest connection, so a margin of two leaves room for
  // discs around the outermost nodes.
  const double margin = 2 * std::sqrt(dmax2);
  minX -= margin, minY -= margin, maxX += margin, maxY += margin;
  // k is cells per unit of length. A shortest connection of 20 asks for cells 5 across, so a width
  // of 300 gives 60 columns, subject to the limits in count.
  const double k = 1.0 / (0.25 * std::sqrt(dmin2));
  auto count = [](double cells) {
    const int n = static_cast<int>(std::ceil(cells));
    return n <= kMinCells ? kMinCells : n >= kMaxCells ? kMaxCells : n;
  };
  m_Columns = count(k * (maxX - minX));
  m_Rows = count(k * (maxY - minY));
  // The cell size is taken again from the rounded and limited counts, so the cells fill the extent
  // exactly and need not be square.
  m_CellWidth = (maxX - minX) / m_Columns;
  m_CellHeight = (maxY - minY) / m_Rows;
  // These members hold the grid's extent only until the first operation, which reuses them as its
  // dirty box.
  m_MinX = minX, m_MinY = minY, m_MaxX = maxX, m_MaxY = maxY;
  // Cells are stored row by row, as At expects. A cell's x and y are its low corner, and that
  // point stands for the whole cell in the tests below.
  m_Cells.resize(static_cast<size_t>(m_Columns) * static_cast<size_t>(m_Rows));
  for (int j = 0; j < m_Rows; ++j)
    for (int i = 0; i < m_Columns; ++i)
      m_Cells[static_cast<size_t>(i + j * m_Columns)] =
          Cell{minX + i * m_CellWidth, minY + j * m_CellHeight, static_cast<int16_t>(i), static_cast<int16_t>(j), 0};
}

// Null outside the grid lets the neighbour lookups step over the rim without checks of their own.
FrontLineGridClass::Cell* FrontLineGridClass::At(int column, int row) {
  if (column < 0 || row < 0 || column >= m_Columns || row >= m_Rows) return nullptr;
  return &m_Cells[static_cast<size_t>(column + row * m_Columns)];
}

const FrontLineGridClass::Cell* FrontLineGridClass::GetCell(int column, int row) const {
  return const_cast<FrontLineGridClass*>(this)->At(column, row);
}

// ---- helpers -------------------------------------------------------------------------------------

int FrontLineGridClass::Compare(int a, int b) const { return g_CampaignEngine ? g_CampaignEngine->msnCompareSides(a, b) : 2; }

// An unknown area yields a default position rather than an error, so callers that must tell the
// difference ask the world for the area first.
Position2Class FrontLineGridClass::AreaPosition(int area) const {
  const TargetAreaClass* a = m_World ? m_World->GetTargetArea(area) : nullptr;
  return a ? a->m_Position : Position2Class{};
}

const StrategicNodeClass* FrontLineGridClass::FindNode(int area) const {
  for (int n = 0; m_Nodes && n < m_Nodes->GetCount(); ++n) {
    const auto* node = static_cast<const StrategicNodeClass*>(m_Nodes->GetAt(n));
    if (node && node->GetArea() == area) return node;
  }
  return nullptr;
}

// The owner the turn copied into the node.
int FrontLineGridClass::SideOfNode(const StrategicNodeClass* node) const { return node ? node->GetSide() : 0; }

// Replaces the box, whereas GrowBox only widens it. An operation therefore has to set it before it
// stamps, or the box of the previous run would linger.
void FrontLineGridClass::SetDirtyBox(double minX, double minY, double maxX, double maxY) {
  m_MinX = minX, m_MinY = minY, m_MaxX = maxX, m_MaxY = maxY;
}

void FrontLineGridClass::GrowBox(double x, double y) {
  m_MinX = std::min(m_MinX, x), m_MaxX = std::max(m_MaxX, x);
  m_MinY = std::min(m_MinY, y), m_MaxY = std::max(m_MaxY, y);
}

int FrontLineGridClass::InBox(double x, double y) const { return x >= m_MinX && x <= m_MaxX && y >= m_MinY && y <= m_MaxY; }

std::vector<Position2Class> FrontLineGridClass::LinePoints() const {
  std::vector<Position2Class> points;
  if (!m_Line) return points;
  for (int ok = m_Line->First(); ok; ok = m_Line->Next()) points.push_back(*static_cast<const Position2Class*>(m_Line->GetCurrent()));
  return points;
}

// Replaces the list's contents with fresh copies, so pointers to its former points must not be
// kept across this call.
void FrontLineGridClass::SetLinePoints(const std::vector<Position2Class>& points) {
  m_Line->DeleteAll<Position2Class>();
  for (const Position2Class& p : points) listAppendVec2Copy(*m_Line, p);
}

// Returns -1 for an empty line; among equally near points the lowest index wins.
int FrontLineGridClass::NearestPointIndex(const Position2Class& p) const {
  const std::vector<Position2Class> points = LinePoints();
  int best = -1;
  for (size_t i = 0; i < points.size(); ++i)
    if (best < 0 || distance2(points[i], p) < distance2(points[static_cast<size_t>(best)], p)) best = static_cast<int>(i);
  return best;
}

// ---- marking -------------------------------------------------------------------------------------

void FrontLineGridClass::Classify() {
  // Assigning the flags outright also wipes the stamps, edges and borders left by the previous
  // operation.
  const Position2Class base = AreaPosition(m_Force ? m_Force->GetBaseArea() : -1);
  for (Cell& c : m_Cells) c.flags = m_Line && IsSameSideOfLine(*m_Line, Position2Class{c.x, c.y}, base) ? FORCE_SIDE : 0;
}

// Gives the radius of a node's disc as seen by the given side. Neighbours hostile to that side are
// measured apart from the rest, and the excluded area counts as not hostile whoever holds it.
// Without a neighbour that is not hostile the radius is 0, which stamps nothing.
double FrontLineGridClass::NodeRadius(const StrategicNodeClass* node, int excludedArea, int side) const {
  if (!node || !node->GetDefinition()) return 0;
  const StrategicNodeDefinition* d = node->GetDefinition();
  const Position2Class p = AreaPosition(node->GetArea());
  double sF = -1, lF = -1, sH = -1;
  int hostile = 0;
  for (int c = 0; c < d->connectionCount && c < CAMPAIGN_CONNECTIONS; ++c) {
    const int area = d->connected[c];
    if (!m_World || !m_World->GetTargetArea(area)) continue;
    const double d2 = distance2(p, AreaPosition(area));
    const StrategicNodeClass* other = FindNode(area);
    const int otherSide = other ? SideOfNode(other) : m_World->GetTargetArea(area)->m_Alignment;
    if (area == excludedArea || Compare(otherSide, side) != 0) {
      sF = sF < 0 ? d2 : std::min(sF, d2);
      lF = std::max(lF, d2);
    } else {
      sH = sH < 0 ? d2 : std::min(sH, d2);
      ++hostile;
    }
  }
  if (sF < 0) return 0;
  // Neighbours at 10 and 30 give max(10, 15) = 15. Where the clamp below applies and the nearest
  // hostile neighbour is at 20, the result is held between 9 and 18.
  double r = std::max(std::sqrt(sF), 0.5 * std::sqrt(lF));
  // A node the enemy held when the war began reaches at most most of the way to its enemies.
  if (Compare(node->GetLoadFlags(), side) == 0 && hostile) r = std::clamp(r, 0.45 * std::sqrt(sH), 0.9 * std::sqrt(sH));
  return r;
}

// Turns the cells within the disc over to the given side. The radius arrives squared, and the test
// is strict, so zero changes nothing.
void FrontLineGridClass::StampDisc(const Position2Class& centre, double r2, int excludedArea, int side) {
  const bool forceSide = m_Force && Compare(side, m_Force->GetSide()) == 1;
  for (Cell& c : m_Cells) {
    const Position2Class at{c.x, c.y};
    const double d2 = distance2(at, centre);
    if (d2 >= r2) continue;
    // Cells already on the right side are passed over, so m_Stamped counts real changes and the
    // box grows only where something moved.
    if (forceSide == ((c.flags & FORCE_SIDE) != 0)) continue;
    // A hostile node nearer the cell than the centre keeps it, if it is held or on a road.
    bool kept = false;
    for (int n = 0; m_Nodes && n < m_Nodes->GetCount() && !kept; ++n) {
      const auto* node = static_cast<const StrategicNodeClass*>(m_Nodes->GetAt(n));
      // The excluded area cannot defend cells: during an advance it is the captured one, whose
      // node may still show its former owner.
      if (!node || node->GetArea() == excludedArea || !m_World->GetTargetArea(node->GetArea())) continue;
      if (distance2(AreaPosition(node->GetArea()), at) >= d2 || Compare(SideOfNode(node), side) != 0) continue;
      kept = node->GetOccupant() || node->GetNeighbourCount() > 0;
    }
    if (kept) continue;
    c.flags |= STAMPED;
    if (forceSide)
      c.flags |= FORCE_SIDE;
    else
      c.flags &= ~FORCE_SIDE;
    ++m_Stamped;
    GrowBox(c.x, c.y);
  }
}

// Widens the box, despite the name, to hold each point between the first and last ones inside it,
// so the line crosses the box in a single stretch. With no point inside, the starting indices take
// in the whole line.
void FrontLineGridClass::TrimToBox() {
  const std::vector<Position2Class> points = LinePoints();
  if (points.empty()) return;
  const int n = static_cast<int>(points.size());
  int first = n - 1, last = 0;
  for (int i = 0; i < n; ++i)
    if (InBox(points[i].x, points[i].y)) {
      first = i;
      break;
    }
  for (int i = n - 1; i >= 0; --i)
    if (InBox(points[i].x, points[i].y)) {
      last = i;
      break;
    }
  for (int i = std::min(first, last); i <= std::max(first, last); ++i) GrowBox(points[i].x, points[i].y);
}

// Needs the final box. A side facing out of the box gets a border bit; otherwise a force-side cell
// facing a cell of the other side gets an edge bit. The contour thus runs along the force's own
// cells.
void FrontLineGridClass::MarkEdges() {
  for (Cell& c : m_Cells) {
    if (!InBox(c.x, c.y)) continue;
    const struct {
      int dc, dr;
      int32_t edge, border;
    } sides[] = {{-1, 0, EDGE_LEFT, BORDER_LEFT}, {1, 0, EDGE_RIGHT, BORDER_RIGHT}, {0, 1, EDGE_UP, BORDER_UP},
                 {0, -1, EDGE_DOWN, BORDER_DOWN}};
    for (const auto& s : sides) {
      const Cell* n = At(c.column + s.dc, c.row + s.dr);
      if (!n || !InBox(n->x, n->y))
        c.flags |= s.border;
      else if ((c.flags & FORCE_SIDE) && !(n->flags & FORCE_SIDE))
        c.flags |= s.edge;
    }
  }
}

// Shifts the cell's point towards the other side. With cells 6 by 6, an edge on the right alone
// moves it by 3, and edges right and up move it by 2 each way. Opposite edges cancel out.
Position2Class FrontLineGridClass::EdgePoint(const Cell& c) const {
  double dx = 0, dy = 0;
  const int32_t lr = c.flags & (EDGE_LEFT | EDGE_RIGHT), ud = c.flags & (EDGE_UP | EDGE_DOWN);
  if (lr == EDGE_LEFT) dx = -m_CellWidth;
  if (lr == EDGE_RIGHT) dx = m_CellWidth;
  if (ud == EDGE_UP) dy = m_CellHeight;
  if (ud == EDGE_DOWN) dy = -m_CellHeight;
  const double parts = 1.0 + (dx != 0) + (dy != 0);
  return Position2Class{c.x + dx / parts, c.y + dy / parts};
}

// Cells with both an edge and a border bit are where the contour leaves the box. Both results stay
// null if there are none.
void FrontLineGridClass::FindBorderCells(const Position2Class& point, Cell** nearest, Cell** farthest) {
  *nearest = *farthest = nullptr;
  double near2 = 0, far2 = 0;
  for (Cell& c : m_Cells) {
    if (!(c.flags & EDGES) || !(c.flags & BORDERS)) continue;
    const double d2 = distance2(EdgePoint(c), point);
    if (!*nearest || d2 < near2) *nearest = &c, near2 = d2;
    if (!*farthest || d2 > far2) *farthest = &c, far2 = d2;
  }
}

// Chooses the next cell by priority: diagonal steps along the edge, then straight ones, then steps
// along the box's border. The flags are copied first because the cell is cleared before the
// search.
FrontLineGridClass::Cell* FrontLineGridClass::NextContourCell(Cell* cell) {
  const int32_t f = cell->flags;
  const int c = cell->column, r = cell->row;
  struct Candidate {
    int dc, dr;
    bool border;  // the candidate must carry a border bit, else an edge bit
  };
  // At most twelve entries are added, four of each kind, since the conditions on the diagonals
  // exclude repeats.
  Candidate list[16];
  int n = 0;
  auto add = [&](bool when, int dc, int dr, bool border) {
    if (when) list[n++] = Candidate{dc, dr, border};
  };
  add(f & EDGE_LEFT, -1, -1, false), add(f & EDGE_LEFT, -1, 1, false);
  add(f & EDGE_RIGHT, 1, -1, false), add(f & EDGE_RIGHT, 1, 1, false);
  add((f & EDGE_DOWN) && !(f & EDGE_LEFT), -1, -1, false), add((f & EDGE_DOWN) && !(f & EDGE_RIGHT), 1, -1, false);
  add((f & EDGE_UP) && !(f & EDGE_LEFT), -1, 1, false), add((f & EDGE_UP) && !(f & EDGE_RIGHT), 1, 1, false);
  add(f & (EDGE_LEFT | EDGE_RIGHT), 0, -1, false), add(f & (EDGE_LEFT | EDGE_RIGHT), 0, 1, false);
  add(f & (EDGE_UP | EDGE_DOWN), -1, 0, false), add(f & (EDGE_UP | EDGE_DOWN), 1, 0, false);
  add(f & (BORDER_LEFT | BORDER_RIGHT), 0, -1, true), add(f & (BORDER_LEFT | BORDER_RIGHT), 0, 1, true);
  add(f & (BORDER_UP | BORDER_DOWN), -1, 0, true), add(f & (BORDER_UP | BORDER_DOWN), 1, 0, true);
  // A cell is left with its flags cleared: the walk never comes back to it.
  cell->flags = 0;
  for (int k = 0; k < n; ++k) {
    Cell* next = At(c + list[k].dc, r + list[k].dr);
    if (next && (next->flags & (list[k].border ? BORDERS : EDGES))) return next;
  }
  return nullptr;
}

// ---- the trace -----------------------------------------------------------------------------------

int FrontLineGridClass::TraceAndSplice(const Position2Class& anchor) {
  std::vector<Position2Class> points = LinePoints();
  const int i = NearestPointIndex(anchor);
  if (i < 0) return 0;
  // From the nearest point the indices move outwards until they leave the box or reach an end of
  // the line; the points they stop at are kept.
  int p0 = i, p1 = i;
  while (p0 > 0 && InBox(points[p0].x, points[p0].y)) --p0;
  while (p1 + 1 < static_cast<int>(points.size()) && InBox(points[p1].x, points[p1].y)) ++p1;
  const Position2Class P0 = points[p0], P1 = points[p1];

  // The contour's two ends: the border cells nearest the two points that stay; when one cell is
  // nearest to both, the end is the one farthest from the first.
  Cell *start = nullptr, *end = nullptr, *farFrom0 = nullptr, *farFrom1 = nullptr;
  FindBorderCells(P0, &start, &farFrom0);
  FindBorderCells(P1, &end, &farFrom1);
  if (start && start == end) end = farFrom0;
  if (!start || !end || start == end) return 0;
  start->flags |= TRACE_END;
  end->flags |= TRACE_END;

  // The walk: edge points averaged over each straight run of the contour.
  std::vector<Position2Class> traced;
  // The first average starts with P0 in it, which eases the contour into the old line; P1 is
  // blended into the last one in the same way.
  double sumX = P0.x, sumY = P0.y;
  int count = 1, run = 0;
  int32_t pattern = 0;
  auto emit = [&]() {
    if (count > 0) traced.push_back(Position2Class{sumX / count, sumY / count});
    sumX = sumY = 0;
    count = 0;
  };
  // run counts consecutive cells with the same edge pattern, and the walk uses it to tell a
  // straight run from a staircase.
  auto add = [&](const Cell& c) {
    const Position2Class e = EdgePoint(c);
    sumX += e.x, sumY += e.y;
    ++count;
    const int32_t h = c.flags & EDGES;
    if (h != pattern) pattern = h, run = 1;
    else ++run;
  };
  add(*start);
  bool reached = false;
  // One step per cell is the upper bound on the walk.
  const size_t limit = m_Cells.size();
  Cell* cell = NextContourCell(start);
  for (size_t steps = 0; cell && steps < limit; ++steps) {
    const int32_t edges = cell->flags & EDGES;
    const bool isEnd = cell == end;
    const bool spike = edgeCount(edges) > 2;
    // A change of pattern closes the group only after a run of at least two. Three right edges
    // followed by an upper one emit their average, while alternating right and upper edges stay in
    // one sum and come out smoothed.
    if (isEnd || spike || (edges && edges != pattern && run > 1)) emit();
    if (spike) {
      // A spike gets a point of its own, so averaging does not flatten it. Cells with border bits
      // alone add no point and merely carry the walk along.
      traced.push_back(EdgePoint(*cell));
      pattern = 0, run = 0;
    } else if (edges) {
      add(*cell);
    }
    if (isEnd) {
      reached = true;
      break;
    }
    cell = NextContourCell(cell);
  }
  // A contour that does not lead from its start to its end would break the line: the line
  // keeps the stretch it had.
  if (!reached) return 0;
  if (count > 0) traced.push_back(Position2Class{(sumX + P1.x) / (count + 1), (sumY + P1.y) / (count + 1)});

  // With p0 = 4 and p1 = 9, points 0 to 4 stay, the trace follows, and the old line resumes at 9.
  // If both indices are equal, the tail starts one later so that the point is not doubled.
  std::vector<Position2Class> spliced(points.begin(), points.begin() + p0 + 1);
  spliced.insert(spliced.end(), traced.begin(), traced.end());
  spliced.insert(spliced.end(), points.begin() + std::max(p1, p0 + 1), points.end());
  SetLinePoints(spliced);
  return 1;
}

// ---- the two operations --------------------------------------------------------------------------

void FrontLineGridClass::Prepare(CampaignForceClass* force, ListClass* line) {
  m_Force = force;
  m_Line = line;
  m_Stamped = 0;
  Classify();
}

// Pushes the line over a captured area. Returns 1 when at least one cell changed side, even if the
// trace then left the line as it was.
int FrontLineGridClass::Advance(CampaignForceClass* force, ListClass* line, int capturedArea, int fromArea) {
  if (m_Cells.empty() || !force || !line) return 0;
  Prepare(force, line);
  const Position2Class pA = AreaPosition(capturedArea), pB = AreaPosition(fromArea);
  const Position2Class mid{(pA.x + pB.x) / 2, (pA.y + pB.y) / 2};
  const double L = std::sqrt(distance2(pA, pB));
  SetDirtyBox(pA.x, pA.y, pA.x, pA.y);
  GrowBox(pB.x, pB.y);
  const int side = force->GetSide();
  const StrategicNodeClass* nodeA = FindNode(capturedArea);
  const double rA = NodeRadius(nodeA, -1, side);
  StampDisc(pA, rA * rA, capturedArea, side);
  StampDisc(pB, L * L, capturedArea, side);
  // The middle disc bridges the two ends with the mean of their radii: rA = 10 and L = 20 give 15.
  StampDisc(mid, (rA + L) / 2 * ((rA + L) / 2), capturedArea, side);
  const StrategicNodeDefinition* d = nodeA ? nodeA->GetDefinition() : nullptr;
  for (int c = 0; d && c < d->connectionCount && c < CAMPAIGN_CONNECTIONS; ++c) {
    const StrategicNodeClass* nodeF = FindNode(d->connected[c]);
    if (!nodeF) continue;
    const Position2Class pF = AreaPosition(nodeF->GetArea());
    // Hostile neighbours widen the box too, although the next test keeps them from being stamped.
    GrowBox(pF.x, pF.y);
    if (Compare(SideOfNode(nodeF), side) == 0) continue;
    const double R = NodeRadius(nodeA, capturedArea, side);
    if (R <= 1) continue;
    StampDisc(pF, R * R, capturedArea, side);
    // A chain of discs from the friendly neighbour to the captured area joins the two.
    const double span = std::sqrt(distance2(pA, pF)) - rA;
    if (span <= 1) continue;
    // At a distance of 50 with rA and R both 20, the span is 30 and n is 2, so discs are centred
    // at 25 and at the captured area itself.
    const int n = static_cast<int>(span / R) + 1;
    for (int k = 1; k <= n; ++k)
      StampDisc(Position2Class{pF.x + k * (pA.x - pF.x) / n, pF.y + k * (pA.y - pF.y) / n}, R * R, capturedArea, side);
  }
  if (!m_Stamped) return 0;
  TraceAround(mid);
  return 1;
}

// Compares each node's owner with the side of the line it lies on and stamps a disc around those
// that disagree. The sides come from the line as it stood at the start, since nothing is traced
// until the loop is done.
void FrontLineGridClass::Rebuild(CampaignForceClass* force, ListClass* line) {
  if (m_Cells.empty() || !force || !line) return;
  Prepare(force, line);
  const Position2Class base = AreaPosition(force->GetBaseArea());
  bool first = true;
  for (int n = 0; m_Nodes && n < m_Nodes->GetCount(); ++n) {
    const auto* node = static_cast<const StrategicNodeClass*>(m_Nodes->GetAt(n));
    if (!node || !m_World->GetTargetArea(node->GetArea())) continue;
    const Position2Class p = AreaPosition(node->GetArea());
    const bool onForceSide = IsSameSideOfLine(*line, p, base);
    const bool hostile = Compare(SideOfNode(node), force->GetSide()) == 0;
    // True for a hostile node on the force's side and for one that is not hostile beyond the line.
    if (onForceSide == hostile) {
      // The first misplaced node starts the box afresh; later discs only widen it.
      if (first) SetDirtyBox(p.x, p.y, p.x, p.y);
      first = false;
      const double r = NodeRadius(node, -1, SideOfNode(node));
      StampDisc(p, r * r, -1, SideOfNode(node));
    }
  }
  if (!m_Stamped) return;
  TraceAround(Position2Class{(m_MinX + m_MaxX) / 2, (m_MinY + m_MaxY) / 2});
}

// The order is fixed: the box is widened, padded and fitted to the line before the edges are
// marked, because both the border bits and the trace's end points depend on its final bounds.
void FrontLineGridClass::TraceAround(const Position2Class& anchor) {
  // The box takes in the line's point nearest the anchor and two cells more on every side.
  const int nearest = NearestPointIndex(anchor);
  if (nearest >= 0) {
    const Position2Class p = LinePoints()[static_cast<size_t>(nearest)];
    GrowBox(p.x, p.y);
  }
  SetDirtyBox(m_MinX - 2 * m_CellWidth, m_MinY - 2 * m_CellHeight, m_MaxX + 2 * m_CellWidth, m_MaxY + 2 * m_CellHeight);
  TrimToBox();
  MarkEdges();
  TraceAndSplice(anchor);
}
