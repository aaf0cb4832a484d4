// The peer transport against plain ENet, between two processes on 127.0.0.1: the round trip of
// a 100-byte reliable message, and the throughput of 8 KB reliable messages. This program starts
// itself again as the echo side, which runs both a peer host that answers from its callback and
// a bare ENet host that answers from its service loop; each round measures one through the
// transport and one through the bare pair, interleaved, and the medians are compared.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "Peer.h"
#include "PeerWire.h"

extern char** environ;

namespace {

using namespace peer;

// Also the limit by which Echo tells the two tests apart: a message of up to 100 bytes is sent
// back whole, a longer one is only counted.
constexpr uint32_t kSmall = 100;
constexpr uint32_t kLarge = 8192;
// Both sides depend on this count. The echo side stays silent until the 200th large message, so a
// round that sent fewer would wait in vain.
constexpr int kBurst = 200;  // 8 KB messages a throughput round
// The clients do not look at this byte; that a message came is enough.
constexpr uint8_t kAck = 0xA5;

// Host and client must give the same id, so both take it from here.
PeerGuid benchApplication() {
  PeerGuid g;
  for (int i = 0; i < 16; ++i) g.bytes[i] = uint8_t(0xB0 + i);
  return g;
}

// ---- the echo side ---------------------------------------------------------------------------

// A reply to every small message; one acknowledgement for every kBurst large ones.
struct Echo {
  // Large messages since the last acknowledgement. Each transport has its own Echo, which keeps
  // the two counts apart.
  int large = 0;
  // Returns whether *out holds something to send. For a burst of 200 large messages, 199 calls
  // return false; the last sets the count back to 0 and gives the single byte.
  bool Reply(uint32_t size, const uint8_t* data, std::vector<uint8_t>* out) {
    if (size <= kSmall) {
      out->assign(data, data + size);
      return true;
    }
    if (++large < kBurst) return false;
    large = 0;
    out->assign(1, kAck);
    return true;
  }
};

// Prints one line with the bare port and the peer address, then serves both hosts until stdin
// ends. If a host cannot be made it returns before printing, and the parent's addresses stay
// empty.
int runEcho(uint16_t discoveryPort) {
  enet_initialize();
  ENetAddress at;
  enet_address_set_host_ip(&at, "127.0.0.1");
  // Port 0 lets the system choose; the port it chose is printed from plain->address below.
  at.port = 0;
  ENetHost* plain = enet_host_create(&at, 4, 4, 0, 0);
  if (!plain) return 1;

  PeerSettings settings;
  settings.bindAddress = "127.0.0.1";
  settings.broadcastAddress = "127.255.255.255";
  settings.discoveryPort = discoveryPort;
  PeerObject host;
  Echo peerEcho;
  host.Initialize(
      [&](PeerMessageId id, const void* message) {
        // The bare pair has no counterpart to the other notices, and none of them needs an answer
        // here.
        if (id != PeerMessageId::Receive) return;
        auto* m = static_cast<const PeerReceive*>(message);
        std::vector<uint8_t> reply;
        if (peerEcho.Reply(m->size, m->data, &reply))
          host.SendTo(m->senderId, reply.data(), uint32_t(reply.size()), kSendGuaranteed);
      },
      settings);
  PeerApplicationDesc desc;
  desc.application = benchApplication();
  desc.sessionName = "Bench";
  if (host.Host(desc, "") != PeerResult::Ok) return 1;
  std::string address;
  host.GetLocalAddress(&address);
  std::printf("%u %s\n", unsigned(plain->address.port), address.c_str());
  // Stdout is a pipe here and so fully buffered. Without the flush the parent would wait for the
  // line while this process waits for the parent.
  std::fflush(stdout);

  std::atomic<bool> stop{false};
  // read blocks until the parent closes its end of the pipe. The service loop then sees stop after
  // at most one 5 ms wait without events.
  std::thread watch([&] {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    stop = true;
  });
  Echo plainEcho;
  ENetEvent e;
  while (!stop) {
    // Connects and disconnects are passed over as well; only a receive event carries a packet to
    // destroy.
    if (enet_host_service(plain, &e, 5) <= 0 || e.type != ENET_EVENT_TYPE_RECEIVE) continue;
    std::vector<uint8_t> reply;
    if (plainEcho.Reply(uint32_t(e.packet->dataLength), e.packet->data, &reply)) {
      // ENet copies the bytes into the packet, so reply may go out of scope. The flush sends it
      // now, not at the next service call.
      enet_peer_send(e.peer, 0, enet_packet_create(reply.data(), reply.size(), ENET_PACKET_FLAG_RELIABLE));
      enet_host_flush(plain);
    }
    enet_packet_destroy(e.packet);
  }
  watch.join();
  host.Close();
  enet_host_destroy(plain);
  return 0;
}

// ---- the measuring side ----------------------------------------------------------------------

class EchoProcess {
 public:
  // Returns once the echo side has printed its line or ended, so the addresses are either ready or
  // empty when the clients are built.
  explicit EchoProcess(uint16_t discoveryPort) {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not hold the write end of its own stdin, or its read would never see the end
    // and it would run on.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string port = std::to_string(discoveryPort);
    // In the child this link still names the running program, so the same binary starts again
    // whatever its path or the working directory.
    char self[] = "/proc/self/exe";
    char echo[] = "--echo";
    char* argv[] = {self, echo, port.data(), nullptr};
    if (posix_spawn(&m_Pid, self, &actions, nullptr, argv, environ) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. With out[1] still open here, the scan below would never
    // see the end of a child that died before printing.
    close(in[0]);
    close(out[1]);
    m_Stdin = in[1];
    FILE* reply = fdopen(out[0], "r");
    char address[64] = {};
    unsigned plainPort = 0;
    // At most 63 characters leave room for the terminator in the 64-byte buffer.
    if (reply && std::fscanf(reply, "%u %63s", &plainPort, address) == 2) {
      plainAddress = "127.0.0.1:" + std::to_string(plainPort);
      peerAddress = address;
    }
    if (reply) fclose(reply);
  }
  ~EchoProcess() {
    // The close must come before waitpid, which would otherwise wait for a process that is still
    // waiting for this end to close.
    if (m_Stdin >= 0) close(m_Stdin);  // the echo side ends when its stdin does
    if (m_Pid > 0) waitpid(m_Pid, nullptr, 0);
  }
  std::string plainAddress, peerAddress;

 private:
  pid_t m_Pid = -1;
  int m_Stdin = -1;
};

class PlainClient {
 public:
  explicit PlainClient(const std::string& address) {
    m_Host = enet_host_create(nullptr, 1, 4, 0, 0);
    uint32_t ip = 0;
    uint16_t port = 0;
    wire::parseAddress(address, 0, &ip, &port, nullptr);
    ENetAddress a;
    a.host = ip;
    a.port = port;
    m_Peer = enet_host_connect(m_Host, &a, 4, 0);
    ENetEvent e;
    // Up to 400 waits of 25 ms, so about ten seconds before the client counts as not connected.
    for (int i = 0; i < 400 && !m_Connected; ++i)
      if (enet_host_service(m_Host, &e, 25) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) m_Connected = true;
  }
  ~PlainClient() {
    enet_peer_disconnect_now(m_Peer, 0);
    enet_host_destroy(m_Host);
  }
  bool Connected() const { return m_Connected; }
  void Send(const std::vector<uint8_t>& data) {
    enet_peer_send(m_Peer, 0, enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(m_Host);
  }
  // ENet has no thread of its own: these service calls also take in acknowledgements and send what
  // is still queued. With nothing coming, the 10000 waits of 1 ms give up after about ten seconds.
  bool Receive() {
    ENetEvent e;
    for (int i = 0; i < 10000; ++i) {
      if (enet_host_service(m_Host, &e, 1) <= 0) continue;
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      enet_packet_destroy(e.packet);
      return true;
    }
    return false;
  }

 private:
  ENetHost* m_Host = nullptr;
  ENetPeer* m_Peer = nullptr;
  bool m_Connected = false;
};

// The same client on the transport. Notices are recorded by Notice under m_Lock, and the calling
// side sleeps on m_Changed until what it waits for is there.
class PeerClient {
 public:
  PeerClient(const std::string& address, uint16_t discoveryPort) {
    PeerSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.broadcastAddress = "127.255.255.255";
    settings.discoveryPort = discoveryPort;
    m_Peer.Initialize([this](PeerMessageId id, const void* m) { Notice(id, m); }, settings);
    PeerApplicationDesc desc;
    desc.application = benchApplication();
    uint32_t handle = 0;
    m_Peer.Connect(desc, address, "", 10000, &handle);
    std::unique_lock lock(m_Lock);
    // Two seconds more than the time given to Connect, so that the transport's own result can come
    // first.
    m_Changed.wait_for(lock, std::chrono::seconds(12), [&] { return m_Done; });
  }
  // The result alone is not enough: Send needs the host's id, which comes from a separate
  // CreatePlayer notice.
  bool Connected() const { return m_Result == PeerResult::Ok && m_HostId != 0; }
  void Send(const std::vector<uint8_t>& data) { m_Peer.SendTo(m_HostId, data.data(), uint32_t(data.size()), kSendGuaranteed); }
  // count round trips, each reply answered from the callback as it comes, as a program on the
  // transport does; false when one did not come.
  bool PingPong(const std::vector<uint8_t>& data, int count) {
    {
      // Set before the first send, so that even the fastest reply finds the count in place.
      std::lock_guard lock(m_Lock);
      m_Message = data;
      m_Exchanges = count;
    }
    // With a count of 20, this sends the first message and Notice the other 19; the 20th reply
    // brings m_Exchanges to 0 and ends the wait.
    Send(data);
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Exchanges == 0; });
  }
  bool Receive() {
    std::unique_lock lock(m_Lock);
    if (!m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Received > 0; })) return false;
    --m_Received;
    return true;
  }

 private:
  void Notice(PeerMessageId id, const void* m) {
    std::lock_guard lock(m_Lock);
    if (id == PeerMessageId::CreatePlayer) {
      PeerPlayerInfo info;
      uint32_t player = static_cast<const PeerPlayerNotice*>(m)->playerId;
      // CreatePlayer also tells of players other than the host, so the flag decides whose id is
      // kept.
      if (m_Peer.GetPeerInfo(player, &info) == PeerResult::Ok && (info.playerFlags & kPlayerHost)) m_HostId = player;
    } else if (id == PeerMessageId::ConnectComplete) {
      m_Result = static_cast<const PeerConnectComplete*>(m)->result;
      m_Done = true;
    } else if (id == PeerMessageId::Receive) {
      // Outside a PingPong m_Exchanges is 0 and the first test keeps it from going negative; the
      // message is then counted for Receive.
      if (m_Exchanges > 0 && --m_Exchanges > 0)
        m_Peer.SendTo(m_HostId, m_Message.data(), uint32_t(m_Message.size()), kSendGuaranteed);
      else
        ++m_Received;
    }
    m_Changed.notify_all();
  }
  PeerObject m_Peer;
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Done = false;
  int32_t m_Result = PeerResult::Unfinished;
  uint32_t m_HostId = 0;
  int m_Received = 0;
  int m_Exchanges = 0;
  std::vector<uint8_t> m_Message;
};

