// The fixed and flexible guns on a stand-in aircraft: tracers, ammunition use, jams, bursts in
// the event log, reloads, synchronised fire and the bad data a gun meets.
#include <cmath>
#include <memory>

#include "WeaponStandIn.h"
#include "systems/AircraftSystems.h"
#include "weapons/AircraftGuns.h"

using namespace weapontest;

namespace {

// Fills a record for a working gun that the tests then spoil or extend one field at a time. The
// defaults give 200 rounds with every sixth a tracer; a tracer loading of 0 means none.
void GunRecord(FixedGunDataClass& d, int16_t ammo = 200, int16_t tracers = 6) {
  d.type = SYS_FIXED_GUN;
  std::snprintf(d.gunTypeName, sizeof d.gunTypeName, "Kanuuna30");
  d.gunGroup = 0;
  // Must match the control that Burst presses, or the gun would not see its trigger.
  d.controlIndex = 2;
  d.ammunition = ammo;
  d.tracerLoading = tracers;
  d.muzzlePosition = {0.5f, 4.0f, -0.2f};
  d.aimDirection = {0, 1, 0};
}

class GunTest : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    // The counter is shared by guns built one after another, so without the reset the place of a
    // gun's tracers would depend on the tests run before.
    acftResetTracerCounter();
  }
  // Holds the trigger for the steps, then lets go for one.
  void Burst(SystemClass& gun, int steps) {
    a.controls[2] = 1.0f;
    for (int i = 0; i < steps; ++i) gun.Update();
    a.controls[2] = 0.0f;
    // The update after the release lets the gun see that the burst has ended, which is when it
    // completes its entry in the event log.
    gun.Update();
  }
};

TEST_F(GunTest, ABurstMakesOneBulletPerRoundFromTheMuzzleWithTheAircraftsVelocity) {
  FixedGunDataClass d;
  GunRecord(d);
  FixedGunClass gun(&d, &a.state);
  EXPECT_TRUE(a.flight.flags & FLIGHT_FIXED_GUNS);
  EXPECT_EQ(ACFT_SLOT_GUN_FIRST, gun.GetSoundSlot());
  // The 100 updates fire on 1, 6 and so on up to 96, which makes 20 rounds.
  Burst(gun, 100);
  const auto bullets = obj.Bullets();
  ASSERT_EQ(20u, bullets.size()) << "one round at the pull and one each 0.05 s of the 1 s held";
  const BulletCreationRecord& b = *bullets[0];
  EXPECT_EQ(3, b.gunTypeIndex);
  // The muzzle offset of 0.5, 4 and -0.2 is added to the aircraft's place, giving 1000.5, 2004 and
  // 999.8. The last is compared with a tolerance because 0.2 has no exact float value.
  EXPECT_DOUBLE_EQ(1000.5, b.position[0]);
  EXPECT_DOUBLE_EQ(2004.0, b.position[1]);
  EXPECT_NEAR(999.8, b.position[2], 1e-4);
  EXPECT_FLOAT_EQ(200.0f, b.shooterVelocity[1]);
  EXPECT_FLOAT_EQ(1.0f, b.direction[1]);
  EXPECT_EQ(200 - 20, gun.GetAmmo()) << "an AI gun uses a round per shot";
  // One event at the burst's start, replaced at its end with the rounds less one.
  ASSERT_EQ(1u, msn.events.size());
  EXPECT_EQ(5, msn.events[0].kind);
  ASSERT_EQ(1u, msn.updates.size());
  // The update names the event by its index, so the entry made at the start of the burst is
  // completed and no second one is added.
  EXPECT_EQ(0, msn.updates[0].first);
  EXPECT_EQ(19, msn.updates[0].second.count);
  EXPECT_EQ(3, msn.updates[0].second.value);
  EXPECT_EQ(1, msn.updates[0].second.further[0]) << "the trigger is not control 12";
}

