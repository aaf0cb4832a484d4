/*
 * Reads tuning options from one line of text, as key=value words parted by blanks or semicolons.
 * Every word is applied to a copy, which replaces the caller's settings only after the last word
 * has passed, so a failed call changes nothing but the error text. A key given twice takes its
 * last value.
 */
#include <cstdlib>
#include <sstream>

#include "Peer.h"
#include "PeerWire.h"

namespace peer {

namespace {
// Digits alone pass, so no sign or blank reaches strtoull. Ten digits are enough for 4294967295
// and cannot overflow v. out is written only on success.
bool number(const std::string& text, uint32_t max, uint32_t* out) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (v > max) return false;
  *out = uint32_t(v);
  return true;
}

// "a" or "a,b"
bool pair(const std::string& text, uint32_t max, uint32_t* a, uint32_t* b) {
  size_t comma = text.find(',');
  // Without a comma b is not touched, so the value the caller put there stands.
  if (comma == std::string::npos) return number(text, max, a);
  return number(text.substr(0, comma), max, a) && number(text.substr(comma + 1), max, b);
}
}  // namespace

bool peerParseSettings(const char* text, PeerSettings* settings, std::string* error) {
  std::string all = text ? text : "";
  for (char& c : all)
    if (c == ';') c = ' ';
  std::istringstream words(all);
  std::string word;
  PeerSettings s = *settings;
  while (words >> word) {
    size_t eq = word.find('=');
    std::string key = eq == std::string::npos ? word : word.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    uint32_t a = 0, b = 0;
    bool ok = true;
    if (key == "port") {
      ok = number(value, 65535, &a) && a != 0;
      s.discoveryPort = uint16_t(a);
    } else if (key == "bind" || key == "broadcast") {
      uint32_t ip;
      uint16_t port;
      ok = wire::parseAddress(value, 0, &ip, &port, nullptr) && port == 0;
      (key == "bind" ? s.bindAddress : s.broadcastAddress) = value;
    } else if (key == "timeout") {
      // Keeps the present maximum when one number is given: if that is 8000, "timeout=9000" fails
      // because b is below a, while "timeout=9000,12000" passes.
      b = s.linkTimeoutMaxMs;
      ok = pair(value, 600000, &a, &b) && a > 0 && b >= a;
      s.linkTimeoutMinMs = a;
      s.linkTimeoutMaxMs = b;
    } else if (key == "drop") {
      ok = number(value, 100, &s.faults.dropPercent);
    } else if (key == "delay") {
      b = s.faults.delayMs;
      ok = pair(value, 100, &a, &b) && b <= 10000;
      s.faults.delayPercent = a;
      s.faults.delayMs = b;
    } else if (key == "reorder") {
      ok = number(value, 100, &s.faults.reorderPercent);
    } else if (key == "seed") {
      ok = number(value, 0xFFFFFFFFu, &s.faults.seed);
    } else {
      if (error) *error = "unknown peer setting \"" + key + "\"";
      return false;
    }
    if (!ok) {
      if (error) *error = "bad value in peer setting \"" + word + "\"";
      return false;
    }
  }
  *settings = s;
  return true;
}

}  // namespace peer
