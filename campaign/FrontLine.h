// FrontLineGridClass: redraws the front line locally after a capture, or where the strategic
// nodes' owners no longer agree with it. It rasterises the region around the nodes into cells,
// marks the cells on the force's side of the line, stamps discs of territory around the changed
// nodes, traces the contour of the marked cells inside a small dirty box and splices the traced
// points into the line in place of the stretch that lay inside the box.
#pragma once
#include <cstdint>
#include <vector>

#include "common/Position2Class.h"

class ListClass;
class MissionWorldClass;
class PtrArrayClass;
class CampaignForceClass;
class StrategicNodeClass;

// 1 when the segment from the point to the reference crosses the line (an open polyline of
// Position2Class points) an even number of times: both lie on one side. A line point on the
// segment counts once. 0 for a line of fewer than two points.
int IsSameSideOfLine(const ListClass& line, const Position2Class& point, const Position2Class& reference);

class FrontLineGridClass {
 public:
  enum CellFlags : int32_t {
    EDGE_LEFT = 0x1, EDGE_RIGHT = 0x2, EDGE_UP = 0x4, EDGE_DOWN = 0x8, EDGES = 0xF,
    BORDER_LEFT = 0x10, BORDER_RIGHT = 0x20, BORDER_UP = 0x40, BORDER_DOWN = 0x80, BORDERS = 0xF0,
    STAMPED = 0x100, FORCE_SIDE = 0x200, TRACE_END = 0x800,
  };
  struct Cell {
    double x, y;  // map metres
    int16_t column, row;
    int32_t flags;
  };
  static constexpr int kMinCells = 8;
  static constexpr int kMaxCells = 500;

  // Sized to the nodes' areas and their connections; without any connection of positive length,
  // no cells, and every operation does nothing.
  FrontLineGridClass(const PtrArrayClass* nodes, MissionWorldClass* world);

  // After the force captured area A from area B: 1 when cells changed and the line was spliced.
  int Advance(CampaignForceClass* force, ListClass* line, int capturedArea, int fromArea);
  // Around every node whose owner disagrees with the line.
  void Rebuild(CampaignForceClass* force, ListClass* line);

  int GetColumns() const { return m_Columns; }
  int GetRows() const { return m_Rows; }
  double GetCellWidth() const { return m_CellWidth; }
  double GetCellHeight() const { return m_CellHeight; }
  int HasCells() const { return !m_Cells.empty(); }
  int GetStamped() const { return m_Stamped; }
  const Cell* GetCell(int column, int row) const;

  // The steps, public for the tests. Prepare: the force whose side the cells mark and the line.
  void Prepare(CampaignForceClass* force, ListClass* line);
  void Classify();
  double NodeRadius(const StrategicNodeClass* node, int excludedArea, int side) const;
  void StampDisc(const Position2Class& centre, double radiusSquared, int excludedArea, int side);
  void MarkEdges();
  void TrimToBox();
  // 1 when the traced points replaced the stretch of line in the box; a trace that finds no
  // way from its start to its end leaves the line as it was.
  int TraceAndSplice(const Position2Class& anchor);
  Position2Class EdgePoint(const Cell& cell) const;
  void SetDirtyBox(double minX, double minY, double maxX, double maxY);

 private:
  Cell* At(int column, int row);
  // The stamps done: the dirty box grown, the edges marked, the contour traced into the line.
  void TraceAround(const Position2Class& anchor);
  Cell* NextContourCell(Cell* cell);
  void FindBorderCells(const Position2Class& point, Cell** nearest, Cell** farthest);
  void GrowBox(double x, double y);
  int InBox(double x, double y) const;
  Position2Class AreaPosition(int area) const;
  const StrategicNodeClass* FindNode(int area) const;
  int SideOfNode(const StrategicNodeClass* node) const;
  int NearestPointIndex(const Position2Class& p) const;
  std::vector<Position2Class> LinePoints() const;
  void SetLinePoints(const std::vector<Position2Class>& points);
  int Compare(int a, int b) const;

  int32_t m_Columns = 0, m_Rows = 0;
  std::vector<Cell> m_Cells;  // cell (i, j) at i + j x columns
  double m_CellWidth = 0, m_CellHeight = 0;
  MissionWorldClass* m_World;
  CampaignForceClass* m_Force = nullptr;
  ListClass* m_Line = nullptr;
  int32_t m_Stamped = 0;
  double m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;  // the extent, then the dirty box
  const PtrArrayClass* m_Nodes;
};
