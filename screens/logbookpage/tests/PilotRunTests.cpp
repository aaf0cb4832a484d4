// The pilot record screen and the new-pilot popup headless over the real mission manager, one
// run each for create, rename and delete; after each, the pilot folder as the Python reader of
// the career-file layout reads PilotList.ini and the .plt files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RealModeRun.h"
#include "TestPicture.h"

using namespace screentest;

namespace {

class PilotRunTest : public RealModeRun {
 protected:
  std::vector<std::string> ReadPilots() {
    std::string command = std::string(PYTHON_EXECUTABLE) + " " + PILOT_READER + " '" + m_Dir + "/PilotData' '" + m_Dir +
                          "/PilotData/PilotList.ini'";
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    char line[1024];
    while (p && fgets(line, sizeof line, p)) {
      std::string l = line;
      if (!l.empty() && l.back() == '\n') l.pop_back();
      lines.push_back(l);
    }
    EXPECT_EQ(0, p ? pclose(p) : -1);
    return lines;
  }
  static std::string Letters(const std::string& word, int at) {
    std::string s;
    for (char c : word) {
      s += "@" + std::to_string(at) + " tap KEY_" + char(std::toupper(static_cast<unsigned char>(c))) + "\n";
      at += 3;
    }
    return s;
  }
};

// The pilot list (24,24 260x24), its first row under it, the popup at 170,140 with its edit
// fields at 110,12 / 110,44 / 110,76 (176x24) and its create button at 90,124; the record's last
// name field at 300,70 (180x24); delete at 420,452.
TEST_F(PilotRunTest, ANewPilotIsRenamedAndDeletedAndThePilotFolderReadsAsTheLayoutHasIt) {
  missiontest::writeFile(m_Dir + "/Options.ini", "");
  // Each name is accepted with Enter, which gives the focus back before the next click.
  std::string create = "@20 mouse 154 36\n@24 click 154 36\n@40 mouse 154 56\n@44 click 154 56\n"
                       "@80 mouse 368 164\n@84 click 368 164\n" + Letters("aho", 94) + "@106 tap KEY_ENTER\n"
                       "@110 mouse 368 196\n@114 click 368 196\n" + Letters("eino", 124) + "@140 tap KEY_ENTER\n"
                       "@145 mouse 368 228\n@149 click 368 228\n" + Letters("haukka", 159) + "@180 tap KEY_ENTER\n"
                       "@190 mouse 260 264\n@194 click 260 264\n@240 quit\n";
  Run("PilotRecordScreen", create);
  EXPECT_TRUE(LoggedPart("Loading Menu Surface Recruitdialog...")) << Log();
  // The default pilot the screen made for a first flight, and the popup's pilot, current.
  const std::vector<std::string> created = ReadPilots();
  EXPECT_EQ((std::vector<std::string>{"current 2", "Pilot001 1 Pilot001.plt ", "Pilot002 2 Pilot002.plt eino aho",
                                      "Pilot001.plt 544 3 0 0 ||||| 0 0 0 zeroed",
                                      "Pilot002.plt 544 3 0 0 |aho|eino|haukka|| 0 0 0 zeroed"}),
            created)
      << Log();

  // A pilot without a photo shows the no-photo picture drawn at build time: a lighter head on
  // a darker card (the dump is 16-bit, hence the tolerance).
  TestPicture frame;
  ASSERT_TRUE(testReadPicture(LastFrame() + ".bmp", &frame));
  auto near = [&](int x, int y, int r, int g, int b) {
    const uint8_t* c = frame.At(x, y);
    return std::abs(c[0] - r) <= 8 && std::abs(c[1] - g) <= 8 && std::abs(c[2] - b) <= 8;
  };
  EXPECT_TRUE(near(24 + 80, 70 + 55, 96, 98, 110)) << "the head";
  EXPECT_TRUE(near(24 + 20, 70 + 20, 58, 60, 70)) << "the card";

  // The current pilot's last name edited on the record screen and accepted.
  capture.lines.clear();
  Run("PilotRecordScreen", "@20 mouse 390 82\n@24 click 390 82\n" + Letters("koski", 34) + "@60 tap KEY_ENTER\n@100 quit\n");
  EXPECT_EQ((std::vector<std::string>{"current 2", "Pilot001 1 Pilot001.plt ", "Pilot002 2 Pilot002.plt eino koski",
                                      "Pilot001.plt 544 3 0 0 ||||| 0 0 0 zeroed",
                                      "Pilot002.plt 544 3 0 0 |koski|eino|haukka|| 0 0 0 zeroed"}),
            ReadPilots())
      << Log();

  // Delete, and yes (Enter) to the question: the section and the file go, the other stays current.
  capture.lines.clear();
  Run("PilotRecordScreen", "@20 mouse 420 452\n@24 click 420 452\n@60 tap KEY_ENTER\n@100 quit\n");
  std::vector<std::string> deleted = ReadPilots();
  EXPECT_EQ((std::vector<std::string>{"current 1", "Pilot001 1 Pilot001.plt ", "Pilot001.plt 544 3 0 0 ||||| 0 0 0 zeroed"}),
            deleted)
      << Log();
}

}  // namespace
