// Items made in this process from their sections, on the real display driver loaded by name:
// the lines a text area holds after loading a file, where a slider's knob goes, and the scroll
// bar's wheel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "IniFile.h"
#include "MenuContext.h"
#include "MenuDisplay.h"
#include "MenuItems.h"
#include "NullFakes.h"
#include "ScrollBar.h"
#include "Shell.h"
#include "TestTemp.h"

namespace fs = std::filesystem;

namespace {

class MenuItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    m_Dir = testMakeTempDir("items");
    ASSERT_FALSE(m_Dir.empty());
    display.Start(core, m_Dir + "/", "MTST", KESH_SYSTEM_DIR, KESH_RUN_DIR);
    m_Dsp = display.dsp;
  }
  void TearDown() override {
    for (MenuItemClass* item : m_Items) item->Release();
    m_Ini.reset();
    display.Stop();
    m_Dsp = nullptr;
    coreShutdown(core);
    fs::remove_all(m_Dir);
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_Dir + "/" + name, std::ios::binary) << bytes;
  }
  // The item of a type from the section [Item] with the given keys.
  template <class T>
  T* Make(const char* type, const std::string& keys) {
    static int n = 0;
    std::string file = "Items" + std::to_string(++n) + ".ini";
    Write(file, "[Item]\n" + keys +
                    "[RowText]\nTextFontName=Arial\nTextSize=16\nTextColor=220,220,220\nTextAlignment=LEFT TOP\n"
                    "[Knobs]\nKnobNormal=Knob.bmp\nNumStops=11\n[OneStop]\nKnobNormal=Knob.bmp\nNumStops=1\n");
    m_Ini = std::make_unique<IniFileClass>(file.c_str(), 0, 0, 61440);
    bool known = false;
    MenuItemClass* item = menuCreateItem(type, m_Ini.get(), "Item", &known);
    EXPECT_TRUE(known);
    if (!item) return nullptr;
    m_Items.push_back(item);
    return dynamic_cast<T*>(item);
  }
  // The width the style gives a text, in pixels.
  int TextWidth(const std::string& text) {
    DspTextStyle style{};
    m_Dsp->dspReadTextStyle(&style, m_Ini.get(), "RowText");
    style.text = text.c_str();
    DspTextClass* object = m_Dsp->dspCreateFont(&style);
    if (!object) return -1;
    int left = 0, top = 0, right = 0, bottom = 0;
    object->GetRect(&left, &top, &right, &bottom);
    m_Dsp->dspReleaseFont(&object);
    return right - left;
  }

  CoreServices core;
  DebugCapture capture;
  MenuDisplay display;
  std::string m_Dir;
  DSPInterface* m_Dsp = nullptr;
  std::unique_ptr<IniFileClass> m_Ini;
  std::vector<MenuItemClass*> m_Items;
};

const char* kArea = "TextSetting=RowText\nPosition=0,0\nWidth=300\nHeight=100\n";

// The bytes of a literal, NULs too.
template <size_t N>
std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

struct Line {
  std::string text;
  int x;
  int row;  // y in line heights
};

// A file is read as the bytes it holds: NULs are dropped, a CR before the line feed too, an empty
// line moves on one line; tags set the alignment of the lines after them.
TEST_F(MenuItemTest, ATextAreaLoadsTheLinesOfAFileWithNulsCrsAndTags) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"NULs, CRs and an empty line", bytes("first\r\nse\0cond\r\n\r\nlast"),
       {{"first", 0, 0}, {"second", 0, 1}, {"last", 0, 3}}},
      {"only NULs", bytes("\0\0\0"), {}},
      {"tags", "<C>\ncentre\n<r>\nright\n<L>\nleft\n<B>\nend\n",
       {{"centre", 150, 1}, {"right", 300, 3}, {"left", 0, 5}, {"end", 0, 7}}},
      {"trailing blanks", "words  \t \r\n", {{"words", 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* area = Make<TextAreaItem>("TEXTAREA", kArea);
    ASSERT_TRUE(area);
    Write("Page.txt", c.bytes);
    area->LoadTextFile("Page.txt");
    const auto& lines = area->GetLines();
    ASSERT_EQ(c.lines.size(), lines.size());
    int height = area->GetLineHeight();
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(c.lines[i].text, lines[i].text) << i;
      EXPECT_EQ(c.lines[i].x, lines[i].x) << lines[i].text;
      EXPECT_EQ(c.lines[i].row * height, lines[i].y) << lines[i].text;
    }
  }
}