// Binds a port chosen by the system, notes it and lets it go again. Both processes are then given
// it as their discovery port.
uint16_t freePort() {
  ENetAddress a;
  enet_address_set_host_ip(&a, "127.0.0.1");
  a.port = 0;
  ENetHost* h = enet_host_create(&a, 1, 1, 0, 0);
  uint16_t port = h ? h->address.port : 46000;
  if (h) enet_host_destroy(h);
  return port;
}

// Members are built in the order they are declared, and each needs the ones before it: the port
// starts the echo side, whose addresses the clients connect to. They go in reverse, so both
// clients leave before the echo side is told to end.
struct Pair {
  Pair() : echo(port), plain(echo.plainAddress), layer(echo.peerAddress, port) {}
  bool Ready() const { return plain.Connected() && layer.Connected(); }
  uint16_t port = freePort();
  EchoProcess echo;
  PlainClient plain;
  PeerClient layer;
};

void BM_RoundTrip100Bytes(benchmark::State& state) {
  Pair pair;
  if (!pair.Ready()) {
    state.SkipWithError("the echo side did not answer");
    return;
  }
  constexpr int kExchanges = 20;  // a round
  std::vector<uint8_t> message(kSmall, 0x5A);
  auto plainRound = [&] {
    bool ok = true;
    for (int i = 0; i < kExchanges; ++i) {
      pair.plain.Send(message);
      ok &= pair.plain.Receive();
    }
    return ok;
  };
  // One round each that is not counted, so the first samples do not carry the cost of the first
  // exchanges.
  plainRound();
  pair.layer.PingPong(message, kExchanges);
  std::vector<double> plainUs, layerUs;
  for (auto _ : state) {
    bool ok = true;
    // From milliseconds a round to microseconds a round trip: a round of 3 ms gives 1000 * 3 / 20
    // = 150.
    plainUs.push_back(1000 * benchMilliseconds([&] { ok &= plainRound(); }) / kExchanges);
    layerUs.push_back(1000 * benchMilliseconds([&] { ok &= pair.layer.PingPong(message, kExchanges); }) / kExchanges);
    if (!ok) {
      state.SkipWithError("a reply did not come");
      return;
    }
  }
  double plain = benchMedian(plainUs), layer = benchMedian(layerUs);
  state.counters["plain_enet_us"] = plain;
  state.counters["transport_us"] = layer;
  // For times the plain figure is on top, for throughput the transport's. Either way a ratio above
  // 1 means that the transport is faster.
  state.counters["speed_vs_plain"] = plain / layer;
  std::printf("round trip of %u reliable bytes: plain ENet %.1f us, the transport %.1f us: %.2fx plain ENet's speed\n",
              kSmall, plain, layer, plain / layer);
}

