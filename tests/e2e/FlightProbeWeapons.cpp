// The flight probe's weapons show, with KESH_E2E_WEAPONS (any value): in front of the chase view
// a target box 600 m ahead of and 80 m above the player, a heat seeker launched at it from beside
// the player, a burst of tracers toward it and a bomb dropped short of it that leaves a crater,
// with five pictures and then the flight's end. This is staging no player can do: the sample
// stock gives no heat seeker at the sample date, a seeker off the rail at once has no lock yet,
// a bomb of the player's own from 60 m takes his jet with it and one dropped in level flight
// lands behind the view. The show runs on the paced frames' flight time (each frame 0.04 s), so
// that its times and pictures fall at the same frames on any machine.
#include "FlightProbeWeapons.h"
#include "FlightProbeWrite.h"

#include <cmath>
#include <cstdlib>

#include "Borrowed.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "Shell.h"
#include "Text.h"
#include "TestbodyProbe.h"
#include "interfaces/flt.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"
#include "shell/Switches.h"

namespace {

constexpr int kFrameMs = 40;  // ms of flight in a paced frame

template <class T>
T* partOf(OBJInterface* obj, int id, int kind) {
  void* p = nullptr;
  return id != -1 && obj->objGetObjectInterface(id, kind, &p) ? static_cast<T*>(p) : nullptr;
}

struct WeaponsShow {
  int on = 0, player = -1, target = -1, missile = 0, bomb = 0, rounds = 0, shots = 0;
  float due = 0;  // rounds owed to the burst, 12 a second

  void Frame(OBJInterface* obj, int frame) {
    auto* motion = partOf<ObjectMotionClass>(obj, player = obj->objGetPlayerObjectID(), OBJECT_KIND_MOTION);
    if (!motion) return;
    const int ms = frame * kFrameMs;
    PositionClass at{};
    motion->GetPosition(&at);
    if (!missile && ms > 300) {
      missile = 1;
      PlaceTarget(obj, at);
      LaunchMissile(obj, at);
    }
    if (ms < 3000 && (due += kFrameMs * 0.012f) >= 1.0f) {
      due -= 1.0f;
      FireRound(obj, at);
    }
    if (!bomb && ms > 2500) {
      bomb = 1;
      DropBomb(obj, at);
    }
    // Missile and tracers, the burst, the burst grown, the crater, and then the end.
    static const int kShots[] = {800, 1950, 2300, 3600, 4600};
    if (shots < 5 && ms >= kShots[shots]) {
      Borrowed<FLTInterface> flt("FLT");
      if (flt) {
        flt->fltTakeScreenShot();
        e2eProbeWrite(ProbeLine("weapons-picture").add("picture", shots + 1).add("frame", frame));
        if (++shots == 5) flt->fltSetExitCode(1);
      }
    }
  }

  // Against the sky, held where it is made: placed as the missile leaves, so that the seeker's
  // geometry is the same however far the first frames took the jet.
  void PlaceTarget(OBJInterface* obj, const PositionClass& at) {
    TestbodyRecord t{};
    strCopy(t.typeName, "Box", sizeof t.typeName);
    t.components = 3;
    t.stopped = 1;
    t.flags = obj->objGetNamedValue("AIR") | obj->objGetNamedValue("TARGETABLE");
    t.position[0] = at.x + 600;
    t.position[1] = at.y;
    t.position[2] = at.z + 80;
    target = obj->objCreateObject(obj->objGetClassID("Testbody"), obj->objGetGroupID("TestbodyGroup"), &t);
    e2eProbeWrite(ProbeLine("weapons-target")
                      .add("id", target)
                      .add("x_m", t.position[0], 1)
                      .add("y_m", t.position[1], 1)
                      .add("z_m", t.position[2], 1));
  }