// Each gun with tracers takes the next counter value, which shifts its sequence so that guns fired
// together do not show their tracers at once. Gun 0 has them at rounds 5 and 11 counted from zero,
// gun 1 at 4 and 10, gun 2 at 3 and 9.
TEST_F(GunTest, TracerSequencesOfGunsBuiltOneAfterAnotherAreOffset) {
  FixedGunDataClass d;
  GunRecord(d);
  std::vector<std::unique_ptr<FixedGunClass>> guns;
  for (int i = 0; i < 3; ++i) guns.push_back(std::make_unique<FixedGunClass>(&d, &a.state));
  // Built between the third and the fourth gun, to show that it takes no number: the fourth still
  // gets 3.
  FixedGunDataClass none;
  GunRecord(none, 200, 0);
  FixedGunClass plain(&none, &a.state);
  EXPECT_EQ(-1, plain.GetTracerCounter()) << "a gun without tracers leaves the counter alone";
  FixedGunClass fourth(&d, &a.state);
  EXPECT_EQ(3, fourth.GetTracerCounter());
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(g, guns[g]->GetTracerCounter());
    // Forgets the bullets of the gun before, so the round index starts at zero for each gun.
    obj.created.clear();
    Burst(*guns[g], 60);
    const auto bullets = obj.Bullets();
    ASSERT_EQ(12u, bullets.size());
    for (size_t i = 0; i < bullets.size(); ++i)
      EXPECT_EQ((g + 1 + int(i)) % 6 == 0, bullets[i]->tracer == 1) << "gun " << g << " round " << i;
  }
}

// Each case fires the same ten rounds in 50 updates; only what is taken from the store differs.
// For the player, usage 1 takes half, 0 nothing and 2 all of them. The last case shows that the
// option does not spare an AI gun.
TEST_F(GunTest, AmmunitionUseByPilotAndOption) {
  struct Case {
    bool player;
    int usage;
    int lost;
  } cases[] = {{true, 1, 5}, {true, 0, 0}, {true, 2, 10}, {false, 0, 10}};
  for (const Case& c : cases) {
    a.SetPlayer(c.player);
    g_Jetbody.options.ammoUsage = c.usage;
    FixedGunDataClass d;
  GunRecord(d);
    FixedGunClass gun(&d, &a.state);
    obj.created.clear();
    Burst(gun, 50);
    ASSERT_EQ(10, obj.Count(kBulletClass));
    EXPECT_EQ(200 - c.lost, gun.GetAmmo()) << "player " << c.player << " usage " << c.usage;
  }
}

