// The medal and popup screens' tests' stand-ins: a menu that keeps the user value, the
// destination and the background, and the items those screens fill beside the kit's (TEXTLIST,
// IMAGE, TEXTAREA), each recording what it is given.
#pragma once
#include <string>
#include <vector>

#include <filesystem>

#include "MissionTestSupport.h"
#include "TestLists.h"
#include "Text.h"
#include "interfaces/menuitems.h"

namespace medaltest {

class MedalMnu : public BoxMnu {
 public:
  // The value is the channel between the list and the view: the list writes an award's index here
  // and the view reads it, with -1 for no choice.
  void mnuSetUserValue(int v) override { userValue = v; }
  int mnuGetUserValue() override { return userValue; }
  int mnuSetBackgroundImage(const char* f) override {
    // A null name is kept as "", so a test can compare the background without a null check.
    background = f ? f : "";
    return 1;
  }
  int userValue = -1;
  std::string background;
};

class FakeTextList : public TextListItemClass {
 public:
  struct Cell {
    int row, column;
    std::string text;
    int alignment, selectable;
  };
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int IsEnabled() override { return 1; }
  int SetEnabled(int f) override { return f; }
  void Clear() override {
    cells.clear();
    rows = 0;
  }
  void SetCell(int row, int column, const char* text, int alignment, int selectable) override {
    // A row outside the table is appended at its end, whatever number was asked for: on an empty
    // table row 0 becomes the first row, its columns 1 and 2 then find it there, and row 7 of a
    // three-row table would become row 3.
    if (row < 0 || row >= rows) row = rows++;
    cells.push_back({row, column, text ? text : "", alignment, selectable});
  }
  void ReplaceCell(int row, int column, const char* text, int alignment, int selectable) override {
    // Unlike SetCell this adds no row: a row outside the table is ignored.
    if (row >= 0 && row < rows) cells.push_back({row, column, text ? text : "", alignment, selectable});
  }
  void SetSelection(int) override {}
  int GetSelection() override { return -1; }
  int GetSelectedCellText(int, char*, int) override { return 0; }
  int GetHoverRow() override { return hover; }
  int GetTopRow() override { return 0; }
  void SetTopRow(int) override {}
  // The cell's text, "" when it was never set.
  std::string At(int row, int column) const {
    for (const Cell& c : cells)
      if (c.row == row && c.column == column) return c.text;
    return "";
  }
  std::vector<Cell> cells;
  // The hover row is set by the test in place of a mouse position; -1 means the mouse is on no
  // row.
  int rows = 0, hover = -1;
};

class FakeImage : public ImageItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  void SetPosition(int, int) override {}
  void GetPosition(int* x, int* y) override { *x = *y = 0; }
  void SetSourceRect(int, int, int, int) override {}
  void SetImage(const char* f) override { image = f ? f : ""; }
  void SetDisabledImage(const char*) override {}
  DspSurfaceClass* GetSurface() override { return nullptr; }
  std::string image;
};

// Records every text with the cursor it went to; new lines as "".
class FakeTextArea : public TextAreaItemClass {
 public:
  struct Line {
    std::string text;
    int x, y, flags;
  };
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int GetVisibleLines() override { return 20; }
  int GetLineHeight() override { return 20; }
  void GetCursor(int* xy) override {
    xy[0] = x;
    xy[1] = y;
  }
  void SetCursor(int nx, int ny) override {
    x = nx;
    y = ny;
  }
  void GetSize(int* w, int* h) override { *w = 400, *h = 400; }
  // Drops the recorded texts but keeps the cursor, the scroll requests and the count of new lines,
  // so those carry over when one area serves several cases.
  void Clear() override { lines.clear(); }
  void SetClearBeforeDraw(int f) override { clearBeforeDraw = f; }
  // The colour is not recorded; both calls without a position write at the cursor.
  int AddColorText(const char* t, int f, uint32_t) override { return AddTextAt(t, x, y, f); }
  int AddText(const char* t, int f) override { return AddTextAt(t, x, y, f); }
  int AddTextAt(const char* t, int ax, int ay, int f) override {
    // Null or empty text is refused with 0 and leaves the cursor where it was.
    if (!t || !*t) return 0;
    lines.push_back({t, ax, ay, f});
    x = ax;
    // The cursor moves down by the 20 that GetLineHeight reports: text put at 10,40 leaves it at
    // 10,60, where the next AddText goes.
    y = ay + 20;
    return 1;
  }
  int CountTextLines(const char*, int) override { return 1; }
  int NewLine() override {
    // A new line is counted and moves the cursor by 20, but adds no entry to the recorded lines,
    // so Texts holds written text alone.
    ++newLines;
    return y += 20;
  }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int line) override { scroll.push_back(line); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(l.text);
    return out;
  }
  std::vector<Line> lines;
  std::vector<int> scroll;
  int x = 0, y = 0, newLines = 0, clearBeforeDraw = 1;
};

// Makes the fixture career file `name` (pilot_files.py) the one current pilot's of the
// mission manager's pilot list; "missing" names a file that is not there.
inline void usePilot(missiontest::FakeMMG& mmg, const std::string& name) {
  std::filesystem::create_directories(mmg.pilots);
  // For "missing" the list below is still written, so the pilot is current while the career file
  // it names does not exist.
  if (name != "missing")
    std::filesystem::copy_file(std::string(PILOT_FILES) + "/" + name + ".plt", mmg.pilots + "/" + name + ".plt",
                               std::filesystem::copy_options::overwrite_existing);
  missiontest::writeFile(mmg.pilotList, "[CurrentPilot]\r\nPilotID=1\r\n[Pilot001]\r\nPilotID=1\r\nFilename=" + name +
                                            "\r\nDisplayName=Aino Virta\r\n");
  // Drops the list object held from an earlier pilot, since the file beneath it has just been
  // rewritten.
  mmg.list.reset();
}

// Input events as the menu hands them on.
inline DeviceEventClass mouseUp() { return {3, 1, 0, 0}; }
// The last member holds the flags: 1 marks a press and 0 a release, which is the sole difference
// between this and mouseUp.
inline DeviceEventClass mouseDown() { return {3, 1, 0, 1}; }
inline DeviceEventClass escape() { return {1, 0, MENU_KEY_ESCAPE, 1}; }
inline DeviceEventClass keyUp(int code) { return {1, 0, code, 0}; }
inline DeviceEventClass stickButton() { return {5, 2, 0, 1}; }
inline DeviceEventClass mouseMove() { return {2, 1, 0, 0}; }

}  // namespace medaltest
