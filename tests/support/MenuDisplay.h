// The real display driver, loaded by name into started core services and initialised at
// 640 x 480, as the menu framework reads its items on it, with the menu pictures' catalog of
// the run tree: what the tests of items and screen definitions read their definitions on.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "CoreAccess.h"
#include "MenuContext.h"
#include "Shell.h"
#include "interfaces/dsp.h"

class MenuDisplay {
 public:
  // `base` is the file manager's base folder (ending in '/'), `code` the shell's module code.
  void Start(CoreServices& core, const std::string& base, const char* code, const char* systemDir, const char* runDir) {
    m_Core = &core;
    m_Code = code;
    m_Catalog = std::string(runDir) + "/Menu/MenuData.cat";
    core.files.fmgSetBaseDirectory(base.c_str());
    core.dll.dllSetDirectory(systemDir);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Displaydriver.dll"));
    shellInit(m_Code.c_str(), &core.interfaces);
    dsp = coreGet<DSPInterface>(core, "DSP");
    ASSERT_TRUE(dsp);
    KeshDisplayMode mode{16, 640, 480};
    ASSERT_EQ(1, dsp->dspInitialize(&mode));
    g_Menu.dsp = dsp;
    ASSERT_EQ(1, core.files.fmgAppendCatalog(m_Catalog.c_str()));
  }
  void Stop() {
    if (!m_Core) return;
    g_Menu = MenuServices{};
    if (dsp) {
      dsp->dspShutdown();
      coreRelease(*m_Core, "DSP", &dsp);
    }
    m_Core->files.fmgRemoveCatalog(m_Catalog.c_str());
    shellExit(m_Code.c_str());
    m_Core->dll.dllFreeLibrary("Displaydriver.dll");
    m_Core = nullptr;
  }

  DSPInterface* dsp = nullptr;

 private:
  CoreServices* m_Core = nullptr;
  std::string m_Code, m_Catalog;
};
