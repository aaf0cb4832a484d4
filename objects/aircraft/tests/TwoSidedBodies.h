// Aircraft tests among stopped Testbody aircraft of two sides in the real object manager, with the
// draws scripted: the world, its session, and the own aircraft's place 3 km over the ground.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectWorld.h"
#include "ScriptedDraws.h"
#include "Shell.h"
#include "WeaponWorld.h"

class TwoSidedBodiesTest : public ::testing::Test {
 protected:
  // The object modules the world loads.
  virtual std::vector<std::string> Modules() const { return {"Testbody"}; }
  void SetUp() override {
    w.Start(Modules(), false, true);
    w.msn.opposingSide = w.Flag("ENEMY");
    m_SavedRnd = g_Shell.rnd;
    g_Shell.rnd = &rnd;
    objWorldBeginSession();
    base = {10000.0, 5000.0, w.Ground(10000.0, 5000.0) + 3000.0};
  }
  void TearDown() override {
    objWorldEndSession();
    g_Shell.rnd = m_SavedRnd;
  }

  // A stopped Testbody; enemies are AIR, ENEMY and TARGETABLE.
  int Body(const PositionClass& at, int flags, float visible, float crossSection = 1.0f) {
    TestbodyRecord r{};
    r.components = 1;
    r.stopped = 1;
    r.flags = flags;
    r.position[0] = at.x;
    r.position[1] = at.y;
    r.position[2] = at.z;
    r.visibleDistance = visible;
    r.radarCrossSection = crossSection;
    return w.Create("Testbody", "AircraftGroup", &r);
  }
  int EnemyFlags() { return w.Flag("AIR") | w.Flag("ENEMY") | w.Flag("TARGETABLE"); }

  weapontest::WeaponWorld w;
  ScriptedDraws rnd;
  PositionClass base{};

 private:
  RNDInterface* m_SavedRnd = nullptr;
};