// The scripted draws make any jam roll succeed, so a round that does not jam shows that no jam was
// possible there, not that luck was kind.
TEST_F(GunTest, JamsNeverOnTheFirstRoundNorWithTenRoundsOrFewerLeft) {
  a.SetPlayer(true);
  g_Jetbody.options.weaponEffectiveness = 1;
  g_Jetbody.options.ammoUsage = 2;
  a.flight.loadFactor = 5.0f;  // a hard pull makes every roll count
  rnd.draw = 0;                // and every chance succeeds
  txt.texts[TEXT_GUN_JAMMED] = "%s jammed";
  {
    FixedGunDataClass d;
  // With eleven rounds the first is exempt as the start of the burst, and it leaves ten, the
  // number at which jams stop. The gun therefore empties without a jam.
  GunRecord(d, 11);
    FixedGunClass gun(&d, &a.state);
    a.controls[2] = 1.0f;
    gun.Update();
    EXPECT_FALSE(gun.IsJammed()) << "the first round of a burst";
    EXPECT_EQ(0, rnd.calls);
    for (int i = 0; i < 60; ++i) gun.Update();
    EXPECT_FALSE(gun.IsJammed()) << "ten rounds left";
    EXPECT_EQ(0, gun.GetAmmo());
  }
  FixedGunDataClass d;
  GunRecord(d, 100);
  FixedGunClass gun(&d, &a.state);
  a.controls[2] = 1.0f;
  // Thirteen updates reach the rounds at 1, 6 and 11. The first has no roll and the third jams.
  for (int i = 0; i < 13; ++i) gun.Update();
  EXPECT_TRUE(gun.IsJammed()) << "the third round (the second with rounds behind it) jams";
  // The jammed round is used up as well, so 97 are left although two bullets flew.
  EXPECT_EQ(97, gun.GetAmmo());
  // The eleven bullets of the first gun are still in the record and are taken off.
  EXPECT_EQ(2, obj.Count(kBulletClass) - 11) << "the jammed round never leaves";
  EXPECT_TRUE(a.flight.weaponWord & WEAPON_GUN_JAMMED);
  ASSERT_FALSE(msg.lines.empty());
  EXPECT_EQ("Kanuuna30 jammed", msg.lines.back());
  for (int i = 0; i < 20; ++i) gun.Update();
  EXPECT_EQ(97, gun.GetAmmo()) << "a jammed gun stays silent";
  // A text that is no pattern for one name is shown as it stands.
  txt.texts[TEXT_GUN_JAMMED] = "%d%s %n";
  // The trigger is still held from above, so this gun reaches its jam in the same thirteen
  // updates. The message must come out unchanged, because a pattern with %d or %n would make a
  // formatting call read or write through arguments that were not passed.
  FixedGunClass other(&d, &a.state);
  for (int i = 0; i < 13; ++i) other.Update();
  EXPECT_EQ("%d%s %n", msg.lines.back());
  // Unjamming: reliability, then the first attempt's 25 percent roll.
  rnd.draws = {0, 99};
  // The draws are used in order: 0 passes the reliability check and 99 fails the 25 percent roll.
  // The gun stays jammed, so the next call can try again with a roll of 0.
  EXPECT_EQ(0, other.TryUnjam());
  rnd.draws = {0, 0};
  EXPECT_EQ(1, other.TryUnjam());
  EXPECT_FALSE(other.IsJammed());
}

// The five rounds are gone by update 21. The player's gun then waits for Reload, while an AI gun
// starts the reload without it.
TEST_F(GunTest, APlayersGunWithReloadsStaysEmptyUntilReloadThenRefillsAfterTheReloadTime) {
  a.SetPlayer(true);
  g_Jetbody.options.ammoUsage = 2;
  FixedGunDataClass d;
  GunRecord(d, 5);
  d.reloads = 1;
  d.reloadTime = 0.5f;
  FixedGunClass gun(&d, &a.state);
  Burst(gun, 40);
  EXPECT_EQ(0, gun.GetAmmo());
  EXPECT_TRUE(a.flight.weaponWord & WEAPON_GUNS_EMPTY);
  // One second, twice the reload time, so a reload that began without the command would be
  // finished and seen.
  for (int i = 0; i < 100; ++i) gun.Update();
  EXPECT_EQ(0, gun.GetAmmo()) << "no reload without the command";
  gun.Reload();
  // The reload takes 50 updates of 0.01 s. It is checked just before at 49 and just after at 52,
  // which leaves room for rounding in the summed time.
  for (int i = 0; i < 49; ++i) gun.Update();
  EXPECT_EQ(0, gun.GetAmmo());
  for (int i = 0; i < 3; ++i) gun.Update();
  EXPECT_EQ(5, gun.GetAmmo());
  EXPECT_EQ(0, gun.GetReloadsLeft());
  // An AI gun reloads by itself.
  a.SetPlayer(false);
  FixedGunClass ai(&d, &a.state);
  Burst(ai, 40);
  // By itself longer than the reload time, wherever in the burst the reload began. The trigger is
  // already released, so the new rounds stay in the gun.
  for (int i = 0; i < 60; ++i) ai.Update();
  EXPECT_EQ(5, ai.GetAmmo());
}