// A long line wraps at the spaces into lines that fit left of the bar, every word kept in
// order; a word longer than the area stays one line.
TEST_F(MenuItemTest, ALongLineOfAFileWrapsAtSpacesAndAWordWiderThanTheAreaStaysWhole) {
  std::string words;
  for (int i = 0; i < 120; ++i) words += (i ? " word" : "word") + std::to_string(i);
  std::string wide(200, 'W');
  auto* area = Make<TextAreaItem>("TEXTAREA", kArea);
  ASSERT_TRUE(area);
  Write("Long.txt", words + "\r\n" + wide + "\n");
  area->LoadTextFile("Long.txt");
  const auto& lines = area->GetLines();
  ASSERT_GT(lines.size(), 4u);
  std::string joined;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    joined += (i ? " " : "") + lines[i].text;
    EXPECT_LE(TextWidth(lines[i].text), 300 - 16) << lines[i].text;
    EXPECT_EQ(int(i) * area->GetLineHeight(), lines[i].y);
  }
  EXPECT_EQ(words, joined);
  EXPECT_EQ(wide, lines.back().text);
}

// Inside a catalog a file is followed by the next one's bytes: none of them is read.
TEST_F(MenuItemTest, ATextFileInACatalogIsReadToItsOwnEndOnly) {
  Write("Page.txt", "one\ntwo");
  Write("After.txt", "three\nfour\n");
  std::string command = std::string(KESH_KCAT) + " '" + m_Dir + "/Pages.cat' '" + m_Dir + "/Page.txt' '" + m_Dir +
                        "/After.txt'";
  ASSERT_EQ(0, std::system(command.c_str()));
  fs::remove(m_Dir + "/Page.txt");
  fs::remove(m_Dir + "/After.txt");
  ASSERT_EQ(1, core.files.fmgAppendCatalog((m_Dir + "/Pages.cat").c_str()));
  auto* area = Make<TextAreaItem>("TEXTAREA", kArea);
  ASSERT_TRUE(area);
  area->LoadTextFile("Page.txt");
  const auto& lines = area->GetLines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("one", lines[0].text);
  EXPECT_EQ("two", lines[1].text);
  area->LoadTextFile("Missing.txt");
  EXPECT_EQ(2u, area->GetLines().size()) << "a file that is not there adds nothing";
  core.files.fmgRemoveCatalog((m_Dir + "/Pages.cat").c_str());
}

// A 16-pixel knob on a 100-pixel track: its left limit 8 left of the track. A slider of one
// stop, of one value or of no width has nothing to divide: its value is the minimum and the
// knob stays at the left end.
TEST_F(MenuItemTest, SetValuePutsTheKnobOnAStopAndASliderWithNothingToDivideAtItsLeftEnd) {
  struct Case {
    const char* keys;
    int set;
    int value;
    int knob;  // from the left limit
  } cases[] = {
      {"SliderSetting=Knobs\nWidth=100\n", 5, 5, 50},
      {"SliderSetting=Knobs\nWidth=100\n", -3, 0, 0},
      {"SliderSetting=Knobs\nWidth=100\n", 99, 10, 100},
      {"SliderSetting=Knobs\nWidth=100\nMinValue=20\nMaxValue=40\n", 30, 30, 50},
      {"SliderSetting=Knobs\nWidth=100\nMinValue=20\nMaxValue=40\n", 31, 32, 60},
      {"SliderSetting=OneStop\nWidth=100\n", 5, 0, 0},
      {"SliderSetting=OneStop\nWidth=100\nMaxValue=10\n", 5, 5, 50},  // one stop is no stop: 10 pixels apart
      {"SliderSetting=Knobs\nWidth=100\nMinValue=3\nMaxValue=3\n", 7, 3, 0},
      {"SliderSetting=Knobs\nWidth=0\n", 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " set " + std::to_string(c.set));
    auto* slider = Make<SliderItem>("SLIDER", std::string("Position=100,200\nHeight=20\n") + c.keys);
    ASSERT_TRUE(slider);
    EXPECT_EQ(92, slider->GetLeftLimit());
    slider->SetValue(c.set);
    EXPECT_EQ(c.value, slider->GetValue());
    EXPECT_EQ(c.knob, slider->GetKnobPosition() - slider->GetLeftLimit());
  }
  // Fewer than two stops leave the slider's stops as they were.
  auto* slider = Make<SliderItem>("SLIDER", "Position=100,200\nHeight=20\nSliderSetting=Knobs\nWidth=100\n");
  ASSERT_TRUE(slider);
  for (int stops : {1, 0, -4}) {
    static_cast<SliderItemClass*>(slider)->SetStops(stops);
    slider->SetValue(5);
    EXPECT_EQ(5, slider->GetValue()) << stops;
    EXPECT_EQ(50, slider->GetKnobPosition() - slider->GetLeftLimit()) << stops;
  }
}

