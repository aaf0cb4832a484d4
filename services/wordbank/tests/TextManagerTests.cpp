// The real Wordbank module, loaded through the DLL manager with the core
// services in-process, reading tables that strc built.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "DateClass.h"
#include "DebugCapture.h"
#include "KeyboardLayout.h"
#include "Os.h"
#include "TimeClass.h"
#include "Window.h"
#include "core/CoreServices.h"
#include "interfaces/tx2.h"
#include "interfaces/txt.h"

namespace {

// Brings up the core services for each test, loads the module as a DLL and talks to it only
// through the TXT interface. The Date and Time helpers turn the formatters' buffers into strings
// that can be compared.
class WordbankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    // Attached before the module is loaded, so that the messages printed by InitDLL are captured
    // too.
    capture.Attach(core.debug);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    // Table names without a directory part get ".\" in front, so this directory is where the
    // tests' tables are found.
    core.files.fmgSetBaseDirectory(WORDBANK_TABLE_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Wordbank.dll"));
    void* p = nullptr;
    ASSERT_EQ(1, core.interfaces.ifmGetInterface("TXT", &p));
    txt = static_cast<TXTInterface*>(p);
  }
  void TearDown() override {
    void* p = txt;
    // The interface is given back while the module is still loaded; after dllFreeLibrary the
    // object behind it may no longer be used.
    core.interfaces.ifmReleaseInterface("TXT", &p);
    EXPECT_EQ(1, core.dll.dllFreeLibrary("Wordbank.dll"));
    coreShutdown(core);
  }
  std::string Date(int y, int m, int d, int style) {
    DateClass date;
    date.m_Year = y;
    date.m_Month = m;
    date.m_Day = d;
    // The starting text tells a formatter that writes an empty string from one that leaves the
    // buffer alone: the second would return "unchanged".
    char buffer[64] = "unchanged";
    txt->txtFormatDate(&date, buffer, sizeof buffer, style);
    return buffer;
  }
  std::string Time(int h, int n, int s, int style) {
    TimeClass time;
    time.m_Hour = h;
    time.m_Minute = n;
    time.m_Second = s;
    char buffer[96] = "unchanged";
    txt->txtFormatTime(&time, buffer, sizeof buffer, style);
    return buffer;
  }

  CoreServices core;
  DebugCapture capture;
  TXTInterface* txt = nullptr;
};

TEST_F(WordbankTest, RegistersOneObjectAsTxtAndTx2) {
  void* second = nullptr;
  ASSERT_EQ(1, core.interfaces.ifmGetInterface("TX2", &second));
  // Both sides are compared as plain addresses, so this holds only while the two names are
  // registered with the same object pointer.
  EXPECT_EQ(static_cast<void*>(txt), second);
  core.interfaces.ifmReleaseInterface("TX2", &second);
  EXPECT_TRUE(capture.Contains("Current ANSI code-page: 1252, multibyte code page: 0"));
  EXPECT_TRUE(capture.Contains("TextManager DLL Initialized..."));
  EXPECT_EQ(0, txt->txtGetCharSet());
  EXPECT_EQ(0, txt->txtIsMultiByte());
}

