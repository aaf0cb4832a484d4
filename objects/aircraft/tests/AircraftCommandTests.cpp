// The pilot's commands and the orders of others through the real module, with a recording
// message window and text table: each row a command on an aircraft in a given state, its result,
// the message the player sees and the state it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "AircraftRecorders.h"
#include "Commands.h"
#include "JetbodyClass.h"
#include "SidesMission.h"

namespace {

// A test type: one flap setting up to 60 m/s, a hook that stays down, a steady light, a
// retractable gear up to 100 m/s, and a cockpit that allows every HUD mode with ripple tables.
const char* const kProtoData =
    "[AircraftData]\r\nEmptyMass=2000\r\nComponent[001]=Body\r\n"
    "[Body]\r\nMaxExtentPosition=1,4,1\r\nMinExtentPosition=-1,-4,-1\r\nCollisionPoint[001]=0,4,-1\r\n"
    "SystemName[001]=Flap\r\nSystemName[002]=Hook\r\nSystemName[003]=Lamp\r\nSystemName[004]=Gear\r\n"
    "SystemName[005]=Tank\r\n"
    "[Flap]\r\nSystemType=HIGHLIFT_DEVICE\r\nDeploymentMethod=MANUAL\r\nMaxDeflection=30\r\n"
    "Setting[1].Angle=30\r\nSetting[1].DeployValue=60\r\nSetting[1].RetractValue=70\r\n"
    "[Hook]\r\nSystemType=ARRESTER_HOOK\r\nRetractable=FALSE\r\n"
    "[Lamp]\r\nSystemType=LIGHT\r\nPosition=0,4,0\r\n"
    "[Gear]\r\nSystemType=LANDING_GEAR\r\nRetractable=TRUE\r\nMaxDeploySpeed=100\r\nContactPoint=0,0,-1.5\r\n"
    "[Tank]\r\nSystemType=FUEL_TANK\r\nMaxFuelAmount=500\r\n";
// The ripple rows rely on these table sizes. The quantity index goes from 0 to 1 of three entries,
// while the interval index, stepped down from 0, wraps to 1, the last of two. The three HUD modes
// let the HUD rows wrap between 0 and 2.
const char* const kProtoCockpit =
    "[CockpitData]\r\nHUDMode=CAGED,AA,AG\r\nRippleQuantity=1,2,4\r\nRippleInterval=50,100\r\n"
    "[CockpitSeat001]\r\nPosition=0,2,0.5\r\n";
// With a single mode there is nothing to step to, so the "HUD up alone" row expects result 0, no
// message and the mode still at 1.
const char* const kAirOnlyCockpit = "[CockpitData]\r\nHUDMode=AA\r\n[CockpitSeat001]\r\nPosition=0,2,0.5\r\n";

class AircraftCommandTest : public ::testing::Test {
 protected:
  // Each test calls this first, before it adds aircraft. It returns void because ASSERT_TRUE can
  // only be used in a function that does.
  void Begin() {
    HarnessOptions o;
    o.extraAircraft.push_back({"Proto", kProtoData});
    o.extraAircraft.push_back({"AirOnly", kProtoData});
    // The test type without its hook.
    std::string hookless = kProtoData;
    // Both strings must match kProtoData character for character. If one is not found, find gives
    // npos and erase throws std::out_of_range. The other systems keep their numbers, so the list
    // goes from 001 to 003.
    for (const char* cut : {"SystemName[002]=Hook\r\n", "[Hook]\r\nSystemType=ARRESTER_HOOK\r\nRetractable=FALSE\r\n"})
      hookless.erase(hookless.find(cut), std::strlen(cut));
    o.extraAircraft.push_back({"Hookless", hookless});
    o.cockpits["Hookless"] = kProtoCockpit;
    o.cockpits["Proto"] = kProtoCockpit;
    o.cockpits["AirOnly"] = kAirOnlyCockpit;
    // The recorders have to be in the options before Start, which takes the options as they stand
    // then.
    rec.AddTo(o);
    ASSERT_TRUE(h.Start(o)) << h.Error();
  }
  // A player's aircraft; the ground start stands still, the air start flies at the speed.
  JetbodyClass* Player(const char* type, bool ground, float speed = 0.0f, double z = 3000) {
    // On the ground the height is 0 whatever z says, but the speed is passed on as given, so
    // ground callers leave it at 0.
    const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, ground ? 0 : z, 0.0f, speed, ground,
                                 true, 100, type);
    EXPECT_NE(-1, id);
    h.Step(1);
    // Whatever the first step said is dropped here, so Said() afterwards reports only what the
    // test's own commands caused.
    rec.msg.lines.clear();
    return h.Aircraft(id);
  }
  // An empty result means either no message or an empty one. A test that must tell the two apart
  // looks at rec.msg.lines itself.
  std::string Said() const { return rec.msg.lines.empty() ? "" : rec.msg.lines.back(); }
  // The interface comes back through a void pointer, so the cast is right only for the kind asked
  // for here. The caller checks the result for null.
  ObjectOrdersClass* Orders(JetbodyClass* a) {
    void* p = nullptr;
    a->GetInterface(OBJECT_KIND_ORDERS, &p);
    return static_cast<ObjectOrdersClass*>(p);
  }

