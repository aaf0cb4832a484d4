// Every interface header together, and the shape each contract must keep: abstract, and not
// deletable through the interface (objects belong to their modules).
#include <gtest/gtest.h>

#include <type_traits>

#include "interfaces/app.h"
#include "interfaces/clk.h"
#include "interfaces/com.h"
#include "interfaces/ctl.h"
#include "interfaces/d3d.h"
#include "interfaces/dbg.h"
#include "interfaces/dll.h"
#include "interfaces/dsp.h"
#include "interfaces/env.h"
#include "interfaces/exp.h"
#include "interfaces/fad.h"
#include "interfaces/ffb.h"
#include "interfaces/flt.h"
#include "interfaces/fmg.h"
#include "interfaces/forward.h"
#include "interfaces/gfx.h"
#include "interfaces/hud.h"
#include "interfaces/ifm.h"
#include "interfaces/inp.h"
#include "interfaces/mem.h"
#include "interfaces/mlt.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/rnd.h"
#include "interfaces/snd.h"
#include "interfaces/spc.h"
#include "interfaces/ter.h"
#include "interfaces/tx2.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"
#include "interfaces/vmg.h"
#include "interfaces/wld.h"

namespace {

// True only when each listed class still has a pure virtual method. The fold joins the answers
// with &&, so one class without any turns the whole result false without saying which. The trait
// needs complete types, so a forward declaration is not enough.
template <typename... Interfaces>
constexpr bool AllAbstract = (std::is_abstract_v<Interfaces> && ...);

// A protected destructor makes is_destructible false here, outside the class. Making one
// destructor public, or dropping its declaration, flips the result to false.
template <typename... Interfaces>
constexpr bool NoneDeletableByCallers = (!std::is_destructible_v<Interfaces> && ...);

// Kept by hand: an interface left out here is simply not checked. TX2Interface is an alias, so
// TXTInterface is tested twice, which does no harm.
#define KESH_INTERFACES                                                                                    \
  APPInterface, CLKInterface, COMInterface, CTLInterface, D3DInterface, DBGInterface, DLLInterface,        \
      DSPInterface, ENVInterface, EXPInterface, FADInterface, FFBInterface, FLTInterface, FMGInterface,    \
      GFXInterface, HUDInterface, IFMInterface, INPInterface, MEMInterface, MLTInterface, MMGInterface,    \
      MNUInterface, MSGInterface, MSNInterface, NETInterface, OBJInterface, PTSInterface, RNDInterface,    \
      SNDInterface, SPCInterface, TERInterface, TX2Interface, TXTInterface, VMGInterface, WLDInterface,    \
      DspSurfaceClass, DspTextClass, DspAnimationClass

// Named constants keep the list's commas away from EXPECT_TRUE, whose nested macros would split
// them into separate arguments.
constexpr bool kAllAbstract = AllAbstract<KESH_INTERFACES>;
constexpr bool kNoneDeletable = NoneDeletableByCallers<KESH_INTERFACES>;
// A broken contract stops the build here, before any test can run.
static_assert(kAllAbstract);
static_assert(kNoneDeletable);

// One object is registered as TXT and TX2: a TX2 pointer must be usable as a TXT pointer.
static_assert(std::is_same_v<TX2Interface, TXTInterface>);

// Once this compiles it passes, since the assertions above check the same constants; it makes the
// contract appear in the test results.
TEST(InterfaceHeaders, EveryInterfaceIsAnAbstractContract) {
  EXPECT_TRUE(kAllAbstract);
  EXPECT_TRUE(kNoneDeletable);
}

}  // namespace
