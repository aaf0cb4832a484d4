// Fakes of what the world manager calls: the terrain as a plane, the environment's cloud
// answer, and recorders of the mission manager's blast, particle effects and sounds; objects
// with a sphere or box shape that record what the world manager tells them.
#pragma once
#include <functional>
#include <vector>

#include "NullFakes.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "WorldClass.h"
#include "interfaces/obj.h"

namespace globe_test {

// z = base + slopeX * x + slopeY * y over size x size metres.
class FakeTerrain final : public NullTER {
 public:
  // Reported as the terrain's size but not applied to the plane, which answers heights outside it
  // too.
  float sizeX = 160000.0f, sizeY = 40000.0f;
  double base = 0.0, slopeX = 0.0, slopeY = 0.0;
  float maxMargin = 50.0f;  // terGetMaxHeight above the exact height
  // Counts terGetHeight alone; the maximum and normal queries leave it unchanged.
  int heightCalls = 0;

  // The single source of heights here: the plain, maximum and normal queries and the segment test
  // all use it, so their answers agree.
  double HeightAt(double x, double y) const { return base + slopeX * x + slopeY * y; }
  float terGetSizeX() override { return sizeX; }
  float terGetSizeY() override { return sizeY; }
  float terGetHeight(double x, double y) override {
    ++heightCalls;
    return static_cast<float>(HeightAt(x, y));
  }
  float terGetMaxHeight(double x, double y) override { return static_cast<float>(HeightAt(x, y)) + maxMargin; }
  float terGetHeightEx(double x, double y, VectorClass* normal) override;
  int terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) override;
  int terIsSegmentClear(const PositionClass* a, const PositionClass* b) override {
    TerrainHit hit{};
    // Passes on the segment test's answer, 1 for clear and 0 for blocked, and drops the hit point.
    return terIntersectSegment(a, b, &hit);
  }
};

class FakeEnvironment final : public NullENV {
 public:
  int clear = 1;  // 0: a cloud deck between any two points
  int envIsLineOfSightClear(const PositionClass*, const PositionClass*) override { return clear; }
};

// One blast as the mission manager received it. The centre is held by value, so the record
// outlasts the caller's position.
struct BlastCall {
  int target;
  PositionClass centre;
  float damage, radiusSquared;
  int attackerId, attackerWeapon, damageClass;
};

class FakeMission final : public NullMSN {
 public:
  std::vector<BlastCall> blasts;
  // Scripted answers: the queries return these whatever position they are given, and -1 stands for
  // no target.
  int targetAt = -1;
  int targetOnSegment = -1;
  PositionClass targetHit{0.0, 0.0, 0.0};
  void msnApplyBlastDamage(int target, const PositionClass* centre, float damage, float radiusSquared,
                           int attackerId, int attackerWeapon, int damageClass) override {
    blasts.push_back({target, *centre, damage, radiusSquared, attackerId, attackerWeapon, damageClass});
  }
  int msnFindTargetAt(const PositionClass*, int) override { return targetAt; }
  int msnFindTargetHitOnSegment(const PositionClass*, const PositionClass*, PositionClass* hit) override {
    // Without a target the caller's hit is left as it was, so a test can notice if it is read
    // anyway.
    if (targetOnSegment != -1) *hit = targetHit;
    return targetOnSegment;
  }
};

class FakeSound final : public NullSND {
 public:
  std::vector<std::pair<int, PositionClass>> played;  // sound id, source position
  int sndPlaySound3D(int* channel, int sound, const void* source, int) override {
    // Reads the source as three consecutive doubles, x, y and z, at the moment of the call. A
    // caller must therefore pass a pointer to such a triple; a later move of the source does not
    // alter the record.
    const double* p = static_cast<const double*>(source);
    played.push_back({sound, PositionClass{p[0], p[1], p[2]}});
    *channel = 1;
    return 1;
  }
};

class FakeParticles final : public NullPTS {
 public:
  std::vector<std::pair<int, ParticleEffectParams>> effects;
  void ptsCreateEffect(int* handle, int effectId, const ParticleEffectParams* params, float) override {
    // Copies the parameters, so the caller may reuse or discard its own after the call.
    effects.push_back({effectId, *params});
    *handle = 1;
  }
};

// The peers of one world, wired into a WorldClass.
struct FakePeers {
  FakeTerrain ter;
  FakeEnvironment env;
  FakeMission msn;
  FakeSound snd;
  FakeParticles pts;
  // The order must follow the fields of WorldServices, since the list is filled by position. The
  // pointers lead into this struct, so it has to outlive the world that uses them and stay where
  // it is.
  globe::WorldServices Services() { return {&env, &ter, &msn, &snd, &pts}; }
};