  // Declared before the harness so that it is destroyed after it: the recorders outlive the module
  // that was given them.
  AircraftRecorders rec;
  FlightHarness h;
};

TEST_F(AircraftCommandTest, TheTextTableIsTheListsAndLoadedAtFlightStart) {
  Begin();
  EXPECT_EQ("AircraftText.STR", rec.txt.loaded);
}

// Each row: the aircraft, what it does before, the command (from the player's controls or as a
// handler through an order), and what follows.
TEST_F(AircraftCommandTest, CommandTable) {
  Begin();
  // No step runs between the command and the checks, so "after" sees what the command itself
  // changed at once, not what a later update makes of it.
  struct Row {
    const char* what;
    const char* type;
    bool ground;
    float speed;
    std::function<void(JetbodyClass*)> before;
    int command;
    bool fromPlayer;
    int result;
    const char* said;  // the last message, "" for none
    std::function<bool(JetbodyClass*)> after;
  };
  // This one asks for all the given bits to be set, and "clear" below asks for none of them to be.
  // The inner lambda captures by value because it outlives the call that makes it.
  auto flags = [](uint32_t bits) { return [bits](JetbodyClass* a) { return (a->Flight().flags & bits) == bits; }; };
  auto clear = [](uint32_t bits) { return [bits](JetbodyClass* a) { return (a->Flight().flags & bits) == 0; }; };
  auto none = [](JetbodyClass*) {};
  auto hud = [](int m) { return [m](JetbodyClass* a) { return a->Commands().hudMode == m; }; };
  auto setHud = [](int m) { return [m](JetbodyClass* a) { a->Commands().hudMode = int16_t(m); }; };
  const uint32_t flaps = FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2;
  const Row rows[] = {
      {"one-setting flaps down", "Proto", true, 0, [&](JetbodyClass* a) { a->Flight().flags &= ~flaps; }, 17, true, 1,
       "T24", flags(FLIGHT_FLAPS_1)},
      {"one-setting flaps again", "Proto", true, 0, [&](JetbodyClass* a) { a->Flight().flags = (a->Flight().flags & ~flaps) | FLIGHT_FLAPS_1; },
       17, true, 0, "", flags(FLIGHT_FLAPS_1)},
      {"flaps up with flaps up", "Proto", true, 0, [&](JetbodyClass* a) { a->Flight().flags &= ~flaps; }, 16, true, 0,
       "", clear(flaps)},
      {"two-setting flaps down at 300", "Tiira", false, 300, none, 17, true, 0, "T26", clear(flaps)},
      {"two-setting flaps refused quietly for an order", "Tiira", false, 300, none, 17, false, 0, "", clear(flaps)},
      {"gear up at 300", "Tiira", false, 300, [](JetbodyClass* a) { a->Flight().flags |= FLIGHT_GEAR_DOWN; }, 23, true,
       1, "T9", clear(FLIGHT_GEAR_DOWN)},
      {"gear down at 300", "Tiira", false, 300, none, 23, true, 0, "T10", clear(FLIGHT_GEAR_DOWN)},
      {"gear down at 300 by order", "Tiira", false, 300, none, 23, false, 0, "", clear(FLIGHT_GEAR_DOWN)},
      {"gear with a wheel down", "Tiira", true, 0, none, 23, true, 0, "T11", flags(FLIGHT_GEAR_DOWN)},
      {"fixed hook lowered", "Proto", true, 0, none, 24, true, 1, "T36", flags(FLIGHT_HOOK_DOWN)},
      {"fixed hook stays", "Proto", true, 0, [](JetbodyClass* a) { a->Flight().flags |= FLIGHT_HOOK_DOWN; }, 24, true, 1,
       "T38", flags(FLIGHT_HOOK_DOWN)},
      {"no hook", "Hookless", true, 0, none, 24, true, 0, "", clear(FLIGHT_HOOK_DOWN)},
      {"steady light on", "Proto", true, 0, none, 55, true, 1, "T18", flags(FLIGHT_LIGHTS_STEADY)},
      {"steady light off", "Proto", true, 0, [](JetbodyClass* a) { a->Flight().flags |= FLIGHT_LIGHTS_STEADY; }, 55,
       true, 1, "T19", clear(FLIGHT_LIGHTS_STEADY | FLIGHT_NAV_LIGHTS)},
      {"flashing light", "Tiira", true, 0, none, 55, true, 1, "T17", flags(FLIGHT_NAV_LIGHTS)},
      {"airbrake out", "Tiira", false, 200, none, 18, true, 1, "T12", flags(FLIGHT_AIRBRAKE)},
      {"no airbrake", "Proto", true, 0, none, 18, true, 0, "", clear(FLIGHT_AIRBRAKE)},
      {"brakes in the air", "Tiira", false, 200, none, 58, true, 0, "T14", clear(FLIGHT_WHEEL_BRAKES)},
      {"brakes released", "Tiira", true, 0, none, 58, true, 1, "T16", clear(FLIGHT_WHEEL_BRAKES)},
      {"HUD down from 0", "Proto", true, 0, setHud(0), 50, true, 1, "T35", hud(2)},
      {"HUD up from 2", "Proto", true, 0, setHud(2), 49, true, 1, "T33", hud(0)},
      {"HUD up alone", "AirOnly", true, 0, setHud(1), 49, true, 0, "", hud(1)},
      {"ripple quantity up", "Proto", true, 0, none, 51, true, 1, "T28", [](JetbodyClass* a) { return a->Commands().rippleQuantityIndex == 1; }},
      {"ripple interval down wraps", "Proto", true, 0, none, 54, true, 1, "T27", [](JetbodyClass* a) { return a->Commands().rippleIntervalIndex == 1; }},
      {"ripple with an empty table", "Tiira", true, 0, none, 51, true, 0, "", [](JetbodyClass* a) { return a->Commands().rippleQuantityIndex == 0; }},
      {"no ECM fitted", "Proto", true, 0, none, 68, true, 0, "T43", [](JetbodyClass* a) { return !(a->Flight().stepFlags & STEP_ECM_ON); }},
      {"autopilot on", "Tiira", false, 200, none, 69, true, 1, "T31", flags(FLIGHT_AUTOPILOT)},
      {"guns during a reload", "Tiira", false, 200, [](JetbodyClass* a) { a->Flight().weaponWord |= WEAPON_RELOADING; },
       64, true, 0, "", [](JetbodyClass* a) { return a->Commands().gunMask == -1; }},
      {"trigger during a reload", "Tiira", false, 200, [](JetbodyClass* a) { a->Flight().weaponWord |= WEAPON_RELOADING; },
       12, true, 0, "", [](JetbodyClass* a) { return a->Flight().controls[12] == 0.0f; }},
      {"animation trigger", "Tiira", false, 200, none, 72, true, 1, "", [](JetbodyClass* a) { return a->Flight().animationTriggers[2] == 1; }},
      {"nothing", "Tiira", false, 200, none, 63, true, 0, "", [](JetbodyClass*) { return true; }},
  };
  // Each row gets a new aircraft, so flags, HUD mode and ripple indices left by one row cannot
  // reach the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    JetbodyClass* a = Player(row.type, row.ground, row.speed);
    ASSERT_NE(nullptr, a);
    row.before(a);
    // Emptied after the row's preparation, so the check at the end of the loop concerns this one
    // command.
    rec.avn.commands.clear();
    int result;
    // The two entries differ in what the player is told: command 17 at 300 m/s is refused with
    // "T26" from the player's controls, but without a message as an order.
    if (row.fromPlayer) {
      result = a->RunCommandFromPlayer(row.command);
    } else {
      result = a->RunCommand(row.command);
    }
    EXPECT_EQ(row.result, result);
    EXPECT_EQ(row.said, Said());
    EXPECT_TRUE(row.after(a));
    EXPECT_TRUE(rec.avn.commands.empty()) << "the aircraft's own ids stay with it";
  }
}

