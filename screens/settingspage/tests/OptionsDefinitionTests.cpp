// The shipped definitions of the options screen and the remap popup, read by the real menu
// framework on the real display driver: every item the two modules look up is there, of the kind
// they ask for, the commands they act on are posted, the sliders give back each value they can
// show, and the control names name controls of the shipped map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "IniFile.h"
#include "MenuDisplay.h"
#include "MenuScreen.h"
#include "interfaces/menuitems.h"

namespace {

class OptionsDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    display.Start(core, KESH_RUN_DIR "/Menu/", "ODEF", KESH_SYSTEM_DIR, KESH_RUN_DIR);
    if (HasFatalFailure()) return;
    m_Ini = std::make_unique<IniFileClass>("OptionsScreen.ini", 0, 0, 61440);
  }
  void TearDown() override {
    m_Ini.reset();
    display.Stop();
    coreShutdown(core);
  }
  // The section of item `id` of a screen or sub-menu section.
  std::string ItemSection(const std::string& screen, int id) {
    char key[16], section[260] = "";
    snprintf(key, sizeof key, "MenuItem%03d", id);
    m_Ini->GetString(screen.c_str(), key, "", section, sizeof section);
    return section;
  }
  bool PostsCommand(const std::string& screen, int id) {
    return m_Ini->GetBool(ItemSection(screen, id).c_str(), "GenerateEventMessage", 0) != 0;
  }

  CoreServices core;
  DebugCapture capture;
  MenuDisplay display;
  std::unique_ptr<IniFileClass> m_Ini;
};

struct Wanted {
  int page;  // 0 the screen itself, else its sub-menu
  int first, last;
  int kind;
};

const char* kindName(int kind) {
  switch (kind) {
    case MENU_KIND_ITEM: return "an item";
    case MENU_KIND_DESTINATION: return "a button";
    case MENU_KIND_SUBMENU: return "a sub-menu";
    case MENU_KIND_LIST_FIELD: return "a list";
    case MENU_KIND_SLIDER: return "a slider";
    case MENU_KIND_TEXT_LIST: return "a text list";
    case MENU_KIND_EDIT_FIELD: return "an edit field";
    default: return "?";
  }
}

TEST_F(OptionsDefinitionTest, TheOptionsScreenHoldsEveryItemItsPagesReadAndPostsTheirCommands) {
  std::unique_ptr<MenuScreenClass> screen(MenuScreenClass::Load("OptionsScreen", m_Ini.get(), false));
  ASSERT_TRUE(screen);
  const Wanted wanted[] = {
      {0, 1, 8, MENU_KIND_DESTINATION},  // the system menu, the six tabs, back
      {0, 9, 14, MENU_KIND_SUBMENU},
      {9, 1, 15, MENU_KIND_LIST_FIELD},   // gameplay
      {9, 23, 32, MENU_KIND_ITEM},        // the realism lists' labels
      {10, 1, 16, MENU_KIND_LIST_FIELD},  // graphics
      {10, 35, 35, MENU_KIND_LIST_FIELD},
      {10, 23, 34, MENU_KIND_ITEM},
      {11, 1, 3, MENU_KIND_SLIDER},  // sound
      {11, 4, 6, MENU_KIND_LIST_FIELD},
      {12, 1, 6, MENU_KIND_TEXT_LIST},  // controls
      {12, 7, 8, MENU_KIND_SLIDER},
      {12, 9, 9, MENU_KIND_LIST_FIELD},
      {12, 10, 10, MENU_KIND_DESTINATION},
  };
  for (const Wanted& w : wanted) {
    SubMenuItemClass* sub = nullptr;
    if (w.page) {
      void* out = nullptr;
      ASSERT_EQ(1, screen->GetItemInterface(w.page, MENU_KIND_SUBMENU, &out)) << w.page;
      sub = static_cast<SubMenuItemClass*>(out);
    }
    for (int id = w.first; id <= w.last; ++id) {
      void* out = nullptr;
      int got = sub ? sub->GetItemInterface(id, w.kind, &out) : screen->GetItemInterface(id, w.kind, &out);
      EXPECT_TRUE(got && out) << "page " << w.page << " item " << id << " is " << kindName(w.kind);
    }
  }
  // The commands the pages act on: the presets and the mode, the volumes heard as they move,
  // each binding row, the map list and the remap popup.
  const std::pair<const char*, std::vector<int>> commands[] = {{"OptionsGameplayPage", {5}},
                                                               {"OptionsGraphicsPage", {2, 4}},
                                                               {"OptionsSoundPage", {1, 3}},
                                                               {"OptionsControlsPage", {1, 2, 3, 4, 5, 6, 9, 10}}};
  for (const auto& [page, ids] : commands)
    for (int id : ids) EXPECT_TRUE(PostsCommand(page, id)) << page << " item " << id;
  // The system menu that item 1 (and Escape) opens is there to open.
  char destination[64] = "";
  m_Ini->GetString(ItemSection("OptionsScreen", 1).c_str(), "DestinationMenu", "", destination, sizeof destination);
  IniFileClass system((std::string(destination) + ".ini").c_str(), 0, 0, 8192);
  EXPECT_TRUE(system.SectionExists(destination)) << destination;
  for (const std::string& line : capture.lines)
    EXPECT_EQ(std::string::npos, line.find("nable to")) << line;
}

