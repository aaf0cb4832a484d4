/*
 * Maps ground positions to cells of a uniform grid and keeps, for each cell, the slots in which
 * objects are registered. Scaling turns a position into a cell index, Add turns a cell and an
 * object into a handle, and Holds and Remove use that handle to reach the slot again without a
 * search. Slots are emptied rather than erased, so the other handles in a cell keep their meaning.
 * The point and segment queries list candidate cells, not hits, and a bit per cell lets a walk
 * skip the unmarked ones.
 */
#include "WorldGrid.h"

#include <algorithm>
#include <cmath>

#include "PositionClass.h"

namespace globe {

bool WorldGridClass::Create(int nx, int ny, int cellCapacity, double sizeX, double sizeY) {
  Destroy();
  // Destroy has already run, so a refused call leaves no grid. The side limits are tested before
  // the product, which keeps nx * ny within int.
  if (nx <= 0 || ny <= 0 || nx > 0x7fff || ny > 0x7fff || nx * ny > kMaxCells) return false;
  // Negated so that a NaN size is refused as well.
  if (!(sizeX > 0.0) || !(sizeY > 0.0)) return false;
  m_Nx = nx;
  m_Ny = ny;
  // 160 cells over 160000 m give 0.001, so x = 2500 scales to 2.5 and falls in column 2.
  m_ScaleX = nx / sizeX;
  m_ScaleY = ny / sizeY;
  m_InitialCapacity = std::clamp(cellCapacity, 0, kMaxSlots);
  m_Cells.resize(static_cast<size_t>(nx) * ny);
  // Rounded up to whole 64-bit words: 100 cells take 2.
  m_Used.assign((m_Cells.size() + 63) / 64, 0);
  for (int i = 0; i < CellCount(); ++i) {
    WorldCellClass& c = m_Cells[i];
    c.index = i;
    c.capacity = m_InitialCapacity;
    c.objects.reserve(c.capacity);
    c.events.reserve(kCellEvents);
  }
  return true;
}

void WorldGridClass::Destroy() {
  m_Cells.clear();
  m_Cells.shrink_to_fit();
  m_Used.clear();
  m_Nx = m_Ny = 0;
  m_ScaleX = m_ScaleY = 0.0;
}

int WorldGridClass::CellOf(double x, double y) const {
  if (!Exists()) return -1;
  const double fx = x * m_ScaleX;
  const double fy = y * m_ScaleY;
  // Compared as doubles first, so a huge or NaN coordinate never reaches the int conversion.
  if (!(fx > -1.0 && fx < m_Nx && fy > -1.0 && fy < m_Ny)) return -1;
  const int cx = static_cast<int>(fx);
  const int cy = static_cast<int>(fy);
  return cx + cy * m_Nx;
}

int WorldGridClass::Neighbours(int cell, int out[9]) const {
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // Checks the index, not the column: in a 10 by 10 grid, cell 0 yields 0, 1, 9, 10 and 11.
      const int i = cell + dy * m_Nx + dx;
      if (i >= 0 && i < CellCount()) out[n++] = i;
    }
  return n;
}

int WorldGridClass::LaterNeighbours(int cell, int out[4]) const {
  const int cx = cell % m_Nx;
  const int cy = cell / m_Nx;
  int n = 0;
  // In a 10 by 10 grid, cell 12 gives 13, 21, 22 and 23, while cell 9, at its row's end, gives 18
  // and 19.
  if (cx + 1 < m_Nx) out[n++] = cell + 1;
  if (cy + 1 < m_Ny) {
    if (cx > 0) out[n++] = cell + m_Nx - 1;
    out[n++] = cell + m_Nx;
    if (cx + 1 < m_Nx) out[n++] = cell + m_Nx + 1;
  }
  return n;
}