// The same airbrake command gives "T12" on the player's aircraft in the table above. Here it still
// succeeds with 1, but the aircraft is not the player's and no line appears.
TEST_F(AircraftCommandTest, OnlyThePlayersAircraftSpeaks) {
  Begin();
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0.0f, 200, false, false);
  h.Step(1);
  EXPECT_EQ(1, h.Aircraft(id)->RunCommandFromPlayer(CMD_AIRBRAKE));
  EXPECT_TRUE(rec.msg.lines.empty());
}

// The player's air-target command through the real object manager and world: the first press
// takes the enemy nearest the view direction (the view looks east, off the nose to the north),
// the next presses step through the others in the manager's order and round again, and each new
// target is announced with text 0 and its name.
TEST_F(AircraftCommandTest, TheAirTargetCommandTakesTheEnemyNearestTheViewCyclesAndAnnouncesIt) {
  Begin();
  rec.txt.texts[0] = "Target: %s";
  // Set only after Begin, because the value of the name comes from the running object manager.
  rec.msn.opposing = h.Obj()->objGetNamedValue("ENEMY");
  const double x = FlightHarness::kFieldX, y = FlightHarness::kFieldY, z = 3000;
  JetbodyClass* player = Player("Tiira", false, 200, z);
  auto enemy = [&](double east, double north) {
    const int id = h.AddAircraft(x + east, y + north, z, 0.0f, 200, false, false, 100, "Tiira");
    EXPECT_NE(-1, id);
    sidesMark(h.Obj(), id, false);
    return id;
  };
  const double deg = 3.14159265 / 180;
  // The three places make the possible rules disagree. This enemy is about 3029 m away, the next
  // about 6001 m, and the last 2500 m but 90 degrees off the view. Choosing by distance or by the
  // nose would take the last; only the angle to the view gives onView.
  const int nearButOff = enemy(3000, 3000 * std::tan(8 * deg));  // 8 degrees off the view, nearer
  const int onView = enemy(6000, 6000 * std::tan(1 * deg));      // 1 degree off, farther
  const int onNose = enemy(0, 2500);                             // dead ahead of the nose
  h.Step(1);
  rec.vmg.hasView = true;
  // Taken after the step, so the view starts from where the player is when the command runs.
  rec.vmg.viewPosition = player->Body().position;
  // The rows are the view's right, forward and up axes in world terms: forward is east (1,0,0), so
  // right is south (0,-1,0).
  rec.vmg.viewOrientation.row[0] = {0.0f, -1.0f, 0.0f};
  rec.vmg.viewOrientation.row[1] = {1.0f, 0.0f, 0.0f};
  rec.vmg.viewOrientation.row[2] = {0.0f, 0.0f, 1.0f};
  auto name = [&](int id) {
    void* info = nullptr;
    h.Obj()->objGetObjectInterface(id, OBJECT_KIND_INFO, &info);
    return std::string(info ? static_cast<ObjectInfoClass*>(info)->GetFullName() : "");
  };
  rec.msg.lines.clear();
  EXPECT_EQ(1, player->RunCommandFromPlayer(35));
  EXPECT_EQ(onView, player->Pilot().GetTargetID());
  ASSERT_EQ(1u, rec.msg.lines.size());
  EXPECT_EQ("Target: " + name(onView), rec.msg.lines[0]);
  std::vector<int> seen{player->Pilot().GetTargetID()};
  // With the first press this makes four entries in seen: the first three must be the three
  // enemies, and the fourth the first again.
  for (int i = 0; i < 3; ++i) {
    player->RunCommandFromPlayer(35);
    seen.push_back(player->Pilot().GetTargetID());
  }
  // Compared as sets because the order after the first target is the manager's, which the test
  // does not fix.
  EXPECT_EQ(std::set<int>({nearButOff, onView, onNose}), std::set<int>(seen.begin(), seen.begin() + 3));
  EXPECT_EQ(seen[0], seen[3]) << "three enemies, then round again";
  EXPECT_EQ(4u, rec.msg.lines.size()) << "each new target announced once";
}

