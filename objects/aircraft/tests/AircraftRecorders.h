// Recording peers of the aircraft: the message window, the text tables, the force-feedback
// joystick, the network layer, the mission manager, the avionics and the view manager. Each
// keeps what the aircraft asked of it; the harness registers them before the modules load.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FlightHarness.h"
#include "NullFakes.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/pts.h"

struct RecordingMSG : NullMSG {
  std::vector<std::string> lines;
  void msgAddMessage(const char* format, ...) override {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines.emplace_back(text);
  }
};

// Text n of any table is "T<n>" unless the test sets its own.
struct RecordingTXT : NullTXT {
  std::map<int, std::string> texts;
  std::string loaded;
  std::string last;
  int txtLoadTextFile(const char* name) override {
    loaded = name ? name : "";
    return 1;
  }
  const char* txtGetTextByIndex(const char* name, int index) override {
    auto it = texts.find(index);
    last = it != texts.end() ? it->second : "T" + std::to_string(index);
    return last.c_str();
  }
};

struct RecordingFFB : NullFFB {
  int available = 1;
  std::vector<std::string> created;
  std::vector<std::pair<std::string, int>> calls;  // ("start" | "stop" | "gain", id or gain)
  std::map<int, int> playing;
  int ffbIsAvailable() override { return available; }
  int ffbCreateEffect(const char* name) override {
    created.emplace_back(name);
    return 10 + int(created.size()) - 1;
  }
  void ffbStartEffect(int id) override {
    calls.emplace_back("start", id);
    playing[id] = 1;
  }
  void ffbStopEffect(int id) override {
    calls.emplace_back("stop", id);
    playing[id] = 0;
  }
  int ffbIsEffectPlaying(int id) override { return playing[id]; }
  void ffbSetEffectGain(int id, int gain) override { calls.emplace_back("gain " + std::to_string(id), gain); }
};

// One layer for both ends: every object's owner is the player of ownerOf (0 unless set) and its
// remote id is its local id.
struct RecordingNET : NullNET {
  struct Sent {
    int objectId, code;
    std::vector<uint8_t> data;
  };
  std::vector<Sent> sent;
  std::map<int, int> ownerOf;
  void netSendObjectMessage(int objectId, int messageId, int length, const void* data) override {
    const auto* d = static_cast<const uint8_t*>(data);
    sent.push_back({objectId, messageId, std::vector<uint8_t>(d, d + (d ? length : 0))});
  }
  int netGetObjectOwner(int objectId, NetObjectOwner* out) override {
    if (!out) return 0;
    out->ownerId = ownerOf.count(objectId) ? ownerOf[objectId] : 0;
    out->ownerObjectId = objectId;
    return 1;
  }
  int netGetLocalObjectId(const NetObjectOwner* owner) override { return owner ? owner->ownerObjectId : -1; }
};

struct RecordingMSN : NullMSN {
  std::vector<MissionEventRecord> events;
  int multiplayer = 0;  // the objects hold NET only in a multiplayer mission
  int msnIsMultiplayer() override { return multiplayer; }
  int airfield = -1;  // the answer for an airfield area
  int opposing = 0;   // the side mask of every object's enemies
  int msnGetObjectOpposingSide(BaseObjectClass*) override { return opposing; }
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    events.push_back(*r);
    return 1;
  }
  int msnFindAirfieldAreaAtForSide(const Position2Class*, int) override { return airfield; }
  int msnFindTargetOnSegment(const PositionClass*, const PositionClass*) override { return -1; }
  // No mission targets: rounds and stores fly through.
  int msnFindTargetHitOnSegment(const PositionClass*, const PositionClass*, PositionClass*) override { return -1; }
  int msnFindTargetAt(const PositionClass*, int) override { return -1; }
  int msnGetLastRadioSender() override { return -1; }
  int msnGetLastRadioReceiver() override { return -1; }
  int Count(int kind) const {
    int n = 0;
    for (const MissionEventRecord& e : events) n += e.kind == kind;
    return n;
  }
};

struct RecordingAVN : NullAVN {
  std::vector<int> commands;
  int warningTones = 0;  // tone updates asked
  void avnHandleCommand(int command) override { commands.push_back(command); }
  void avnUpdateWarningTone() override { ++warningTones; }
};

