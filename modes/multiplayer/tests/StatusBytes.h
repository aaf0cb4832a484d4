// A player's 20-byte status block as the layer carries it, for a test's other players.
#pragma once
#include <cstdint>
#include <vector>

#include "interfaces/multiplayer.h"

inline std::vector<uint8_t> statusBytes(int32_t status, int16_t kills = 0, int16_t losses = 0, int32_t score = 0) {
  MpPlayerStatus s{};
  s.status = status;
  s.kills = kills;
  s.losses = losses;
  s.score = score;
  auto* p = reinterpret_cast<const uint8_t*>(&s);
  return {p, p + sizeof s};
}