struct ReportCall {
  int otherId;
  float distanceSquared;
  int touching;
};

// A collision call of a step, in the order the objects saw them.
struct PairCall {
  int object, other;
  // Stays 0 in a NotifyKilledBy entry, as does touching.
  float distanceSquared;
  int touching;
  bool killed;  // NotifyKilledBy (other the killer), else ReportCollision
  // Lets a test compare whole logs, order included. The distance is compared exactly, without a
  // tolerance.
  bool operator==(const PairCall&) const = default;
};

// One blast as an object's damage part received it, stored before onBlast runs.
struct BlastHit {
  PositionClass centre;
  float energy, radiusSquared;
  int attackerId, attackerWeapon, damageClass;
};

// An object with motion, combat and damage interfaces, and a height provider when asked.
class FakeObject final : public BaseObjectClass {
 public:
  // SPHERE tests against radius, BOX against halfExtent. GetRadius answers radius for both, so a
  // box needs a radius that suits its size as well.
  enum Shape { SPHERE, BOX };

  FakeObject(int id, PositionClass position, float radius);

  PositionClass position;
  float radius;
  Shape shape = SPHERE;
  VectorClass halfExtent{0.0f, 0.0f, 0.0f};  // of the box, world axes
  // Set by the test alone: being told of a kill is recorded but does not clear it.
  int alive = 1;
  int accept = 0;  // ReportCollision's answer
  // Turning one of these flags off makes GetInterface answer null for that part, which imitates an
  // object without it.
  bool hasCombat = true;
  bool hasMotion = true;
  bool hasDamage = true;

  // Height provider: a deck of the given half sizes around the position.
  bool isProvider = false;
  // The cover test is strict, so the default of 0 covers no point, not even the object's own
  // position.
  double deckHalfX = 0.0, deckHalfY = 0.0;
  // Two independent values: raising the deck does not raise the maximum it reports, so a test sets
  // both.
  float deckHeight = 0.0f, deckMaxHeight = 0.0f;
  VectorClass deckNormal{0.0f, 0.0f, 1.0f};
  // Counts the cover questions asked, whatever the answer, which shows whether a lookup avoided
  // asking this provider.
  int coverCalls = 0;

  std::vector<ReportCall> reports;
  std::vector<int> killedBy;
  // Not owned, so the log must outlive the calls. Sharing one gives the order of calls across
  // objects, which the separate reports and killedBy lists cannot show.
  std::vector<PairCall>* pairLog = nullptr;  // shared by several objects, when set
  int clearTargetCalls = 0;
  std::vector<BlastHit> blasts;
  // Runs inside the damage call, after the blast is recorded, so a test can change the world in
  // the middle of a step, for instance by adding an event or removing an object.
  std::function<void()> onBlast;
  std::function<void()> onKilled;

  int GetInterface(int kind, void** out) override;

  bool Contains(const PositionClass& p) const;
  // Entry point nearest p1, as the object contract asks.
  bool Intersect(const PositionClass& p0, const PositionClass& p1, PositionClass* hit) const;

 private:
  // Each nested part holds a pointer to its object and keeps no state of its own, so changing a
  // field of the object shows at once through every interface.
  class Motion final : public ObjectMotionClass {
   public:
    explicit Motion(FakeObject* o) : m_O(o) {}
    int GetInterface(int kind, void** out) override { return m_O->GetInterface(kind, out); }
    void GetPosition(PositionClass* out) override { *out = m_O->position; }
    void GetVelocity(VectorClass* out) override { *out = VectorClass{0.0f, 0.0f, 0.0f}; }
    void GetOrientation(MatrixClass* out) override { *out = MatrixClass::Identity(); }
    void GetForward(VectorClass* out) override { *out = VectorClass{0.0f, 1.0f, 0.0f}; }
    void GetAngles(VectorClass* out) override { *out = VectorClass{0.0f, 0.0f, 0.0f}; }
    void SetPosition(const PositionClass* p) override { m_O->position = *p; }
    // Velocity, orientation and angles are accepted and dropped; the getters keep answering a
    // level object at rest.
    void SetVelocity(const VectorClass*) override {}
    void SetOrientation(const MatrixClass*) override {}
    void SetAngles(const VectorClass*) override {}

