// The network layer's share of a 16-player flight: this player owns an aircraft and 4 missiles,
// each of the 15 others as many, whose states arrive at their interval. A frame of the layer
// (clock, states in, replicas steered, own states out) is timed beside the same frame without
// the layer: the objects' own step. Also counted: what this player sends per second, per send
// and as the 15 copies the transport makes of each send to all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "FakeObjects.h"
#include "FakeTransport.h"
#include "NetworkLayer.h"
#include "core/CoreServices.h"

namespace {

using namespace netlink;
using namespace nettest;

constexpr int kPlayers = 16;
constexpr int kObjectsEach = 5;  // an aircraft and 4 missiles
constexpr int kFrameMs = 20;
constexpr int kFrames = 500;     // 10 s of flight

struct Flight {
  CoreServices core;
  FakeWorld world;
  StepClock clock;
  NetworkLayerClass layer;
  std::vector<int> own;
  uint32_t stamp = 0;
  int frame = 0;

  Flight() {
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
    for (int i = 0; i < kObjectsEach; ++i) {
      int id = world.Add();
      world.At(id)->motion.velocity = VectorClass(250.0f, 0, 0);
      auto& rec = i == 0 ? aircraft : missile;
      layer.netCreateRemoteObject(i == 0 ? kAircraftClass : kWeaponClass, 0, id, int(rec.size()), rec.data());
      own.push_back(id);
    }
    for (uint32_t p = 2; p <= kPlayers; ++p) {
      Deliver(p, NetMessageType::InFlight, {1});
      for (int i = 0; i < kObjectsEach; ++i) {
        auto& rec = i == 0 ? aircraft : missile;
        std::vector<uint8_t> body = words({i, i == 0 ? kAircraftClass : kWeaponClass, 0, int32_t(rec.size())});
        body.insert(body.end(), rec.begin(), rec.end());
        Deliver(p, NetMessageType::ObjectCreate, body);
        std::vector<uint8_t> block = words({i, 44});
        block.resize(8 + 44, 0x11);
        Deliver(p, NetMessageType::ObjectLargeBlock, block);
      }
    }
    for (int i = 0; i < 4 && layer.Objects().size() < size_t(kPlayers * kObjectsEach); ++i) layer.netUpdate();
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
      for (int i = 0; i < kObjectsEach; ++i)
        if ((frame + int(p) * kObjectsEach + i) % 25 == 0) {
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
  // The objects' own step: what a frame does without the layer.
  void StepObjects() {
    for (auto& [id, o] : world.objects) {
      PositionClass& p = o->motion.position;
      const VectorClass& v = o->motion.velocity;
      p.x += v.x * kFrameMs * 0.001;
      p.y += v.y * kFrameMs * 0.001;
      p.z += v.z * kFrameMs * 0.001;
      o->motion.angles.y = std::atan2(v.x, v.y);
    }
  }
  void LayerFrame() {
    Arrivals();
    layer.netUpdateClock();
    layer.netUpdate();
    ++frame;
  }
};

void BM_LayerShareOfA16PlayerFrame(benchmark::State& state) {
  Flight flight;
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
  double seconds = kFrames * kFrameMs * 0.001;
  state.counters["layer_ms_per_frame"] = layerMs;
  state.counters["frame_ratio"] = benchMedian(withLayer) / std::max(1e-9, benchMedian(without));
  state.counters["layer_share_of_20ms"] = layerMs / kFrameMs;
  state.counters["sends_per_s"] = double(packets) / seconds;
  state.counters["kbit_per_s_per_send"] = double(bytes) * 8.0 / 1000.0 / seconds;
  state.counters["kbit_per_s_upstream_15_copies"] = double(bytes) * 8.0 * (kPlayers - 1) / 1000.0 / seconds;
  state.counters["replicas"] = double(flight.layer.Objects().size() - kObjectsEach);
}
BENCHMARK(BM_LayerShareOfA16PlayerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
