// An auto-reset event: Set wakes one wait (or the next one), which clears it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace netlink {

class NetEvent {
 public:
  void Set() {
    std::lock_guard lock(m_Lock);
    m_Set = true;
    m_Changed.notify_one();
  }
  void Reset() {
    std::lock_guard lock(m_Lock);
    m_Set = false;
  }
  // True when it was set within the time; every wait of the layer is bounded.
  bool Wait(uint32_t ms) {
    std::unique_lock lock(m_Lock);
    bool set = m_Changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_Set; });
    m_Set = false;
    return set;
  }

 private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Set = false;
};

}  // namespace netlink