TEST_F(AircraftCommandTest, OrdersEndInTheHandlers) {
  Begin();
  JetbodyClass* a = Player("Tiira", false, 90, 3000);
  ObjectOrdersClass* orders = Orders(a);
  ASSERT_NE(nullptr, orders);
  for (uint32_t setting : {uint32_t(FLIGHT_FLAPS_1), uint32_t(FLIGHT_FLAPS_2)}) {
    // Exactly one flap bit is set before each order, so -2 is tried from both settings. From the
    // first setting it asks for more than there is to raise and must still end with both bits
    // clear.
    a->Flight().flags = (a->Flight().flags & ~(FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2)) | setting;
    EXPECT_EQ(1, orders->GiveOrder(ORDER_FLAPS_STEP, -2, 0)) << setting;
    EXPECT_EQ(0u, a->Flight().flags & (FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2)) << "order 17 with -2 raises them fully";
  }
  EXPECT_EQ(0, orders->GiveOrder(ORDER_FLAPS_STEP, -2, 0)) << "flaps up: the order does nothing";
  EXPECT_EQ(1, orders->GiveOrder(ORDER_NO_DROP_TANKS, 0, 0));
  EXPECT_EQ(1, orders->GiveOrder(ORDER_JETTISON, 0, 0));
  EXPECT_EQ(1, orders->GiveOrder(ORDER_JETTISONED, 0, 0));
  EXPECT_NE(std::string("T7"), Said()) << "order 24 jettisons without a word";
  EXPECT_EQ(1, orders->GiveOrder(ORDER_DESELECT, 0, 0));
  EXPECT_EQ(-1, a->GetSelectedStation());
  // Set beforehand so that the order has something to clear; otherwise the check two lines below
  // would prove nothing.
  a->Flight().flags |= FLIGHT_WEAPONS_SAFE;
  EXPECT_EQ(1, orders->GiveOrder(ORDER_INTO_FLIGHT, 0, 0));
  EXPECT_EQ(0u, a->Flight().flags & FLIGHT_WEAPONS_SAFE);
  EXPECT_NE(0u, a->Flight().flags & FLIGHT_AIRBORNE);
  const float gain = 0.4f;
  // The order's last argument carries the address of the float as an integer, so gain has to live
  // until the call returns.
  EXPECT_EQ(0, orders->GiveOrder(ORDER_EASY_PITCH, 0, reinterpret_cast<intptr_t>(&gain)));
}