struct RecordingVMG : NullVMG {
  std::vector<int> selected;
  int viewObject = -1;  // the object the view sits in
  int vmgGetViewObjectId() override { return viewObject; }
  int cockpit = 0;  // the answer to "is the view the cockpit's"
  // The view's place and orientation once a test sets them (else the calls leave their outputs).
  bool hasView = false;
  PositionClass viewPosition{0.0, 0.0, 0.0};
  MatrixClass viewOrientation = MatrixClass::Identity();
  void vmgGetViewPosition(PositionClass* out) override {
    if (hasView && out) *out = viewPosition;
  }
  void vmgGetViewOrientation(MatrixClass* out) override {
    if (hasView && out) *out = viewOrientation;
  }
  int vmgIsCockpitView() override { return cockpit; }
  int vmgFindView(const char*) override { return 7; }
  void vmgSelectView(int view, int) override { selected.push_back(view); }
};

// The sound manager: every sound name known, its id 100 + the order asked; the sounds played,
// by name, with "3D " before those played at a place.
struct RecordingSND : NullSND {
  std::vector<std::string> names, played;
  int sndFindSound(const char* name) override {
    names.emplace_back(name ? name : "");
    return 99 + int(names.size());
  }
  std::string Name(int sound) const {
    return sound >= 100 && sound < 100 + int(names.size()) ? names[size_t(sound - 100)] : "?";
  }
  int sndPlaySound(int* channel, int sound, int) override {
    played.push_back(Name(sound));
    if (channel) *channel = 1;
    return 1;
  }
  int sndPlaySound3D(int* channel, int sound, const void*, int) override {
    played.push_back("3D " + Name(sound));
    if (channel) *channel = 1;
    return 1;
  }
};

// The particle system: effect ids by name (1 + the order asked), and the effects made.
struct RecordingPTS final : PTSInterface {
  std::vector<std::string> names;
  std::vector<int> created;
  void ptsLoadSparkworksData(const char*, int) override {}
  void ptsUnloadData() override {}
  int ptsGetEffectId(const char* name) override {
    names.emplace_back(name ? name : "");
    return int(names.size());
  }
  int ptsGetEmitterId(const char* name) override { return ptsGetEffectId(name); }
  void ptsCreateEffect(int* handle, int effectId, const ParticleEffectParams*, float) override {
    created.push_back(effectId);
    if (handle) *handle = int(created.size());
  }
  void ptsUpdateEmitter(int*, int, const ParticleEffectParams*, float) override {}
  void ptsUpdate(float) override {}
  void ptsRender() override {}
  void ptsSetViewPosition(const PositionClass*) override {}
  void ptsSetViewVelocity(const VectorClass*) override {}
  void ptsSetViewOrientation(const MatrixClass*) override {}
  void ptsSetWindVelocity(const VectorClass*) override {}
  void ptsSetLightLevel(float) override {}
  // How many effects of the named one were made.
  int Made(const std::string& name) const {
    int n = 0;
    for (int id : created) n += id >= 1 && id <= int(names.size()) && names[id - 1] == name;
    return n;
  }
};

struct AircraftRecorders {
  RecordingMSG msg;
  RecordingTXT txt;
  RecordingFFB ffb;
  RecordingNET net;
  RecordingMSN msn;
  RecordingAVN avn;
  RecordingVMG vmg;
  // The tags and interface pointers for HarnessOptions::interfaces; net only when asked.
  void AddTo(HarnessOptions& o, bool withNet = false) {
    o.interfaces.emplace_back("MSG", static_cast<MSGInterface*>(&msg));
    o.interfaces.emplace_back("TXT", static_cast<TXTInterface*>(&txt));
    o.interfaces.emplace_back("FFB", static_cast<FFBInterface*>(&ffb));
    o.interfaces.emplace_back("MSN", static_cast<MSNInterface*>(&msn));
    o.interfaces.emplace_back("AVN", static_cast<AVNInterface*>(&avn));
    o.interfaces.emplace_back("VMG", static_cast<VMGInterface*>(&vmg));
    msn.multiplayer = withNet;
    if (withNet) o.interfaces.emplace_back("NET", static_cast<NETInterface*>(&net));
  }
};