// The group number picks a bit of the mask: group 2 needs 0x4 and is silent with 0x3. A mask of -1
// has all 32 bits set, so group 31 fires, while -1, 32 and 40 name no bit and must stay silent
// even then.
TEST_F(GunTest, GroupsOutsideTheMaskAndBadDataLeaveTheGunIdle) {
  struct Case {
    int group;
    int32_t mask;
    bool fires;
  } cases[] = {{0, -1, true}, {2, 0x4, true}, {2, 0x3, false}, {31, -1, true}, {32, -1, false}, {-1, -1, false},
               {40, -1, false}};
  for (const Case& c : cases) {
    FixedGunDataClass d;
  GunRecord(d);
    d.gunGroup = c.group;
    a.commands.gunMask = c.mask;
    FixedGunClass gun(&d, &a.state);
    obj.created.clear();
    Burst(gun, 10);
    EXPECT_EQ(c.fires, obj.Count(kBulletClass) > 0) << "group " << c.group << " mask " << c.mask;
  }
  // Opens all groups again, so the silence of the guns below comes from their own data and not
  // from the last mask.
  a.commands.gunMask = -1;
  FixedGunDataClass unbound;
  GunRecord(unbound);
  unbound.controlIndex = -1;
  FixedGunDataClass unknown;
  GunRecord(unknown);
  std::snprintf(unknown.gunTypeName, sizeof unknown.gunTypeName, "NoSuchGun");
  obj.created.clear();
  FixedGunClass g1(&unbound, &a.state), g2(&unknown, &a.state);
  Burst(g1, 10);
  Burst(g2, 10);
  EXPECT_EQ(0, obj.Count(kBulletClass));
  EXPECT_TRUE(Logged("NoSuchGun")) << "the unknown type is named";
  EXPECT_EQ(nullptr, g2.GetGunTypeName());
  // Hold fire stops every gun.
  FixedGunDataClass d;
  GunRecord(d);
  // Built from an unspoiled record, so the flag alone accounts for the silence.
  FixedGunClass held(&d, &a.state);
  a.flight.flags |= FLIGHT_WEAPONS_SAFE;
  Burst(held, 10);
  EXPECT_EQ(0, obj.Count(kBulletClass));
}

TEST_F(GunTest, ShellCasesLeaveAtEffectsDetailAboveZero) {
  FixedGunDataClass d;
  GunRecord(d);
  d.flags |= GUN_EJECT_SHELLS;
  d.ejectPosition = {0.3f, 1.0f, 0};
  d.ejectVelocity = {5, 0, 0};
  for (int detail : {0, 1}) {
    g_Jetbody.options.effectsDetail = detail;
    FixedGunClass gun(&d, &a.state);
    obj.created.clear();
    Burst(gun, 20);
    // One case for each bullet at detail 1, so four of each from 20 updates, and none at detail 0.
    EXPECT_EQ(detail ? obj.Count(kBulletClass) : 0, obj.Count(kShellClass)) << detail;
  }
  // Relies on detail 1 running last and on the case being created after its bullet, which makes
  // the last object a shell.
  const CreatedObject& c = obj.created.back();
  ASSERT_EQ(kShellClass, c.classId);
  EXPECT_FLOAT_EQ(5.0f, c.shell.velocity[0]) << "the ejection velocity, turned into world axes";
  EXPECT_FLOAT_EQ(200.0f, c.shell.velocity[1]) << "on top of the point's own velocity";
  EXPECT_FLOAT_EQ(0.03f, c.shell.calibre);
}

TEST_F(GunTest, RecoilOnlyForThePlayerAtAFlightModelAboveZero) {
  FixedGunDataClass d;
  GunRecord(d);
  for (bool player : {false, true}) {
    a.SetPlayer(player);
    // Cleared for each pass, so the force read below comes from this one shot.
    a.body.bodyForce = {0, 0, 0};
    FixedGunClass gun(&d, &a.state);
    a.controls[2] = 1.0f;
    // A single update fires a single round, so the force is one kick: -0.5 * 0.36 * 800 * 100 =
    // -14400 along the gun line.
    gun.Update();
    a.controls[2] = 0.0f;
    // Half of the largest kick (the scripted fraction), backwards along the gun line.
    EXPECT_FLOAT_EQ(player ? -0.5f * 0.36f * 800.0f * 100.0f : 0.0f, a.body.bodyForce.y) << player;
  }
}

}  // namespace