TEST_F(AircraftCommandTest, UnknownIdsGoToTheAvionicsAndSixtyThreeNowhere) {
  Begin();
  JetbodyClass* a = Player("Tiira", false, 200);
  for (int id : {15, 25, 30, 34, 5, 84}) a->HandleCommand(id);
  // The comparison below is of the whole list in order, so a forwarded 63 would show up as an
  // extra entry at its end.
  a->HandleCommand(63);
  EXPECT_EQ((std::vector<int>{15, 25, 30, 34, 5, 84}), rec.avn.commands);
}

TEST_F(AircraftCommandTest, TextsAreFormatsOnlyWithTheirConversions) {
  Begin();
  JetbodyClass* a = Player("Tiira", false, 200);
  // A text is used as a format only with a single %d, besides %% for a percent sign; with %s, %n
  // or two %d it is shown as it stands. The count stays 30 in every row because no step runs
  // between the commands.
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {{"Chaff: %d left", "Chaff: 30 left"}, {"Chaff %s", "Chaff %s"}, {"%n%d", "%n%d"},
               {"%d %d", "%d %d"},             {"100%% %d", "100% 30"},   {"", ""}};
  for (const Case& c : cases) {
    // Changed between commands without a new flight, so the text must be looked up when the
    // message is made.
    rec.txt.texts[TEXT_CHAFF] = c.text;
    rec.msg.lines.clear();
    a->RunCommandFromPlayer(CMD_CHAFF);
    EXPECT_EQ(c.shown, Said()) << c.text;
    // Said() gives "" for an empty line too, so only the list itself shows that no message was
    // sent.
    if (!c.text[0]) {
      EXPECT_TRUE(rec.msg.lines.empty()) << "a missing text shows nothing";
    }
  }
}