namespace {
// Liang-Barsky: does the 2-D segment meet the closed rectangle?
bool segmentMeetsRect(double ax, double ay, double bx, double by, double x0, double x1, double y0, double y1) {
  // t0 to t1 is the stretch of the segment inside the slabs tested so far. Equal values pass, so
  // touching a corner counts.
  double t0 = 0.0, t1 = 1.0;
  const double d[2] = {bx - ax, by - ay};
  const double lo[2] = {x0 - ax, y0 - ay};
  const double hi[2] = {x1 - ax, y1 - ay};
  for (int k = 0; k < 2; ++k) {
    // Parallel to this pair of edges: the division below would be by zero, and the start point
    // alone decides.
    if (d[k] == 0.0) {
      if (lo[k] > 0.0 || hi[k] < 0.0) return false;
      continue;
    }
    double ta = lo[k] / d[k], tb = hi[k] / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}
}  // namespace

void WorldGridClass::CellsNearSegment(const PositionClass& a, const PositionClass& b, std::vector<int>* out) const {
  out->clear();
  if (!Exists()) return;
  const double fx0 = std::min(a.x, b.x) * m_ScaleX, fx1 = std::max(a.x, b.x) * m_ScaleX;
  const double fy0 = std::min(a.y, b.y) * m_ScaleY, fy1 = std::max(a.y, b.y) * m_ScaleY;
  if (!(fx1 > -3.0 && fx0 < m_Nx + 2.0 && fy1 > -3.0 && fy0 < m_Ny + 2.0)) return;
  // Limited as doubles before the cast, so a far endpoint cannot overflow int. In a grid 10 wide,
  // a track from 3.2 to 5.7 cells scans columns 2 to 6.
  const int cx0 = static_cast<int>(std::max(std::floor(fx0) - 1.0, 0.0));
  const int cx1 = static_cast<int>(std::min(std::floor(fx1) + 1.0, m_Nx - 1.0));
  const int cy0 = static_cast<int>(std::max(std::floor(fy0) - 1.0, 0.0));
  const int cy1 = static_cast<int>(std::min(std::floor(fy1) + 1.0, m_Ny - 1.0));
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx) {
      // The cell and its ring; the first row and column also hold the points truncated
      // into them from just below 0.
      const double x0 = (cx == 0 ? -2.0 : cx - 1.0) / m_ScaleX, x1 = (cx + 2.0) / m_ScaleX;
      const double y0 = (cy == 0 ? -2.0 : cy - 1.0) / m_ScaleY, y1 = (cy + 2.0) / m_ScaleY;
      // The bounding box of a long diagonal track takes in cells far from it; this test drops
      // them.
      if (segmentMeetsRect(a.x, a.y, b.x, b.y, x0, x1, y0, y1)) out->push_back(cx + cy * m_Nx);
    }
}

void WorldGridClass::CellsNearPoint(double x, double y, double radius, std::vector<int>* out) const {
  out->clear();
  if (!Exists() || !(radius >= 0.0)) return;
  const double fx0 = (x - radius) * m_ScaleX, fx1 = (x + radius) * m_ScaleX;
  const double fy0 = (y - radius) * m_ScaleY, fy1 = (y + radius) * m_ScaleY;
  // Compared as doubles first, so a huge or NaN coordinate never reaches the int conversion.
  if (!(fx1 > -1.0 && fx0 < m_Nx && fy1 > -1.0 && fy0 < m_Ny)) return;
  // A cell whose edge the circle just touches is taken too: its extent is closed.
  const int cx0 = static_cast<int>(std::max(std::ceil(fx0) - 1.0, 0.0));
  // Points up to a cell below 0 are truncated into the first row and column.
  const int cx1 = static_cast<int>(std::clamp(std::floor(fx1), 0.0, m_Nx - 1.0));
  const int cy0 = static_cast<int>(std::max(std::ceil(fy0) - 1.0, 0.0));
  const int cy1 = static_cast<int>(std::clamp(std::floor(fy1), 0.0, m_Ny - 1.0));
  const double r2 = radius * radius;
  for (int cy = cy0; cy <= cy1; ++cy) {
    const double y0 = (cy == 0 ? -1.0 : cy) / m_ScaleY, y1 = (cy + 1.0) / m_ScaleY;
    const double dy = y < y0 ? y0 - y : (y > y1 ? y - y1 : 0.0);
    for (int cx = cx0; cx <= cx1; ++cx) {
      const double x0 = (cx == 0 ? -1.0 : cx) / m_ScaleX, x1 = (cx + 1.0) / m_ScaleX;
      const double dx = x < x0 ? x0 - x : (x > x1 ? x - x1 : 0.0);
      // Rejects corner cells of the scanned block. With 100 m cells, a point at (250, 250) and
      // radius 60, cell (1, 1) is 50 m off on both axes and 5000 exceeds 3600, while cell (1, 2)
      // passes with 2500.
      if (dx * dx + dy * dy <= r2) out->push_back(cx + cy * m_Nx);
    }
  }
}

