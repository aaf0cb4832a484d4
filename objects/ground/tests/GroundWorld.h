// A flight for the ground units: the weapons' world (the real Entityhub, Globe, Landscape and
// Skyworks, the weapon modules by name, recording fakes for the mission, network, particles and
// sound) with Landunit and the sample ground types, whose models are read from their modelwriter
// descriptions so that turret, rail and antenna nodes are where the sample puts them. The targets
// are Testbody objects in the aircraft group, moved by the test.
#pragma once
#include <strings.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DescribedModel.h"
#include "WeaponWorld.h"
#include "interfaces/groundunit.h"

namespace groundtest {

using namespace weapontest;

// A model instance that keeps the angles its nodes were last turned to.
class InstanceModel final : public NullModel {
 public:
  void SetNodeHeading(int node, float a) override { heading[node] = a; }
  void SetNodePitch(int node, float a) override { pitch[node] = a; }
  void SetNodeRotation(int node, const MatrixClass*) override { ++rotations[node]; }
  std::map<int, float> heading, pitch;
  std::map<int, int> rotations;
};

// Models by name from the test folder's type folders; any other name has no model.
class GroundGraphics final : public FakeGFX {
 public:
  std::string folder;  // the folder of the type folders
  int gfxLoadModel(const char* name, const char*, int) override {
    if (!name || !*name) return -1;
    for (size_t i = 0; i < m_Models.size(); ++i)
      if (strcasecmp(m_Names[i].c_str(), name) == 0) return int(i) + kFirstId;
    auto model = std::make_unique<DescribedModel>();
    std::string error;
    std::string path = folder + "/" + name + "/" + name + ".model";
    if (!std::filesystem::exists(path) || !model->Load(path, &error)) return -1;
    m_Names.push_back(name);
    m_Models.push_back(std::move(model));
    return int(m_Models.size()) - 1 + kFirstId;
  }
  ModelClass* gfxGetModel(int id) override { return Model(id); }
  int gfxFindModelNode(int id, const char* node) override { return Model(id) ? Model(id)->FindNode(node) : -1; }
  ModelClass* gfxCreateModelInstanceEx(int id, int, const int16_t*) override { return gfxCreateModelInstance(id); }
  ModelClass* gfxCreateModelInstance(int id) override {
    if (!Model(id)) return nullptr;
    ++instances;
    return new InstanceModel;
  }
  void gfxReleaseModelInstance(ModelClass** instance) override {
    if (!instance || !*instance) return;
    delete static_cast<InstanceModel*>(*instance);
    *instance = nullptr;
    --instances;
  }
  const std::string& NameOf(int id) const { return m_Names[size_t(id - kFirstId)]; }
  int instances = 0;

 private:
  static constexpr int kFirstId = 100;
  DescribedModel* Model(int id) {
    size_t i = size_t(id - kFirstId);
    return id >= kFirstId && i < m_Models.size() ? m_Models[i].get() : nullptr;
  }
  std::vector<std::string> m_Names;
  std::vector<std::unique_ptr<DescribedModel>> m_Models;
};

class GroundWorld : public WeaponWorld {
 public:
  GroundWorld() {
    namespace fs = std::filesystem;
    Write("Landunit.ini", readText(KESH_RUN_DIR "/Objects/Landunit.ini"));
    fs::copy(KESH_RUN_DIR "/Objects/Ground", Folder() + "/Ground", fs::copy_options::recursive);
    models.folder = Folder() + "/Ground";
    graphics = &models;
  }
  // The flight ends while the models the objects release into are still here (the base's
  // destructor would end it after this class's members are gone).
  ~GroundWorld() { Stop(); }

  // The ground and weapon modules with the target module; graphics always, the network on asking.
  void StartGround(bool withNet = false) {
    Start({"Landunit.dll", "Rocketunit.dll", "Gunround.dll", "Hulkunit.dll", "Fragmentunit.dll", "Testbody"}, withNet,
          false, true);
    msn.opposingSide = Flag("ENEMY");
  }

  LandunitTypeListClass* Types() {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Landunit"), &list);
    return static_cast<LandunitTypeListClass*>(list);
  }

  // A unit of the sample type, by name, on the ground at (x, y).
  int Unit(const char* type, double x, double y, float heading = 0.0f, int flags = 0, int crewSkill = 0) {
    LandunitCreationRecord r{};
    std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
    r.typeIndex = -1;
    r.byName = 1;
    r.textureSet = -1;
    r.position[0] = x;
    r.position[1] = y;
    r.heading = heading;
    r.flags = flags;
    r.crewSkill = static_cast<int16_t>(crewSkill);
    return Create("Landunit", "LandunitGroup", &r);
  }

  // An enemy aircraft the sensors see as the arguments say; stopped, so only the test moves it.
  int Aircraft(const PositionClass& at, float visible, float heat, float crossSection) {
    TestbodyRecord r{};
    r.components = 1;
    r.stopped = 1;
    r.flags = Flag("AIR") | Flag("ENEMY") | Flag("TARGETABLE");
    r.position[0] = at.x;
    r.position[1] = at.y;
    r.position[2] = at.z;
    r.visibleDistance = visible;
    r.heatSignature = heat;
    r.radarCrossSection = crossSection;
    return Create("Testbody", "AircraftGroup", &r);
  }

  int Events(int kind) const { return msn.Count(kind); }
  int HasFlag(int id, const char* name) {
    BaseObjectClass* o = obj->objGetObject(id);
    return o && (o->GetFlags() & Flag(name)) ? 1 : 0;
  }
  int DamageState(int id) {
    auto* d = Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE);
    return d ? d->GetDamageState() : -1;
  }

  GroundGraphics models;
};

// A target flying straight and level, moved each step.
struct StraightFlight {
  int id;
  PositionClass at;
  VectorClass v;
  void Step(GroundWorld& w, float dt) {
    at = {at.x + v.x * dt, at.y + v.y * dt, at.z + v.z * dt};
    w.Place(id, at, v);
  }
};

// An enemy aircraft `height` metres over the ground at (x, y), flying at v.
inline StraightFlight straightFlight(GroundWorld& w, double x, double y, double height, VectorClass v, float visible,
                                     float crossSection) {
  PositionClass at{x, y, w.Ground(x, y) + height};
  return {w.Aircraft(at, visible, 1.0f, crossSection), at, v};
}

}  // namespace groundtest
