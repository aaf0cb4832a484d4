// The network layer's share of a 16-player flight: this player owns an aircraft and 4 missiles,
// each of the 15 others as many, whose states arrive at their interval. A frame of the layer
// (clock, states in, replicas steered, own states out) is timed beside the same frame without
// the layer: the objects' own step. Also counted: what this player sends per second, per send
// and as the 15 copies the transport makes of each send to all, with and without what each
// datagram adds on the wire (the transport sends every packet as its own datagram).
//
// The own objects turn, climb and roll, so no field of a state is zero and the run coder
// gains nothing it would not gain in flight. The aircraft's interval is what it answers in
// the flight the case names (its own tests pin the figures); a missile always answers 0.5 s.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "FakeObjects.h"
#include "FakeTransport.h"
#include "NetworkLayer.h"
#include "PeerWire.h"
#include "core/CoreServices.h"

namespace {

using namespace netlink;
using namespace nettest;

constexpr int kPlayers = 16;
constexpr int kObjectsEach = 5;  // an aircraft and 4 missiles
constexpr int kFrameMs = 20;
constexpr int kFrames = 500;     // 10 s of flight
constexpr double kIpUdpBytes = 20 + 8;  // an IPv4 header without options and a UDP header

// The aircraft's send interval in the flight a case names, as the aircraft answers it.
struct FlightCase {
  const char* name;
  float aircraftInterval;
  int missiles;
};
constexpr FlightCase kCases[] = {
    {"cruise at 250 m/s, stick centred", 1.3108f, 4},  // 2.5 - (250 - 30) x 0.0054054
    {"fight: trigger held or full stick", 0.5f, 4},
    {"cruise, no missile in flight", 1.3108f, 0},
};

struct Flight {
  CoreServices core;
  FakeWorld world;
  StepClock clock;
  NetworkLayerClass layer;
  std::vector<int> own;
  uint32_t stamp = 0;
  int frame = 0;
  int objectsEach;