// The gun-group masks run through the subsets of the available groups in counting order.
TEST(GunGroups, MasksStepThroughTheAvailableSubsets) {
  // Bits 0 and 2 give the subsets 1, 4 and 5. Upward they run 1, 4, 5, 1 and downward 5, 4, 1, 5.
  // From -1 the first step up gives the smallest subset and the first step down the whole set.
  const uint32_t b02 = 0x5;
  EXPECT_EQ(4, acftNextGunMask(1, b02, 1));
  EXPECT_EQ(5, acftNextGunMask(4, b02, 1));
  EXPECT_EQ(1, acftNextGunMask(5, b02, 1));
  EXPECT_EQ(1, acftNextGunMask(-1, b02, 1));
  EXPECT_EQ(4, acftNextGunMask(5, b02, 0));
  EXPECT_EQ(1, acftNextGunMask(4, b02, 0));
  EXPECT_EQ(5, acftNextGunMask(1, b02, 0));
  EXPECT_EQ(5, acftNextGunMask(-1, b02, 0));
  // One group of 29 alone: straight to it, both ways, and it stays.
  const uint32_t b29 = 1u << 29;
  EXPECT_EQ(int32_t(b29), acftNextGunMask(-1, b29, 1));
  EXPECT_EQ(int32_t(b29), acftNextGunMask(1, b29, 1));
  EXPECT_EQ(int32_t(b29), acftNextGunMask(int32_t(b29), b29, 1));
  EXPECT_EQ(int32_t(b29), acftNextGunMask(int32_t(b29), b29, 0));
  // Against the plain count by one: every available set of four groups below 12.
  for (uint32_t b = 1; b < (1u << 12); b += 37) {
    for (int32_t n = 1; n <= int32_t(b); ++n) {
      if (n & ~int32_t(b)) continue;
      int32_t up = n;
      // The set b is its own largest subset, so the count goes back to 1 from there. For b = 5 and
      // n = 1 it passes over 2 and 3, which need bit 1, and stops at 4.
      do up = (up == -1 || uint32_t(up) >= b) ? 1 : up + 1;
      while (up & ~int32_t(b));
      EXPECT_EQ(up, acftNextGunMask(n, b, 1)) << b << " " << n;
      int32_t down = n;
      // The mirror of the count above: from 1, 0 or -1 it jumps to b, which always passes the
      // test, so the loop ends.
      do down = (down == 1 || down == 0 || down == -1) ? int32_t(b) : down - 1;
      while (down & ~int32_t(b));
      EXPECT_EQ(down, acftNextGunMask(n, b, 0)) << b << " " << n;
    }
  }
}

TEST(GunGroups, TheSummaryCountsNamesAndKeepsToItsLength) {
  // Equal names are joined at the place of the first one, wherever the others stand. Empty and
  // null names are skipped, and a name that occurs once gets no count.
  const char* names[] = {"Cannon", "Cannon", "", "MG", nullptr, "Cannon"};
  char line[ACFT_GUN_SUMMARY];
  acftGunSummary(names, 6, line, sizeof line);
  EXPECT_STREQ("Cannon (x3), MG", line);
  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i) many.push_back(std::string(30, char('a' + i)));
  // Filled only once "many" is complete, since a push_back that moves the strings could leave
  // earlier c_str pointers dangling.
  std::vector<const char*> pointers;
  for (const std::string& s : many) pointers.push_back(s.c_str());
  // Twenty names of 30 letters with ", " between them would need 638 characters, so the line has
  // to be cut. The result is the length written, without the terminating zero.
  const int n = acftGunSummary(pointers.data(), int(pointers.size()), line, sizeof line);
  EXPECT_EQ(259, n);
  EXPECT_EQ(259u, std::strlen(line));
  EXPECT_EQ(std::string::npos, std::string(line).find(many[16])) << "16 names at most";
}

}  // namespace
