// WorldGridClass: the uniform grid of cells over the terrain that objects register in, and
// the handles objects keep (cell in the low 16 bits, slot in bits 16-30, -1 in no cell).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "interfaces/wld.h"

class ObjectMotionClass;
class ObjectCombatClass;

namespace globe {

// A slot's object's interfaces as a step fetched them; step 0 until one does.
struct SlotView {
  ObjectMotionClass* motion = nullptr;
  ObjectCombatClass* combat = nullptr;
  int id = -1;
  uint32_t step = 0;
};

struct WorldCellClass {
  int freeHint = 0;  // no empty slot below it
  int index = 0;
  int capacity = 0;  // of objects; the array grows by doubling up to kMaxSlots
  int filled = 0;    // slots that hold an object
  std::vector<BaseObjectClass*> objects;  // emptied slots stay, so other handles stay valid
  std::vector<SlotView> views;            // beside objects, slot by slot
  std::vector<WorldEvent*> events;        // of this step; at most kCellEvents
};

class WorldGridClass {
 public:
  // A slot must fit the handle's 15 bits.
  static constexpr int kMaxSlots = 0x8000;
  // Cell 0xffff would read as the cell part of the handle -1.
  static constexpr int kMaxCells = 0xffff;
  static constexpr int kCellEvents = 64;

  // False (and no grid) for counts out of range or an empty terrain.
  bool Create(int nx, int ny, int cellCapacity, double sizeX, double sizeY);
  void Destroy();
  bool Exists() const { return !m_Cells.empty(); }

  int CellCount() const { return static_cast<int>(m_Cells.size()); }
  int Nx() const { return m_Nx; }
  int Ny() const { return m_Ny; }
  double ScaleX() const { return m_ScaleX; }
  double ScaleY() const { return m_ScaleY; }
  WorldCellClass& Cell(int index) { return m_Cells[index]; }
  const WorldCellClass& Cell(int index) const { return m_Cells[index]; }

  // -1 outside the grid; truncation towards zero, so a point just below 0 is in the first cell.
  int CellOf(double x, double y) const;
  // The nine indices around a cell, rows below first; a neighbour across a row end is the
  // next or previous row's cell. Answers how many were written.
  int Neighbours(int cell, int out[9]) const;
  // The cells sharing an edge or corner with the cell and a higher index: walking every cell
  // with these gives each pair of touching cells once.
  int LaterNeighbours(int cell, int out[4]) const;
  // Cells whose area (the first row and column with the points truncated into them) comes
  // within radius of the point, in index order.
  void CellsNearPoint(double x, double y, double radius, std::vector<int>* out) const;
  // Cells whose objects (radius up to a cell) can meet the segment's ground track.
  void CellsNearSegment(const PositionClass& a, const PositionClass& b, std::vector<int>* out) const;

  // Marks a cell that holds objects or events; the step walks only marked cells, and unmarks
  // a cell it leaves without either.
  void MarkUsed(int cell) { m_Used[static_cast<size_t>(cell) >> 6] |= uint64_t(1) << (cell & 63); }
  void UnmarkIfEmpty(int cell) {
    const WorldCellClass& c = m_Cells[cell];
    if (c.filled == 0 && c.events.empty()) m_Used[static_cast<size_t>(cell) >> 6] &= ~(uint64_t(1) << (cell & 63));
  }
  // The first marked cell at or after `from`, or -1.
  int NextUsed(int from) const;

  // The new handle, or -1 when the cell's array is full.
  int Add(int cell, BaseObjectClass* object);
  // Empties the handle's slot when it holds the object.
  void Remove(int handle, BaseObjectClass* object);
  // True when the handle names a slot that holds the object.
  bool Holds(int handle, BaseObjectClass* object) const;

  static int CellPart(int handle) { return handle & 0xffff; }
  static int SlotPart(int handle) { return (handle >> 16) & 0x7fff; }

 private:
  bool Grow(WorldCellClass& cell);

  int m_Nx = 0;
  int m_Ny = 0;
  double m_ScaleX = 0.0;  // cells per metre
  double m_ScaleY = 0.0;
  int m_InitialCapacity = 0;
  std::vector<WorldCellClass> m_Cells;
  std::vector<uint64_t> m_Used;  // a bit a cell; an unmarked cell is empty
};

}  // namespace globe