   private:
    FakeObject* m_O;
  };
  class Combat final : public ObjectCombatClass {
   public:
    explicit Combat(FakeObject* o) : m_O(o) {}
    int GetInterface(int kind, void** out) override { return m_O->GetInterface(kind, out); }
    int IsAlive() override { return m_O->alive; }
    float GetRadius() override { return m_O->radius; }
    int IsPointInside(const PositionClass* p) override { return m_O->Contains(*p); }
    int IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) override {
      return m_O->Intersect(*p0, *p1, hit);
    }
    int HitsSegment(const PositionClass* p0, const PositionClass* p1) override {
      PositionClass hit;
      return m_O->Intersect(*p0, *p1, &hit);
    }
    int ReportCollision(int otherId, float distance, int flag) override {
      // Recorded before the answer is given, so refused collisions are logged too. The value goes
      // into distanceSquared as it came, with no squaring here.
      m_O->reports.push_back({otherId, distance, flag});
      if (m_O->pairLog) m_O->pairLog->push_back({m_O->GetID(), otherId, distance, flag, false});
      return m_O->accept;
    }
    void NotifyKilledBy(int killerId) override {
      m_O->killedBy.push_back(killerId);
      if (m_O->pairLog) m_O->pairLog->push_back({m_O->GetID(), killerId, 0.0f, 0, true});
      // Last, so the callback already finds this kill in both logs.
      if (m_O->onKilled) m_O->onKilled();
    }
    void ClearTarget() override { ++m_O->clearTargetCalls; }
    int GetTargetID() override { return -1; }
    float GetTargetValue() override { return 0.0f; }

   private:
    FakeObject* m_O;
  };
  class Damage final : public ObjectDamageClass {
   public:
    explicit Damage(FakeObject* o) : m_O(o) {}
    int GetInterface(int kind, void** out) override { return m_O->GetInterface(kind, out); }
    int GetDamageState() override { return 0; }
    void SetDamageState(int) override {}
    void MarkRemoved() override {}
    // Direct hits are refused and leave no trace; of the two damage calls, blasts alone are
    // recorded.
    int ApplyHitWorld(const PositionClass*, const PositionClass*, float, int, int) override { return 0; }
    int ApplyBlastWorld(const PositionClass* centre, float energy, float radiusSquared, int attackerId,
                        int attackerWeapon, int extra) override {
      m_O->blasts.push_back({*centre, energy, radiusSquared, attackerId, attackerWeapon, extra});
      if (m_O->onBlast) m_O->onBlast();
      return 1;
    }
    int IsInvulnerable() override { return 0; }
    void SetInvulnerable(int) override {}
    int GetKillerID() override { return -1; }

   private:
    FakeObject* m_O;
  };
  class Height final : public ObjectHeightProviderClass {
   public:
    explicit Height(FakeObject* o) : m_O(o) {}
    int GetInterface(int kind, void** out) override { return m_O->GetInterface(kind, out); }
    int IsPointWithin(double x, double y) override {
      ++m_O->coverCalls;
      return std::abs(x - m_O->position.x) < m_O->deckHalfX && std::abs(y - m_O->position.y) < m_O->deckHalfY;
    }
    float GetHeightAt(double, double) override { return m_O->deckHeight; }
    void GetNormal(VectorClass* out) override {
      if (out) *out = m_O->deckNormal;
    }
    float GetMaxHeight() override { return m_O->deckMaxHeight; }

   private:
    FakeObject* m_O;
  };

  // The parts live inside the object and point back at it. Pointers from GetInterface end with the
  // object, and in a copy the parts would still answer for the original, so tests should hold it
  // in one place.
  Motion m_Motion{this};
  Combat m_Combat{this};
  Damage m_Damage{this};
  Height m_Height{this};
};

// Builds an event with fixed, mutually different damage, weapon, attacker and class values, so
// swapped arguments show up in a record. Source, effect and sound are -1; a test that wants them
// sets them afterwards. MakeEvent(10, 20, 0, 50) has radius 50 and lifetime 0.
inline WorldEvent MakeEvent(double x, double y, double z, float radius, float lifetime = 0.0f) {
  WorldEvent e{};
  e.position[0] = x;
  e.position[1] = y;
  e.position[2] = z;
  e.damage = 100.0f;
  e.radius = radius;
  e.lifetime = lifetime;
  e.attackerWeapon = 7;
  e.attackerId = 99;
  e.sourceId = -1;
  e.effectId = -1;
  e.soundId = -1;
  e.damageClass = 3;
  e.owningCell = 12345;
  return e;
}

}  // namespace globe_test