// Clear leaves no top row, and the rows set after it show from the first, whether or not the
// scroll bar was shown when the list was cleared.
TEST_F(MenuItemTest, AClearedTextListHasNoTopRowAndShowsItsNewRowsFromTheFirst) {
  auto* list = Make<TextListItem>(
      "TEXTLIST",
      "TextSetting=RowText\nPosition=0,0\nWidth=200\nHeight=100\nScrollBarSetting=Bar\n"
      "[Bar]\nHasScrollBar=TRUE\nScrollBarColor=200,200,200\nScrollBarBackgroundColor=60,60,60\n");
  ASSERT_TRUE(list);
  auto fill = [&](int rows) {
    for (int r = 0; r < rows; ++r) list->SetCell(-1, 0, ("R" + std::to_string(r)).c_str(), 0, 1);
  };
  fill(20);
  list->Update(0);  // the bar is shown and takes the count
  list->SetTopRow(12);
  ASSERT_EQ(12, list->GetTopRow());
  list->Clear();
  EXPECT_EQ(-1, list->GetTopRow());
  fill(20);
  list->SetTopRow(12);  // before any update: the bar is hidden now
  ASSERT_EQ(12, list->GetTopRow());
  list->Clear();
  EXPECT_EQ(-1, list->GetTopRow());
  fill(3);
  EXPECT_EQ(0, list->GetTopRow());
}

// A SUBMENU whose screen embeds itself, directly, through another or down a chain too long, is
// read to the first repeat or to the depth bound; the item there is left out and named.
TEST_F(MenuItemTest, ASubMenuThatEmbedsItselfIsLeftOutAtTheRepeat) {
  std::string chain = "MenuItemType=SUBMENU\nMenuItem001=Level1\n";
  for (int n = 1; n <= 10; ++n)
    chain += "[Level" + std::to_string(n) + "]\nMenuItemType=SUBMENU\nMenuItem001=Level" + std::to_string(n + 1) + "\n";
  chain += "[Level11]\nMenuItemType=TEXT\n";
  const struct {
    const char* name;
    std::string keys;
    const char* logged;
    int levels;  // embedded screens that still hold their SUBMENU
  } cases[] = {
      {"itself", "MenuItemType=SUBMENU\nMenuItem001=Item\n",
       "...SUBMENU Item is embedded in itself; the item is left out!", 0},
      {"each other", "MenuItemType=SUBMENU\nMenuItem001=Other\n[Other]\nMenuItemType=SUBMENU\nMenuItem001=Item\n",
       "...SUBMENU Item is embedded in itself; the item is left out!", 1},
      {"a long chain", chain, "...SUBMENU Level8 nests more than 8 screens deep; the item is left out!", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    capture.lines.clear();
    auto* item = Make<SubMenuItem>("SUBMENU", c.keys);
    ASSERT_TRUE(item);
    EXPECT_TRUE(capture.Contains(c.logged));
    SubMenuItemClass* level = item;
    for (int depth = 0; depth < c.levels; ++depth) {
      void* inner = nullptr;
      ASSERT_EQ(1, level->GetItemInterface(1, MENU_KIND_SUBMENU, &inner)) << depth;
      level = static_cast<SubMenuItemClass*>(inner);
    }
    void* none = nullptr;
    EXPECT_EQ(0, level->GetItemInterface(1, MENU_KIND_SUBMENU, &none)) << "the refused item is not made";
  }
}

// The wheel counts in whole steps: 25 units with a step of 10 scroll two rows, and the 5 left
// over count with the next turn.
struct WheelInput : NullINP {
  int wheel = 0;
  int inpGetMouseAxis(int code) override { return code == 2 ? wheel : 0; }
};

TEST(ScrollBarWheel, TurnsScrollWholeStepsAndKeepTheRestForTheNext) {
  WheelInput input;
  g_Menu.inp = &input;
  ScrollBarClass bar;
  bar.SetRows(20, 5, 10);
  bar.Attach(1, nullptr, {0, 0, 100, 50}, 0, 0);
  const DeviceEventClass notch{2, 1, 2, 1};
  struct Step {
    int wheel, top;
  } steps[] = {{-25, 2}, {-30, 3}, {-29, 3}, {-10, 1}, {90, 0}, {-500, 15}};
  for (const Step& s : steps) {
    input.wheel = s.wheel;
    bar.InputEvent(&notch);
    EXPECT_EQ(s.top, bar.GetTopRow()) << "wheel at " << s.wheel;
  }
  g_Menu.inp = nullptr;
}

}  // namespace