bool WorldGridClass::Grow(WorldCellClass& cell) {
  if (cell.capacity >= kMaxSlots) return false;
  // Reserving leaves the stored entries and their indices alone, so handles survive the growth.
  const int wanted = cell.capacity == 0 ? 8 : std::min(cell.capacity * 2, kMaxSlots);
  cell.objects.reserve(wanted);
  cell.capacity = wanted;
  return true;
}

int WorldGridClass::Add(int cellIndex, BaseObjectClass* object) {
  WorldCellClass& cell = m_Cells[cellIndex];
  int slot = -1;
  for (int i = std::max(cell.freeHint, 0); i < static_cast<int>(cell.objects.size()); ++i)
    if (!cell.objects[i]) {
      slot = i;
      break;
    }
  if (slot >= 0) {
    cell.objects[slot] = object;
  } else {
    if (static_cast<int>(cell.objects.size()) >= cell.capacity && !Grow(cell)) return -1;
    slot = static_cast<int>(cell.objects.size());
    cell.objects.push_back(object);
    // Reached when the scan from the hint found no gap, so the next possible one lies past this
    // slot.
    cell.freeHint = slot + 1;
  }
  if (cell.views.size() < cell.objects.size()) cell.views.resize(cell.objects.size());
  // Step 0 marks the view as not fetched, so interfaces of the slot's former object are not taken
  // for the new one's.
  cell.views[slot] = {};
  if (object) ++cell.filled;
  MarkUsed(cellIndex);
  // Cell 162, slot 3 gives 162 + 3 * 65536 = 196770. Bit 31 stays clear, so a valid handle is
  // never negative.
  return cellIndex | (slot << 16);
}

int WorldGridClass::NextUsed(int from) const {
  if (from < 0) from = 0;
  size_t w = static_cast<size_t>(from) >> 6;
  if (w >= m_Used.size()) return -1;
  // Hides the bits below from in its first word. From 70 starts in word 1 at bit 6; if bit 11 is
  // the next one set, the answer is 64 + 11 = 75.
  uint64_t bits = m_Used[w] & (~uint64_t(0) << (from & 63));
  while (!bits) {
    if (++w >= m_Used.size()) return -1;
    bits = m_Used[w];
  }
  return static_cast<int>(w * 64) + __builtin_ctzll(bits);
}

bool WorldGridClass::Holds(int handle, BaseObjectClass* object) const {
  if (handle < 0) return false;
  const int c = CellPart(handle), s = SlotPart(handle);
  if (c >= CellCount()) return false;
  const WorldCellClass& cell = m_Cells[c];
  return s < static_cast<int>(cell.objects.size()) && cell.objects[s] == object;
}

void WorldGridClass::Remove(int handle, BaseObjectClass* object) {
  if (!Holds(handle, object)) return;
  WorldCellClass& cell = m_Cells[CellPart(handle)];
  const int s = SlotPart(handle);
  // Holds also accepts a null object for an empty slot, which must not be counted down.
  if (cell.objects[s]) --cell.filled;
  cell.objects[s] = nullptr;
  cell.views[s] = {};
  cell.freeHint = std::min(cell.freeHint, s);
}

}  // namespace globe
