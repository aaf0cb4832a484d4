// What the ground type tests share: the core services with the debug output captured, and a
// data folder of the test's own (Landunit.ini and type folders written from text) that the type
// list reads.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DebugCapture.h"
#include "Dir.h"
#include "LandunitTypeList.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

class GroundDataTest : public ::testing::Test {
 protected:
  GroundDataTest() : m_Dir("ground") {}
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    Write("Landunit.ini", "[LandunitData]\r\nDataDirectory=Types\r\n");
    std::filesystem::create_directories(m_Dir.File("Types"));
  }
  void TearDown() override {
    list.FreeAll();
    coreShutdown(core);
  }

  // A file of the test's folder (folders made as needed); lines end in CR LF.
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = m_Dir.File(name);
    std::filesystem::create_directories(p.parent_path());
    std::string crlf;
    for (char c : text) {
      if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
      crlf += c;
    }
    std::ofstream(p, std::ios::binary) << crlf;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(m_Dir.File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A type folder: its folder file naming the data file, and the data file.
  void WriteType(const std::string& name, const std::string& data, const std::string& folderExtra = "") const {
    Write("Types/" + name + "/" + name + ".ini",
          "[LandunitData]\nObjectDataFile=" + name + "Data.ini\nObjectFullName=" + name + " unit\n" + folderExtra);
    Write("Types/" + name + "/" + name + "Data.ini", data);
  }
  // Reads the list from the test's folder, as the module does from the object manager's.
  void Build() {
    dirPush();
    ASSERT_TRUE(dirChange(m_Dir.Path().c_str()));
    list.Build();
    dirPop();
  }
  LandunitTypeClass* Type(const char* name) {
    LandunitTypeClass* t = nullptr;
    list.FindType(name, &t);
    return t;
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : capture.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  const std::string& Folder() const { return m_Dir.Path(); }

  DebugCapture capture;
  CoreServices core;
  LandunitTypeList list;

 private:
  TestTempDir m_Dir;
};

// The smallest type: one component.
inline const char* kOneBox =
    "[LandunitData]\nComponent[001]=Body\n[Body]\nMaxExtentPosition=1,1,1\nMinExtentPosition=-1,-1,0\n";
