// The remap screens' tests run on the real control manager (Inputbinds), input manager
// (Stickreader, scripted) and text manager (Wordbank) loaded through the DLL manager, with a
// recording menu manager whose items are the fakes below and a clock that ticks 20 ms a round.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "Shell.h"
#include "RecordingMnu.h"
#include "TestLists.h"
#include "TestTemp.h"
#include "Text.h"
#include "core/CoreServices.h"
#include "interfaces/clk.h"
#include "interfaces/ctl.h"
#include "interfaces/inp.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace rebindtest {

namespace fs = std::filesystem;

class FakeTextList : public TextListItemClass {
 public:
  struct Cell {
    std::string text;
    int alignment = 0, selectable = 0;
  };
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int IsEnabled() override { return 1; }
  int SetEnabled(int f) override { return f; }
  void Clear() override {
    cells.clear();
    rows = 0;
    selection = -1;
  }
  void SetCell(int row, int column, const char* text, int alignment, int selectable) override {
    if (row < 0 || row >= rows) row = rows++;
    cells[{row, column}] = {text ? text : "", alignment, selectable};
  }
  void ReplaceCell(int row, int column, const char* text, int alignment, int selectable) override {
    if (row >= 0 && row < rows) cells[{row, column}] = {text ? text : "", alignment, selectable};
  }
  void SetSelection(int row) override { selection = row; }
  int GetSelection() override { return selection; }
  int GetSelectedCellText(int column, char* buffer, int length) override {
    auto it = cells.find({selection, column});
    if (it == cells.end() || it->second.text.empty()) return 0;
    strCopy(buffer, it->second.text.c_str(), length);
    return 1;
  }
  int GetHoverRow() override { return -1; }
  int GetTopRow() override { return 0; }
  void SetTopRow(int) override {}
  Cell At(int row, int column) const {
    auto it = cells.find({row, column});
    return it == cells.end() ? Cell{"(none)", -1, -1} : it->second;
  }
  std::string Text(int row, int column) const {
    auto it = cells.find({row, column});
    return it == cells.end() ? std::string("(none)") : it->second.text;
  }
  std::map<std::pair<int, int>, Cell> cells;
  int rows = 0, selection = -1;
};

// Message boxes as "set:text", the closes and the input given back counted.
class CaptureMnu : public BoxMnu {
 public:
  int mnuMessageBox(const char* text, int set) override {
    boxes.push_back(std::to_string(set) + ":" + (text ? text : ""));
    return -1;
  }
  void mnuCloseMessageBox() override { ++closes; }
  void mnuAttachInput() override { ++attaches; }
  int closes = 0, attaches = 0;
};

// 20 ms a tick, whatever the machine's speed. A capture that waits past 4000 ticks is a test
// gone wrong: the program is told to end, which ends the capture.
class StepClock : public CLKInterface {
 public:
  void clkReset() override { ++resets; }
  void clkSetStep(int) override {}
  int clkGetElapsedMs() override { return ticks * 20; }
  float clkGetElapsedSeconds() override { return ticks * 0.02f; }
  void clkTick() override {
    if (++ticks > 4000 && g_Shell.app) g_Shell.app->appRequestExit();
  }
  int clkGetFrameMs() override { return 20; }
  float clkGetFrameSeconds() override { return 0.02f; }
  float clkGetFrameRate() override { return 50; }
  void clkWaitSinceTick(int) override {}
  void clkSetFixedStep(int, int) override {}
  int ticks = 0, resets = 0;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The core services with Stickreader, Wordbank and Inputbinds, the menu texts' catalog and a
// control map folder holding Default.bak (the shipped map).
class RebindTest : public ::testing::Test {
 protected:
  // `script` is the input script; its parts ("after flush") begin with each capture. A capture
  // takes the first event of a call only, and a tap's release comes in the call after it (the
  // next part's first): parts start at @2.
  void Start(const std::string& script) {
    dir = testMakeTempDir("rebind");
    ASSERT_FALSE(dir.empty());
    controls = dir + "/Controls";
    fs::create_directories(controls);
    fs::copy_file(KESH_DATA_DIR "/Controls/Default.ini", controls + "/Default.bak");
    writeFile(dir + "/input.txt", script);
    setenv("KESH_INPUT_SCRIPT", (dir + "/input.txt").c_str(), 1);
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    for (const char* m : {"Stickreader.dll", "Wordbank.dll", "Inputbinds.dll"})
      ASSERT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    unsetenv("KESH_INPUT_SCRIPT");
    ASSERT_EQ(1, core.files.fmgAppendCatalog(KESH_RUN_DIR "/Menu/MenuText.cat"));
    ctl = coreGet<CTLInterface>(core, "CTL");
    inp = coreGet<INPInterface>(core, "INP");
    txt = coreGet<TXTInterface>(core, "TXT");
    ASSERT_TRUE(ctl && inp && txt);
    ctl->ctlSetDirectory(controls.c_str());
    // The script's first part begins with the first capture's flush, which must follow a call.
    inp->inpUpdate();
    core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
  }
  void TearDown() override {
    if (!core.started) return;
    coreRelease(core, "TXT", &txt);
    coreRelease(core, "INP", &inp);
    coreRelease(core, "CTL", &ctl);
    core.interfaces.ifmUnregisterInterface("MNU");
    core.files.fmgRemoveCatalog(KESH_RUN_DIR "/Menu/MenuText.cat");
    for (const char* m : {"Inputbinds.dll", "Wordbank.dll", "Stickreader.dll"}) core.dll.dllFreeLibrary(m);
    coreShutdown(core);
    fs::remove_all(dir);
  }
  // The input name of a control's first binding, "" for none.
  std::string Bound(const char* control) {
    const DeviceEventClass* e = ctl->ctlGetFirstBinding(ctl->ctlGetControlId(control));
    char name[64] = "";
    if (e) inp->inpGetInputName(e, name, sizeof name);
    return name;
  }
  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }

  CoreServices core;
  DebugCapture capture;
  CaptureMnu mnu;
  StepClock clock;
  CTLInterface* ctl = nullptr;
  INPInterface* inp = nullptr;
  TXTInterface* txt = nullptr;
  std::string dir, controls;
};

}  // namespace rebindtest
