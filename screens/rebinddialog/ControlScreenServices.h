// The services the control screens (the options screen and the remap popup) borrow from
// InitMenuCode to ExitMenuCode. The options file goes back saved.
#pragma once

#include "Borrowed.h"
#include "interfaces/clk.h"
#include "interfaces/ctl.h"
#include "interfaces/inp.h"
#include "interfaces/opt.h"
#include "interfaces/txt.h"

class IniFileClass;

struct ControlScreenServices {
  ControlScreenServices() {
    if (opt && !opt->optGetOptionIniFile(&options)) options = nullptr;
  }
  ~ControlScreenServices() {
    if (opt && options) opt->optSaveOptionIniFile(&options);
  }
  ControlScreenServices(const ControlScreenServices&) = delete;
  ControlScreenServices& operator=(const ControlScreenServices&) = delete;

  Borrowed<TXTInterface> txt{"TXT"};
  Borrowed<OPTInterface> opt{"OPT"};
  Borrowed<CTLInterface> ctl{"CTL"};
  Borrowed<INPInterface> inp{"INP"};
  Borrowed<CLKInterface> clk{"CLK"};
  IniFileClass* options = nullptr;
};