TEST_F(WordbankTest, CompiledTableReadsByIndexAndByDefine) {
  ASSERT_EQ(1, txt->txtLoadTextFile("Menu"));
  EXPECT_STREQ("Talvora", txt->txtGetTextByIndex("menu", 0)) << "table names compare without case";
  EXPECT_STREQ("", txt->txtGetTextByIndex("Menu", 2));
  EXPECT_STREQ("Say \"go\"\tnow", txt->txtGetText("Menu", "TXT_MENU_QUOTE"));
  EXPECT_STREQ("Pilote: Zo\xEB, 5 \x80", txt->txtGetText("Menu", "txt_menu_pilot")) << "Windows-1252 bytes";
  EXPECT_EQ(5, txt->txtGetTextIndex("Menu", "TXT_MENU_LAST"));
  EXPECT_EQ(1, txt->txtGetTextIndex("Menu", "TXT_MENU_PRESS_KEY"));
  EXPECT_EQ(-1, txt->txtGetTextIndex("Menu", "TXT_NOT_THERE"));
  EXPECT_EQ(nullptr, txt->txtGetTextByIndex("Menu", 6));
  EXPECT_EQ(nullptr, txt->txtGetTextByIndex("Menu", -1));

  // Eight bytes hold seven characters and the zero: "Press a" is cut there, while "Talvora" fits
  // exactly.
  char buffer[8];
  EXPECT_EQ(1, txt->txtCopyTextByIndex("Menu", 1, buffer, sizeof buffer));
  EXPECT_STREQ("Press a", buffer) << "bounded by the length, terminated";
  EXPECT_EQ(0, txt->txtCopyTextByIndex("Menu", 9, buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(0, txt->txtCopyTextByIndex("Menu", 0, nullptr, 8));
  EXPECT_EQ(1, txt->txtCopyText("Menu", "TXT_MENU_TITLE", buffer, sizeof buffer));
  EXPECT_STREQ("Talvora", buffer);
}

TEST_F(WordbankTest, MissingDefinesAndTablesFallBack) {
  ASSERT_EQ(1, txt->txtLoadTextFile("Menu"));
  const char* define = "TXT_MENU_MISSING";
  // This compares pointers, not texts: the caller gets back the very define it passed in, so the
  // result lives as long as the caller's string.
  EXPECT_EQ(define, txt->txtGetText("Menu", define)) << "the define itself";
  EXPECT_EQ(define, txt->txtGetText("Other", define));
  char buffer[64];
  // A define missing from a loaded table returns 0 but still copies the define's name; with the
  // table itself missing, the buffer ends up empty.
  EXPECT_EQ(0, txt->txtCopyText("Menu", define, buffer, sizeof buffer));
  EXPECT_STREQ(define, buffer);

  capture.Clear();
  EXPECT_EQ(0, txt->txtCopyText("Other", define, buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(-1, txt->txtGetTextIndex("Other", define));
  // One message from txtCopyText and one from txtGetTextIndex, both since the Clear above.
  EXPECT_EQ(2, capture.Count("Text File Other not found!"));
  EXPECT_EQ(nullptr, txt->txtGetTextByIndex("Other", 0));

  EXPECT_EQ(0, txt->txtLoadTextFile("NoSuchTable"));
  EXPECT_TRUE(capture.Contains("Unable to open text file .\\NoSuchTable.STR!"));
  EXPECT_TRUE(capture.Contains("Error reading Text File NoSuchTable!"));
}

TEST_F(WordbankTest, UseCountsKeepATableUntilTheLastUnload) {
  EXPECT_EQ(1, txt->txtLoadTextFile("Menu"));
  EXPECT_EQ(0, txt->txtLoadTextFile("MENU")) << "loaded already: counted";
  // The table was loaded twice, so this unload only lowers its count from 2 to 1 and the text
  // stays readable. The next one removes it.
  txt->txtUnloadTextFile("Menu");
  EXPECT_STREQ("Talvora", txt->txtGetTextByIndex("Menu", 0));
  txt->txtUnloadTextFile("Menu");
  EXPECT_EQ(nullptr, txt->txtGetTextByIndex("Menu", 0));
  capture.Clear();
  txt->txtUnloadTextFile("Menu");
  EXPECT_TRUE(capture.Contains("Text File Menu not found!"));

  EXPECT_EQ(1, txt->txtLoadTextFile("Menu"));
  // Both names lead to the same file, but tables are told apart by the name as given, so this is a
  // first load and returns 1.
  EXPECT_EQ(1, txt->txtLoadTextFile("Menu.STR")) << "with its extension it is another table";
  txt->txtUnloadAllTextFiles();
  EXPECT_EQ(nullptr, txt->txtGetTextByIndex("Menu", 0));
  EXPECT_EQ(nullptr, txt->txtGetTextByIndex("Menu.STR", 0));

  // The slash keeps ".\" from being put in front. The file part Menu has no dot, so .STR is still
  // added.
  std::string absolute = std::string(WORDBANK_TABLE_DIR) + "/Menu";
  EXPECT_EQ(1, txt->txtLoadTextFile(absolute.c_str())) << "a path with a directory part is taken as it is";
}

TEST_F(WordbankTest, TimeDateTableLoadsOnceAndAMissingOneFails) {
  capture.Clear();
  EXPECT_EQ(0, txt->txtLoadTimeDateTextFile("NoSuchTimeDate")) << "a missing file is a failure";
  EXPECT_EQ("", Date(2004, 3, 7, 4)) << "and leaves no table";
  EXPECT_EQ(1, txt->txtLoadTimeDateTextFile("TimeDate")) << "so the right file still loads";
  EXPECT_EQ(0, txt->txtLoadTimeDateTextFile("TimeDate"));
  EXPECT_TRUE(capture.Contains("Time/Date Text file TimeDate already loaded!"));
  EXPECT_EQ("March 07, 2004", Date(2004, 3, 7, 4));
  txt->txtUnloadTimeDateTextFile();
  EXPECT_EQ("", Date(2004, 3, 7, 4));
}

TEST_F(WordbankTest, DateAndTimeStylesOfTheExamples) {
  // Date styles 0 and 10 and time styles 1 and 2 are made of numbers alone, so they work before a
  // time/date table is loaded.
  EXPECT_EQ("3/7/04", Date(2004, 3, 7, 0));
  EXPECT_EQ("3/04", Date(2004, 3, 7, 10));
  EXPECT_EQ("02:05", Time(2, 5, 9, 1));
  EXPECT_EQ("14:30:09", Time(14, 30, 9, 2));
  for (int style = 2; style <= 9; ++style) EXPECT_EQ("", Date(2004, 3, 7, style)) << "no table, style " << style;
  EXPECT_EQ("", Time(0, 5, 0, 0));
  EXPECT_EQ("", Time(1, 5, 0, 3));
  EXPECT_EQ("", Time(1, 5, 0, 4));
  EXPECT_EQ("", Date(2004, 3, 7, 11)) << "unknown style";
  EXPECT_EQ("", Time(1, 5, 0, 5));

  ASSERT_EQ(1, txt->txtLoadTimeDateTextFile("TimeDate"));
  // Style 0 runs on a 12-hour clock: hour 0 shows as 12 AM, hour 12 stays 12 PM and hour 13
  // becomes 1 PM.
  EXPECT_EQ("12:05 AM", Time(0, 5, 0, 0));
  EXPECT_EQ("12:30 PM", Time(12, 30, 0, 0));
  EXPECT_EQ("1:30 PM", Time(13, 30, 0, 0));
  EXPECT_EQ("Mar 7, 04", Date(2004, 3, 7, 2));
  EXPECT_EQ("07 March 2004", Date(2004, 3, 7, 6));
  EXPECT_EQ(" 07, 2004", Date(2004, 13, 7, 4)) << "a month outside 1..12 reads no name";

  // Durations: the table's patterns with a number and a unit word; a part alone has no "and".
  EXPECT_EQ("5 minutes", Time(0, 5, 0, 3));
  EXPECT_EQ("1 hour and 1 minute", Time(1, 1, 0, 3));
  // Style 3 keeps a zero minute part after the hours, and the number 0 takes the singular unit
  // word.
  EXPECT_EQ("2 hours and 0 minute", Time(2, 0, 0, 3));
  EXPECT_EQ("1 hour, 1 minute and 2 seconds", Time(1, 1, 2, 4));
  // Style 4 drops a zero minute part between hours and seconds, so the two remaining parts are
  // joined by "and". When all three are zero, the seconds still appear.
  EXPECT_EQ("3 hours and 1 second", Time(3, 0, 1, 4));
  EXPECT_EQ("0 second", Time(0, 0, 0, 4));
  EXPECT_EQ("20 seconds", Time(0, 0, 20, 4)) << "a flight shorter than a minute";

  // Room for five characters and the zero, so "March 07, 2004" is cut after the month.
  char small[6];
  DateClass date;
  date.Set(2004, 3, 7);
  txt->txtFormatDate(&date, small, sizeof small, 4);
  EXPECT_STREQ("March", small) << "bounded by the length";
}

// Patterns with spaces at the ends where the parts meet still give one space between them.
TEST_F(WordbankTest, DurationPartsAreJoinedByOneSpace) {
  ASSERT_EQ(1, txt->txtLoadTimeDateTextFile("TimeDateSpaced"));
  EXPECT_EQ("3 minutes and 6 seconds", Time(0, 3, 6, 4));
  EXPECT_EQ("1 hour, 3 minutes and 6 seconds", Time(1, 3, 6, 4));
  EXPECT_EQ("2 hours and 1 second", Time(2, 0, 1, 4));
  EXPECT_EQ("9 seconds", Time(0, 0, 9, 4));
  EXPECT_EQ("2 hours and 1 minute", Time(2, 1, 0, 3));
}

TEST_F(WordbankTest, PatternsFromDataCannotReadMissingArguments) {
  ASSERT_EQ(1, txt->txtLoadTimeDateTextFile("TimeDateHostile"));
  // Percent sequences that come from the table, such as %n and %x, appear as plain characters.
  // Taken as printf conversions they would ask for arguments that nobody passed.
  EXPECT_EQ("h %s %s %n 2 %d 100% %x s", Time(1, 2, 3, 4));
  EXPECT_EQ("9 %d 100% %x", Time(0, 0, 9, 4));
}

// Python's datetime.strftime in the C locale wrote these texts (make_reference.py).
TEST_F(WordbankTest, DatesAndTimesMatchPythonsStrftime) {
  ASSERT_EQ(1, txt->txtLoadTimeDateTextFile("TimeDate"));
  std::ifstream in(WORDBANK_REFERENCE);
  ASSERT_TRUE(in) << WORDBANK_REFERENCE;
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    // The bar parts the question from the answer. Before it stand the kind, three numbers and the
    // style; kind D goes to Date with year, month and day, and the others go to Time with hour,
    // minute and second.
    size_t bar = line.find('|');
    std::istringstream fields(line.substr(0, bar));
    char kind;
    int a, b, c, style;
    fields >> kind >> a >> b >> c >> style;
    std::string expected = line.substr(bar + 1);
    std::string got = kind == 'D' ? Date(a, b, c, style) : Time(a, b, c, style);
    ASSERT_EQ(expected, got) << line;
    ++checked;
  }
  // Without a lower bound, an empty or cut-off reference file would pass with few or no
  // comparisons made.
  EXPECT_GT(checked, 3000);
}

TEST_F(WordbankTest, NamesJoinFirstAndLast) {
  char buffer[32];
  txt->txtFormatFullName("Varga", "Ilona", buffer, sizeof buffer);
  EXPECT_STREQ("Ilona Varga", buffer);
  txt->txtFormatInitialName("Varga", "Ilona", buffer, sizeof buffer);
  EXPECT_STREQ("I. Varga", buffer);
  txt->txtFormatInitialName("Varga", "", buffer, sizeof buffer);
  EXPECT_STREQ("Varga", buffer) << "no first name: the last name stays";
  txt->txtFormatInitialName("Varga", nullptr, buffer, sizeof buffer);
  EXPECT_STREQ("Varga", buffer);
  // Four characters and the zero: the cut falls inside the first name, before the last name is
  // reached.
  char small[5];
  txt->txtFormatFullName("Varga", "Ilona", small, sizeof small);
  EXPECT_STREQ("Ilon", small);
}

// Builds a keyboard event from a scan code and its flags. In the tests below 0x10 stands for
// Shift, 0x20 for Ctrl and 0x40 for Alt, each added to 0x01.
DeviceEventClass Key(int code, int flags) { return DeviceEventClass{1, 0, code, flags}; }

std::string Typed(TXTInterface* txt, const DeviceEventClass& e) {
  char buffer[16] = "unchanged";
  txt->txtGetKeyCharacter(&e, buffer, sizeof buffer);
  return buffer;
}

TEST_F(WordbankTest, KeysTypeTheirCharactersInTheUsLayout) {
  EXPECT_EQ("A", Typed(txt, Key(30, 0x11)));
  EXPECT_EQ("a", Typed(txt, Key(30, 0x01)));
  EXPECT_EQ("a", Typed(txt, Key(30, 0x41))) << "Alt alone changes nothing";
  EXPECT_EQ("", Typed(txt, Key(30, 0x21))) << "Ctrl types no printable character";
  EXPECT_EQ("!", Typed(txt, Key(2, 0x11)));
  EXPECT_EQ(" ", Typed(txt, Key(57, 1)));
  DeviceEventClass space = Key(57, 1);
  EXPECT_EQ(1, txt->txtIsCharacterKey(&space));
  // Among these set-1 codes are Escape, Backspace, Tab and Enter, whose characters are control
  // codes. They must count as no character at all, not as unprintable ones.
  const int silent[] = {1, 14, 15, 28, 42, 59, 156, 200, 211};
  for (int code : silent) {
    SCOPED_TRACE(code);
    DeviceEventClass e = Key(code, 1);
    EXPECT_EQ("", Typed(txt, e));
    EXPECT_EQ(0, txt->txtIsCharacterKey(&e));
  }
  // A mouse-like event with another leading number: the key functions must turn it down before
  // they look at its code, as they do a null event.
  DeviceEventClass button{3, 1, 0, 1};
  EXPECT_EQ(0, txt->txtIsCharacterKey(&button));
  EXPECT_EQ("", Typed(txt, button));
  EXPECT_EQ(0, txt->txtIsCharacterKey(nullptr));

  // Y comes with Shift and N with no flags at all, so neither the letter's case nor the 0x01 bit
  // decides the answer. Q types a character but is neither, hence -1.
  DeviceEventClass y = Key(21, 0x11), n = Key(49, 0), q = Key(16, 1);
  EXPECT_EQ(1, txt->txtGetYesNoKey(&y));
  EXPECT_EQ(0, txt->txtGetYesNoKey(&n));
  EXPECT_EQ(-1, txt->txtGetYesNoKey(&q));
  EXPECT_EQ(-1, txt->txtGetYesNoKey(&button));
  EXPECT_EQ(-1, txt->txtGetYesNoKey(nullptr));
}

// xkbcommon's "us" keymap (the X keyboard data, nobody's code here) says what
// each key types; the plain keys' Linux codes are their set-1 scan codes.
TEST(KeyboardLayoutTest, UsTableMatchesXkbcommonsUsKeymap) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  ASSERT_TRUE(context);
  xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  ASSERT_TRUE(keymap);
  xkb_state* state = xkb_state_new(keymap);
  xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  // Take is not called, so the layout answers from the state it was constructed with, whatever
  // keyboard the machine has.
  wordbank::KeyboardLayoutClass layout;
  for (int shifted = 0; shifted < 2; ++shifted) {
    // Only the pressed modifiers are set. The latched and locked masks and the groups stay 0, so
    // Caps Lock or a second layout cannot change the result.
    xkb_state_update_mask(state, shifted ? 1u << shift : 0, 0, 0, 0, 0, 0);
    for (int code = 1; code <= 58; ++code) {
      // XKB key codes are the Linux codes plus 8: scan code 30 is asked for as 38 and gives a, or
      // A with Shift.
      uint32_t cp = xkb_state_key_get_utf32(state, static_cast<xkb_keycode_t>(code + 8));
      // Control codes such as Tab's 9 and keys without a character both become 0, the value
      // GetCharacter gives for a key that types nothing printable.
      char expected = cp >= 32 && cp < 127 ? static_cast<char>(cp) : 0;
      EXPECT_EQ(expected, layout.GetCharacter(code, shifted ? 0x11 : 0x01)) << "scan code " << code << " shift "
                                                                            << shifted;
    }
  }
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
}

TEST(KeyboardLayoutTest, TheLayoutInForceIsReadWhenTheVideoIsUp) {
  // Video has to be up before Take, since the layout in force is read through it.
  ASSERT_TRUE(win::winInitVideo()) << win::winGetLastError();
  wordbank::KeyboardLayoutClass layout;
  layout.Take();
  // The offscreen driver keeps the default map, a US one.
  EXPECT_EQ('q', layout.GetCharacter(16, 1));
  EXPECT_EQ('Q', layout.GetCharacter(16, 0x11));
  // The virtual key is the capital letter even though no Shift is passed; only GetCharacter
  // depends on the flags.
  EXPECT_EQ('Y', layout.GetVirtualKey(21));
  EXPECT_EQ(';', layout.GetCharacter(39, 1));
  win::winQuitVideo();
}

}  // namespace