  explicit Flight(const FlightCase& c) : objectsEach(1 + c.missiles) {
    coreInit(core);
    useFake(layer);
    layer.Initialize(&world, nullptr, &clock, peer::PeerSettings());
    SessionInfo info{};
    info.sessionName = "Bench";
    layer.netHostGame(&info);
    for (uint32_t p = 2; p <= kPlayers; ++p) {
      peer::PeerPlayerNotice n{p};
      Fake().Notify(peer::PeerMessageId::CreatePlayer, &n);
    }
    layer.PumpMessages();
    layer.netBeginFlight();
    layer.netEnableObjectSync();
    std::vector<uint8_t> aircraft(sizeof(AircraftCreationRecord), 0), missile(sizeof(MissileCreationRecord), 0);
    for (int i = 0; i < objectsEach; ++i) {
      int id = world.Add();
      FakeObject* o = world.At(id);
      o->motion.position = PositionClass(12345.6 + 150.0 * i, 2345.6 + 20.0 * i, -8765.4);
      o->motion.velocity = VectorClass(230.0f + 40.0f * float(i), 25.0f, -90.0f);
      o->sync.interval = i == 0 ? c.aircraftInterval : 0.5f;
      auto& rec = i == 0 ? aircraft : missile;
      layer.netCreateRemoteObject(i == 0 ? kAircraftClass : kWeaponClass, 0, id, int(rec.size()), rec.data());
      own.push_back(id);
    }
    for (uint32_t p = 2; p <= kPlayers; ++p) {
      Deliver(p, NetMessageType::InFlight, {1});
      for (int i = 0; i < objectsEach; ++i) {
        auto& rec = i == 0 ? aircraft : missile;
        std::vector<uint8_t> body = words({i, i == 0 ? kAircraftClass : kWeaponClass, 0, int32_t(rec.size())});
        body.insert(body.end(), rec.begin(), rec.end());
        Deliver(p, NetMessageType::ObjectCreate, body);
        std::vector<uint8_t> block = words({i, 44});
        block.resize(8 + 44, 0x11);
        Deliver(p, NetMessageType::ObjectLargeBlock, block);
      }
    }
    for (int i = 0; i < 4 && layer.Objects().size() < size_t(kPlayers * objectsEach); ++i) layer.netUpdate();
    clock.frameMs = kFrameMs;
  }
  ~Flight() {
    layer.Shutdown();
    coreShutdown(core);
  }
  FakeTransport& Fake() { return *FakeTransport::last; }
  void Deliver(uint32_t sender, NetMessageType type, const std::vector<uint8_t>& body) {
    Fake().Deliver(sender, packet(type, body));
  }
  // Every other player's objects send at 0.5 s, spread over the frames.
  void Arrivals() {
    stamp += kFrameMs;
    for (uint32_t p = 2; p <= kPlayers; ++p)
      for (int i = 0; i < objectsEach; ++i)
        if ((frame + int(p) * objectsEach + i) % 25 == 0) {
          NetObjectState s{};
          s.stamp = stamp;
          s.position[0] = 250.0f * float(stamp) * 0.001f;
          s.velocity[0] = 250.0f;
          std::vector<uint8_t> body = words({i, kStateBytesNoInput});
          const auto* b = reinterpret_cast<const uint8_t*>(&s);
          body.insert(body.end(), b, b + kStateBytesNoInput);
          Deliver(p, NetMessageType::ObjectState, body);
        }
  }
  // The objects' own step: what a frame does without the layer. Each turns at 6 degrees a
  // second and rolls, so every field of its state changes.
  void StepObjects() {
    const double turn = 6.0 * 3.14159265358979 / 180.0 * kFrameMs * 0.001;
    for (auto& [id, o] : world.objects) {
      PositionClass& p = o->motion.position;
      VectorClass& v = o->motion.velocity;
      const float vx = v.x;
      v.x = float(vx * std::cos(turn) - v.z * std::sin(turn));
      v.z = float(vx * std::sin(turn) + v.z * std::cos(turn));
      p.x += v.x * kFrameMs * 0.001;
      p.y += v.y * kFrameMs * 0.001;
      p.z += v.z * kFrameMs * 0.001;
      o->motion.angles = VectorClass(std::atan2(v.y, std::hypot(v.x, v.z)), std::atan2(v.x, v.z),
                                     o->motion.angles.z + 0.01f);
    }
  }
  void LayerFrame() {
    Arrivals();
    layer.netUpdateClock();
    layer.netUpdate();
    ++frame;
  }
};

// What ENet adds to a packet sent the way the transport sends a state to one player (its own
// datagram, not guaranteed, out of order), counted by ENet itself between two hosts on
// 127.0.0.1. -1 when the pair cannot be made.
double enetBytesPerDatagram(size_t transportBytes) {
  if (enet_initialize() != 0) return -1;
  ENetAddress any{};
  any.host = ENET_HOST_ANY;
  enet_address_set_host(&any, "127.0.0.1");
  any.port = 0;
  ENetHost* a = enet_host_create(&any, 1, 4, 0, 0);
  ENetHost* b = enet_host_create(&any, 1, 4, 0, 0);
  double result = -1;
  if (a && b) {
    ENetAddress to = b->address;
    enet_address_set_host(&to, "127.0.0.1");
    ENetPeer* link = enet_host_connect(a, &to, 4, 0);
    ENetEvent e;
    bool connected = false;
    for (int i = 0; i < 2000 && !connected; ++i) {  // bounded: each service waits at most 1 ms
      if (enet_host_service(a, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      enet_host_service(b, &e, 0);
    }
    if (connected && link) {
      for (int i = 0; i < 20; ++i) enet_host_service(b, &e, 1), enet_host_service(a, &e, 0);
      std::vector<uint8_t> bytes(transportBytes, 0x5A);
      uint32_t before = a->totalSentData;
      ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
      enet_peer_send(link, 2, packet);
      enet_host_flush(a);
      result = double(a->totalSentData - before);
    }
  }
  if (a) enet_host_destroy(a);
  if (b) enet_host_destroy(b);
  enet_deinitialize();
  return result;
}

void BM_LayerShareOfA16PlayerFrame(benchmark::State& state) {
  const FlightCase& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  Flight flight(c);
  std::vector<double> withLayer, without;
  for (auto _ : state) {
    withLayer.clear();
    without.clear();
    flight.Fake().sent.clear();
    for (int f = 0; f < kFrames; ++f) {
      without.push_back(benchMilliseconds([&] { flight.StepObjects(); }));
      withLayer.push_back(benchMilliseconds([&] {
        flight.StepObjects();
        flight.LayerFrame();
      }));
    }
  }
  double layerMs = benchMedian(withLayer) - benchMedian(without);
  size_t bytes = 0, packets = 0;
  for (const auto& s : flight.Fake().sent) bytes += s.bytes.size(), ++packets;
  const double seconds = kFrames * kFrameMs * 0.001;
  const double copies = kPlayers - 1;
  const double meanSend = packets ? double(bytes) / double(packets) : 0;
  const double enetSend = enetBytesPerDatagram(size_t(peer::wire::kPacketHeaderBytes + meanSend + 0.5));
  const double wireSend = enetSend > 0 ? enetSend + kIpUdpBytes : 0;
  state.counters["layer_ms_per_frame"] = layerMs;
  state.counters["frame_ratio"] = benchMedian(withLayer) / std::max(1e-9, benchMedian(without));
  state.counters["layer_share_of_20ms"] = layerMs / kFrameMs;
  state.counters["sends_per_s"] = double(packets) / seconds;
  state.counters["bytes_per_send"] = meanSend;
  state.counters["kbit_per_s_per_send"] = double(bytes) * 8.0 / 1000.0 / seconds;
  state.counters["kbit_per_s_upstream_15_copies"] = double(bytes) * 8.0 * copies / 1000.0 / seconds;
  state.counters["datagrams_per_s_upstream"] = double(packets) * copies / seconds;
  state.counters["wire_bytes_per_datagram"] = wireSend;
  state.counters["wire_kbit_per_s_upstream"] = wireSend * double(packets) * 8.0 * copies / 1000.0 / seconds;
  state.counters["replicas"] = double(flight.layer.Objects().size() - size_t(flight.objectsEach));
}
BENCHMARK(BM_LayerShareOfA16PlayerFrame)->DenseRange(0, int(std::size(kCases)) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