  // A store of Rocketunit's, made on the player's jet as its launcher makes one, then let go
  // east at the pitch and speed given.
  int Release(OBJInterface* obj, const char* type, const PositionClass& from, float pitch, float speed, int aim) {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Rocketunit"), &list);
    MissileCreationRecord r{};
    r.typeIndex = list ? static_cast<RocketunitTypeListClass*>(list)->FindIndex(type) : -1;
    r.modelId = -1;
    r.launcherId = player;
    r.position[0] = from.x;
    r.position[1] = from.y;
    r.position[2] = from.z;
    r.angles[0] = pitch;
    r.angles[1] = float(M_PI / 2);
    r.bodyVelocity[1] = speed;
    const int id = obj->objCreateObject(obj->objGetClassID("Rocketunit"), obj->objGetGroupID("MissileGroup"), &r);
    auto* mount = partOf<ObjectMountClass>(obj, id, OBJECT_KIND_MOUNT);
    if (mount) {
      mount->SetCarrier(obj->objGetObject(player));
      mount->SetMounted(1);
    }
    if (auto* guidance = partOf<WeaponGuidanceClass>(obj, id, OBJECT_KIND_WEAPON); guidance && aim != -1)
      guidance->SetTarget(aim);
    if (auto* motion = partOf<ObjectMotionClass>(obj, id, OBJECT_KIND_MOTION)) {
      VectorClass v{speed * std::cos(pitch), 0.0f, speed * std::sin(pitch)};
      VectorClass angles{pitch, float(M_PI / 2), 0.0f};
      motion->SetPosition(&from);
      motion->SetAngles(&angles);
      motion->SetVelocity(&v);
    }
    if (mount) mount->SetMounted(0);
    return id;
  }
  void LaunchMissile(OBJInterface* obj, const PositionClass& at) {
    const PositionClass from{at.x + 10, at.y + 20, at.z - 8};
    const int id = Release(obj, "Dart", from, 0.0f, 250.0f, target);
    e2eProbeWrite(ProbeLine("weapons-missile")
                      .add("id", id)
                      .add("target", target)
                      .add("x_m", from.x, 1)
                      .add("y_m", from.y, 1)
                      .add("z_m", from.z, 1));
  }
  // 40 m over the ground, 600 m ahead and 40 m right of the player: it lands where the chase
  // view still shows its crater 2 s later, the jet at 220 m/s.
  void DropBomb(OBJInterface* obj, const PositionClass& at) {
    Borrowed<TERInterface> ter("TER");
    const double ground = ter ? ter->terGetHeight(at.x + 630, at.y - 40) : 0.0;
    const PositionClass from{at.x + 600, at.y - 40, ground + 40};
    const int id = Release(obj, "Pommi250", from, -0.6f, 80.0f, -1);
    e2eProbeWrite(ProbeLine("weapons-bomb").add("id", id));
  }
  // Every other round a tracer, fanned a little across the line.
  void FireRound(OBJInterface* obj, const PositionClass& at) {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Gunround"), &list);
    if (!list) return;
    BulletCreationRecord r{};
    r.gunTypeIndex = static_cast<GunroundTypeListClass*>(list)->FindIndex("Kanuuna30");
    r.position[0] = at.x + 8;
    r.position[1] = at.y - 4;
    r.position[2] = at.z - 2;
    r.direction[0] = 1.0f;
    r.direction[1] = 0.003f * float(rounds % 5 - 2);
    r.direction[2] = 0.13f;
    r.tracer = rounds++ % 2 == 0;
    r.shooterId = player;
    obj->objCreateObject(obj->objGetClassID("Gunround"), obj->objGetGroupID("BulletGroup"), &r);
  }
} g_Show;

}  // namespace

void e2eWeaponsBegin() {
  g_Show = WeaponsShow{};
  g_Show.on = switchText(KeshSwitch::E2eWeapons) != nullptr;
}

void e2eWeaponsFrame(OBJInterface* obj, int frame) {
  if (g_Show.on && obj) g_Show.Frame(obj, frame);
}
