// Player controls, death view, instrument items and seat views read from INI sections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "DamageEffects.h"
#include "IniFile.h"
#include "InputObjectClass.h"
#include "NullFakes.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "PlayerData.h"
#include "core/CoreServices.h"

namespace {

// Ids encode which lookup ran and how long the name was: events count from 100, states from 200.
// "Fire" is 104 as an event and "Gear" 204 as a state, so an expected id shows both facts at once.
// Names of equal length share an id, and a null name gives -1.
class NamedOBJ final : public NullOBJ {
 public:
  int objGetEventControlId(const char* name) override { return name ? 100 + int(std::strlen(name)) : -1; }
  int objGetStateControlId(const char* name) override { return name ? 200 + int(std::strlen(name)) : -1; }
};

// The axis value is ten times the id and a control is down when its id is odd, so a value read
// back tells which id was asked for.
class AxisCTL final : public NullCTL {
 public:
  float ctlGetAxisValue(int id) override { return 10.0f * id; }
  int ctlIsControlDown(int id) override { return id % 2; }
};

// The name must not be null, since a std::string is built from it. "Crash" is the one view that
// exists here.
class ViewVMG final : public NullVMG {
 public:
  int vmgFindView(const char* name) override { return std::string(name) == "Crash" ? 6 : -1; }
};

// Ties core startup and shutdown to a member's lifetime. It holds a reference, so the CoreServices
// must be declared before it and outlive it.
struct CoreRunning {
  explicit CoreRunning(CoreServices& c) : core(c) { started = coreInit(core); }
  ~CoreRunning() { coreShutdown(core); }
  CoreServices& core;
  int started;
};

// Member order matters: running starts the core before the fakes and the INI file are built, and
// destruction in reverse closes the INI file before the core shuts down.
class PlayerDataTest : public ::testing::Test {
 protected:
  // The core was already started while the fixture was constructed. A failed start stops here, and
  // the test body is then skipped.
  void SetUp() override {
    ASSERT_EQ(1, running.started);
    g_ObjWorld = {};
    g_ObjWorld.obj = &obj;
    g_ObjWorld.ctl = &ctl;
    g_ObjWorld.vmg = &vmg;
  }
  // The player data and the world are globals that outlive a test. The data is freed while the
  // world pointers still stand and the core still runs, because the members are destroyed after
  // TearDown.
  void TearDown() override {
    plyFreeInputObjectData();
    InputObjectClass::s_DeathViewId = -1;
    g_ObjWorld = {};
  }
  // A null name or type leaves that key out of the section, which is how the tests get controls
  // with a missing entry. Number 1 becomes "Control001".
  void Control(int n, const char* name, const char* type) {
    char section[16];
    std::snprintf(section, sizeof section, "Control%03d", n);
    if (name) ini.SetString(section, "Name", name);
    if (type) ini.SetString(section, "Type", type);
  }
  CoreServices core;
  CoreRunning running{core};
  NamedOBJ obj;
  AxisCTL ctl;
  ViewVMG vmg;
  IniFileClass ini{"memory.ini", 0, 1, 1 << 16};
};

TEST_F(PlayerDataTest, ControlListTypesAndValueControls) {
  // An empty file gives an empty list, and looking up -1 must not match, although -1 is also the
  // id of an unbound control.
  g_PlayerControls.Read(ini);
  EXPECT_EQ(0, g_PlayerControls.GetCount());
  EXPECT_EQ(0, g_PlayerControls.GetValueCount());
  EXPECT_EQ(-1, g_PlayerControls.FindByControlId(-1));
  EXPECT_EQ(-1, g_PlayerControls.FindByControlId(5));

  Control(1, "Pitch", nullptr);            // no type: ranged
  Control(2, "Brakes", "single_state");    // any case
  Control(3, "Roll", "TURBO_AXIS");        // unknown: ranged
  Control(4, "Fire", "SINGLE_EVENT");
  Control(5, "Gear", "SINGLE_STATE");      // after the first event: an event control
  Control(6, nullptr, "SINGLE_EVENT");     // no name
  Control(8, "Lost", "SINGLE_EVENT");      // after the gap: not read
  g_PlayerControls.Read(ini);
  // Six entries count: the nameless one keeps its place, and reading ends at the absent
  // Control007. Pitch, Brakes and Roll come before the first event, so they alone are value
  // controls.
  ASSERT_EQ(6, g_PlayerControls.GetCount());
  EXPECT_EQ(3, g_PlayerControls.GetValueCount());
  // By index: 0 is ranged, 1 single state, 2 single event. Gear keeps type 1 although its position
  // makes it an event control.
  const int types[6] = {0, 1, 0, 2, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(types[i], g_PlayerControls.GetEntry(i)->type) << i;
  EXPECT_EQ(nullptr, g_PlayerControls.GetEntry(5)->name);
  EXPECT_EQ(-1, g_PlayerControls.GetBoundId(0)) << "unbound until the flight starts";
  EXPECT_EQ(1, g_PlayerControls.FindByName("brakes"));
  EXPECT_EQ(-1, g_PlayerControls.FindByName("Throttle"));

  g_PlayerControls.Bind();
  EXPECT_EQ(205, g_PlayerControls.GetBoundId(0)) << "state id by name";
  EXPECT_EQ(104, g_PlayerControls.GetBoundId(3)) << "event id by name";
  EXPECT_EQ(204, g_PlayerControls.GetBoundId(4)) << "bound by its own type";
  EXPECT_EQ(-1, g_PlayerControls.GetBoundId(5));
  EXPECT_EQ(-1, g_PlayerControls.GetBoundId(6));
  EXPECT_EQ(3, g_PlayerControls.FindByControlId(104));
  EXPECT_EQ(4, g_PlayerControls.FindByControlId(204));
  EXPECT_EQ(-1, g_PlayerControls.FindByControlId(205)) << "value controls take no events";

  // One slot more than there are value controls, filled with -7, so a write beyond the third shows
  // up.
  float values[4] = {-7, -7, -7, -7};
  g_PlayerControls.ReadValues(values);
  EXPECT_FLOAT_EQ(2.05f, values[0]);  // 2050 thousandths
  EXPECT_FLOAT_EQ(0.0f, values[1]);   // 206 is even: up
  EXPECT_FLOAT_EQ(2.04f, values[2]);
  EXPECT_FLOAT_EQ(-7.0f, values[3]) << "nothing past the value controls";
  // Index 3 is an event control, 5 has no name to bind and 17 lies past the end; each reads as
  // zero.
  EXPECT_FLOAT_EQ(0.0f, g_PlayerControls.GetValue(3));
  EXPECT_FLOAT_EQ(0.0f, g_PlayerControls.GetValue(5)) << "unbound";
  EXPECT_FLOAT_EQ(0.0f, g_PlayerControls.GetValue(17));
  g_PlayerControls.Free();
  EXPECT_EQ(0, g_PlayerControls.GetValueCount());
  EXPECT_EQ(-1, g_PlayerControls.GetBoundId(0));
}

// One load fills the death view name, the damage effects and the control list. Binding is a
// separate later step, because it turns names into ids through the world interfaces.
TEST_F(PlayerDataTest, ModuleDataAndDeathView) {
  ini.SetString("InputObjectData", "DeathView", "Crash");
  ini.SetString("GameObjectEffect", "MaxDamageShrapnelCount", "3");
  Control(1, "Pitch", nullptr);
  plyLoadInputObjectData(ini);
  EXPECT_STREQ("Crash", plyGetDeathViewName());
  EXPECT_EQ(3, g_DamageEffects.maxDamageShrapnelCount);
  EXPECT_EQ(1, g_PlayerControls.GetCount());
  plyBindInputObjectData();
  EXPECT_EQ(6, InputObjectClass::s_DeathViewId);
  EXPECT_EQ(205, g_PlayerControls.GetBoundId(0));
  plyFreeInputObjectData();
  EXPECT_EQ(nullptr, plyGetDeathViewName());
  EXPECT_EQ(0, g_PlayerControls.GetCount());
  // Binding again with no name must overwrite the 6 left by the first bind, or a stale view id
  // would survive.
  plyBindInputObjectData();
  EXPECT_EQ(-1, InputObjectClass::s_DeathViewId) << "no death view named";
}

TEST_F(PlayerDataTest, InstrumentItems) {
  const char* s = "Gauge";
  ini.SetString(s, "MovementType", "rotation_z");
  ini.SetString(s, "ItemNumber", "4");
  ini.SetString(s, "NodeName", "needle");
  ini.SetString(s, "ValueUnit", "KNOTS");
  // Twenty pairs are written but the item keeps sixteen, so the last one read is position 160 and
  // value 1600.
  for (int i = 1; i <= 20; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Set[%02d].Position", i);
    ini.SetFloat(s, key, 10.0f * i);
    std::snprintf(key, sizeof key, "Set[%02d].Value", i);
    ini.SetFloat(s, key, 100.0f * i);
  }
  InstrumentItemClass item;
  ckpReadInstrumentItem(ini, s, &item);
  EXPECT_EQ(INSTRUMENT_ROTATION_Z, item.movementType);
  EXPECT_EQ(4, item.itemNumber);
  EXPECT_STREQ("needle", item.nodeName);
  EXPECT_EQ(16, item.pairCount);
  // For a rotation, positions are given in degrees and stored in radians. Values take the unit's
  // factor: 1600 knots become about 823.1 m/s.
  EXPECT_NEAR(10.0 * M_PI / 180, item.positions[0], 1e-6);
  EXPECT_NEAR(160.0 * M_PI / 180, item.positions[15], 1e-5);
  EXPECT_NEAR(1600.0f * 0.514444f, item.values[15], 1e-2f);

  // Orientation-like types read no pairs; positions take no degree factor elsewhere.
  ini.SetString(s, "MovementType", "ORIENTATION");
  // The same item is read again without clearing it, so a count of zero shows that the reader
  // resets old pairs.
  ckpReadInstrumentItem(ini, s, &item);
  EXPECT_EQ(0, item.pairCount);
  ini.SetString(s, "MovementType", "LIGHT");
  ini.SetString(s, "ValueUnit", "");
  ckpReadInstrumentItem(ini, s, &item);
  EXPECT_EQ(16, item.pairCount);
  EXPECT_FLOAT_EQ(10.0f, item.positions[0]);
  EXPECT_FLOAT_EQ(100.0f, item.values[0]);

  IniFileClass other("other.ini", 0, 1, 4096);
  other.SetString("A", "MovementType", "ANIMATION");
  other.SetString("A", "AnimationID", "3");
  other.SetString("A", "NodeName", "ignored");
  other.SetString("A", "Set[01].Position", "5");
  ckpReadInstrumentItem(other, "A", &item);
  // AnimationID 3 is stored as sequence 2, one lower. The node name is not taken for this type,
  // and the earlier "needle" must be gone too.
  EXPECT_EQ(2, item.sequence);
  EXPECT_STREQ("", item.nodeName);
  EXPECT_EQ(1, item.pairCount);
  // A missing section still writes the whole set of defaults checked here over the previous item.
  ckpReadInstrumentItem(other, "Missing", &item);
  EXPECT_EQ(-1, item.itemNumber);
  EXPECT_EQ(INSTRUMENT_NONE, item.movementType);
  EXPECT_FLOAT_EQ(1.0f, item.valueFactor);
  other.SetString("C", "MovementType", "digital_display");
  other.SetString("C", "CounterNodeFormat", "digit%d");
  other.SetString("C", "ValueUnit", "FEET");
  other.SetString("C", "Scale", "100");
  other.SetString("C", "Set[01].Position", "5");
  ckpReadInstrumentItem(other, "C", &item);
  EXPECT_STREQ("digit%d", item.counterNodeFormat);
  // The unit factor is divided by Scale: 0.3048 / 100 = 0.003048.
  EXPECT_FLOAT_EQ(0.3048f / 100.0f, item.valueFactor);
  EXPECT_EQ(0, item.pairCount);
  other.SetString("C", "MovementType", "SPINNING");
  ckpReadInstrumentItem(other, "C", &item);
  EXPECT_EQ(INSTRUMENT_NONE, item.movementType);
}

TEST_F(PlayerDataTest, CockpitSeatView) {
  CockpitSeatViewClass view{};
  // Nothing has been written to the section yet, so these are the defaults. The view owns no
  // instruments afterwards, which is why it can be read again below without a free.
  ckpReadCockpitView(ini, "Seat", &view);
  EXPECT_EQ(-1, view.modelId);
  EXPECT_EQ(-1, view.hideExternalNodeId);
  EXPECT_FLOAT_EQ(0.1f, view.externalNearClip);
  EXPECT_FLOAT_EQ(0.01f, view.internalNearClip);
  EXPECT_FLOAT_EQ(10.0f, view.internalFarClip);
  EXPECT_FLOAT_EQ(0.03f, view.minMovementX) << "the minima are stored with their sign changed";
  EXPECT_FLOAT_EQ(0.03f, view.maxMovementX);
  EXPECT_FLOAT_EQ(0.03f, view.minMovementZ);
  EXPECT_EQ(0, view.instrumentCount);
  EXPECT_EQ(nullptr, view.instruments);
  EXPECT_FLOAT_EQ(1.0f, view.viewOrientation.row[1].y);

  const char* s = "Seat";
  ini.SetString(s, "ModelName", "pit.ini");
  ini.SetString(s, "Offset", "0, 1.5, 0.8");
  ini.SetString(s, "ViewAngles", "90, 0, 0");
  ini.SetString(s, "OpenCockpit", "TRUE");
  ini.SetString(s, "HideExternalNodeName", "canopy");
  // The sections "a", "b" and "c" do not exist, yet each listed instrument gets its element, with
  // no pairs.
  ini.SetString(s, "Instrument[001]", "a");
  ini.SetString(s, "Instrument[002]", "b");
  ini.SetString(s, "Instrument[003]", "c");
  ini.SetString(s, "MaxYaw", "135");
  ini.SetString(s, "MinPitchRear", "-20");
  ini.SetString(s, "MinMovementX", "-0.1");
  ini.SetString(s, "LightAngles", "0, -90, 0");
  ini.SetString(s, "LightRange", "2");
  // Each colour channel is clamped to 0..1: 2 becomes 1 and -1 becomes 0.
  ini.SetString(s, "NightLightColor", "0.5, 2, -1");
  ckpReadCockpitView(ini, s, &view);
  EXPECT_STREQ("pit.ini", view.modelName);
  EXPECT_FLOAT_EQ(1.5f, view.offset.y);
  EXPECT_EQ(1, view.openCockpit);
  EXPECT_STREQ("canopy", view.hideExternalNodeName);
  ASSERT_EQ(3, view.instrumentCount);
  EXPECT_EQ(0, view.instruments[2].pairCount);
  EXPECT_NEAR(135.0 * M_PI / 180, view.maxYaw, 1e-5);
  EXPECT_NEAR(-20.0 * M_PI / 180, view.minPitchRear, 1e-5);
  EXPECT_FLOAT_EQ(0.1f, view.minMovementX);
  // Looking east; the light points straight down from the seat's view.
  EXPECT_NEAR(1.0f, view.viewOrientation.row[1].x, 1e-6f);
  EXPECT_NEAR(-1.0f, view.lightOrientation.row[1].z, 1e-6f);
  EXPECT_FLOAT_EQ(2.0f, view.lightRange);
  EXPECT_FLOAT_EQ(0.5f, view.nightLightColor[0]);
  EXPECT_FLOAT_EQ(1.0f, view.nightLightColor[1]);
  EXPECT_FLOAT_EQ(0.0f, view.nightLightColor[2]);
  // Every view that has instruments needs this call. It also nulls the pointer, and it runs here
  // before the fixture shuts the core down.
  ckpFreeCockpitView(&view);
  EXPECT_EQ(nullptr, view.instruments);
}

}  // namespace