// A stored value the slider cannot show would come back as another when the page is left, and
// an unchanged screen would rewrite the control map.
TEST_F(OptionsDefinitionTest, EachSliderGivesBackEveryValueOfItsStops) {
  std::unique_ptr<MenuScreenClass> screen(MenuScreenClass::Load("OptionsScreen", m_Ini.get(), false));
  ASSERT_TRUE(screen);
  struct {
    int page, id, min, max, step;
  } sliders[] = {{11, 1, 0, 100, 5}, {11, 2, 0, 100, 5}, {11, 3, 0, 100, 5}, {12, 7, 75, 175, 5}, {12, 8, 0, 50, 5}};
  for (const auto& s : sliders) {
    void* out = nullptr;
    ASSERT_EQ(1, screen->GetItemInterface(s.page, MENU_KIND_SUBMENU, &out));
    ASSERT_EQ(1, static_cast<SubMenuItemClass*>(out)->GetItemInterface(s.id, MENU_KIND_SLIDER, &out));
    auto* slider = static_cast<SliderItemClass*>(out);
    for (int v = s.min; v <= s.max; v += s.step) {
      slider->SetValue(v);
      EXPECT_EQ(v, slider->GetValue()) << "page " << s.page << " slider " << s.id;
    }
  }
}

TEST_F(OptionsDefinitionTest, TheControlNamesAreControlsOfTheShippedMapAndThePopupHasItsItems) {
  IniFileClass map(KESH_DATA_DIR "/Controls/Default.ini", 0, 0, 61440);
  for (const char* key : {"PitchControl", "RollControl", "YawControl", "ThrottleControl", "ThrustVectorControl",
                          "CameraPitchControl", "CameraYawControl", "CameraZoomControl", "FireGun", "FireWeapon"}) {
    char name[260] = "";
    m_Ini->GetString("ControlNames", key, "", name, sizeof name);
    EXPECT_TRUE(name[0] && map.KeyExists("ControlSet001", name)) << key << "=" << name;
  }
  // The popup is found in the options screen's file, which is open beneath it.
  std::unique_ptr<MenuScreenClass> popup(MenuScreenClass::Load("Rebinddialog", m_Ini.get(), false));
  ASSERT_TRUE(popup);
  void* out = nullptr;
  EXPECT_EQ(1, popup->GetItemInterface(1, MENU_KIND_DESTINATION, &out)) << "save";
  EXPECT_EQ(1, popup->GetItemInterface(2, MENU_KIND_DESTINATION, &out)) << "cancel";
  EXPECT_EQ(1, popup->GetItemInterface(3, MENU_KIND_TEXT_LIST, &out)) << "the table";
  EXPECT_EQ(1, popup->GetItemInterface(4, MENU_KIND_EDIT_FIELD, &out)) << "the name";
  EXPECT_TRUE(PostsCommand("Rebinddialog", 3));
  // The table's three columns: the control, a heading, the binding.
  for (const char* column : {"ColumnOffset[01]", "ColumnOffset[02]", "ColumnOffset[03]"})
    EXPECT_TRUE(m_Ini->KeyExists(ItemSection("Rebinddialog", 3).c_str(), column)) << column;
  EXPECT_GE(m_Ini->GetInt(ItemSection("Rebinddialog", 4).c_str(), "TextBufferSize", 0), 260);
}

}  // namespace