void BM_Throughput8KBytes(benchmark::State& state) {
  Pair pair;
  if (!pair.Ready()) {
    state.SkipWithError("the echo side did not answer");
    return;
  }
  std::vector<uint8_t> message(kLarge);
  for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 7 + 1);
  std::vector<double> plainMs, layerMs;
  for (auto _ : state) {
    bool ok = true;
    plainMs.push_back(benchMilliseconds([&] {
      // The whole burst is handed over before the wait, and the clock stops only at the
      // acknowledgement, so the time covers delivery and not just queueing.
      for (int i = 0; i < kBurst; ++i) pair.plain.Send(message);
      ok &= pair.plain.Receive();
    }));
    layerMs.push_back(benchMilliseconds([&] {
      for (int i = 0; i < kBurst; ++i) pair.layer.Send(message);
      ok &= pair.layer.Receive();
    }));
    if (!ok) {
      state.SkipWithError("an acknowledgement did not come");
      return;
    }
  }
  double bytes = double(kBurst) * kLarge;
  // Bytes per millisecond over 1000 are megabytes per second: 1,638,400 bytes in 10 ms make
  // 163.84.
  double plain = bytes / benchMedian(plainMs) / 1000, layer = bytes / benchMedian(layerMs) / 1000;  // MB/s
  state.counters["plain_enet_MBps"] = plain;
  state.counters["transport_MBps"] = layer;
  state.counters["throughput_vs_plain"] = layer / plain;
  std::printf("%d reliable messages of %u bytes: plain ENet %.1f MB/s, the transport %.1f MB/s: %.2fx plain ENet's\n",
              kBurst, kLarge, plain, layer, layer / plain);
}

// Each iteration adds one sample to either side's median, here from 20 round trips each.
BENCHMARK(BM_RoundTrip100Bytes)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Throughput8KBytes)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before benchmark::Initialize, since --echo is this program's own argument and the
  // child is to run no benchmarks.
  if (argc == 3 && std::strcmp(argv[1], "--echo") == 0) return runEcho(uint16_t(std::atoi(argv[2])));
  enet_initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
