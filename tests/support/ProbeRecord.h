// The end-to-end probes' records in the debug log, one a line:
//     Flightprobe: <kind> key=value key=value ...
// A kind is one word (letters, digits, '-'); a key carries its unit in its name (x_m,
// heading_deg, airspeed_mps, time_s; none for counts, ids and frames). A value is a number, a
// word, a comma list, or a text in double quotes with \" and \\ escaped. The probe writes
// with ProbeLine, the tests read with probeRecords: the format lives only here.
#pragma once
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::string_view kProbePrefix = "Flightprobe: ";

// One record, written field by field; text() is the whole line without its end.
class ProbeLine {
 public:
  explicit ProbeLine(std::string_view kind) : m_Text(kProbePrefix) { m_Text += kind; }
  ProbeLine& add(std::string_view key, int value) { return Field(key, std::to_string(value)); }
  ProbeLine& add(std::string_view key, long value) { return Field(key, std::to_string(value)); }
  // A number with a fixed count of decimals, as the records' readers compare it.
  ProbeLine& add(std::string_view key, double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return Field(key, text);
  }
  // A number of any size with a count of significant digits (a drag per metre).
  ProbeLine& addGeneral(std::string_view key, double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return Field(key, text);
  }
  ProbeLine& add(std::string_view key, bool value) { return Field(key, value ? "1" : "0"); }
  // Texts come from data (type and mission names): quoted when they are not one plain word.
  ProbeLine& add(std::string_view key, std::string_view text) {
    bool plain = !text.empty();
    for (char c : text) plain = plain && c > ' ' && c != '"' && c != '\\' && c != '=' && c != ',';
    if (plain) return Field(key, text);
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c == '\n' || c == '\r' ? ' ' : c;
    }
    return Field(key, quoted + "\"");
  }
  ProbeLine& add(std::string_view key, const char* text) { return add(key, std::string_view(text ? text : "")); }
  ProbeLine& add(std::string_view key, const std::vector<int>& list) {
    std::string text;
    for (int v : list) text += (text.empty() ? "" : ",") + std::to_string(v);
    return Field(key, text.empty() ? "\"\"" : text);
  }
  const std::string& text() const { return m_Text; }

 private:
  ProbeLine& Field(std::string_view key, std::string_view value) {
    m_Text += ' ';
    m_Text += key;
    m_Text += '=';
    m_Text += value;
    return *this;
  }
  std::string m_Text;
};

// One record read back. A key it lacks, or a value that is not the number asked for, throws
// naming both, so a test fails saying which record missed what.
struct ProbeRecord {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string line;  // as logged from the prefix on, for a failure's message

  const std::string* find(std::string_view key) const {
    for (const auto& [k, v] : fields)
      if (k == key) return &v;
    return nullptr;
  }
  bool has(std::string_view key) const { return find(key) != nullptr; }
  const std::string& text(std::string_view key) const {
    if (const std::string* v = find(key)) return *v;
    throw std::out_of_range("probe record " + kind + " has no " + std::string(key));
  }
  double number(std::string_view key) const {
    return Convert<double>(key, [](const std::string& v, size_t* used) { return std::stod(v, used); });
  }
  int integer(std::string_view key) const {
    return Convert<int>(key, [](const std::string& v, size_t* used) { return std::stoi(v, used); });
  }
  std::vector<int> integers(std::string_view key) const {
    std::vector<int> list;
    const std::string& v = text(key);
    for (size_t at = 0; at < v.size();) {
      size_t end = v.find(',', at);
      if (end == std::string::npos) end = v.size();
      ProbeRecord one{kind, {{std::string(key), v.substr(at, end - at)}}, line};
      list.push_back(one.integer(key));
      at = end + 1;
    }
    return list;
  }
  // For picking records out of a list: does the field hold this value as written?
  bool is(std::string_view key, std::string_view value) const {
    const std::string* v = find(key);
    return v && *v == value;
  }
  bool is(std::string_view key, int value) const { return is(key, std::to_string(value)); }

 private:
  // The whole value must be the number: "1.5e" or "12abc" is a fault of the writer.
  template <class T, class Parse>
  T Convert(std::string_view key, Parse parse) const {
    const std::string& v = text(key);
    size_t used = 0;
    T out{};
    try {
      out = parse(v, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != v.size()) throw std::invalid_argument("probe record " + kind + ": " + std::string(key) + "=" + v);
    return out;
  }
};

// The record a line holds, if it holds one: the prefix may stand after the log's own header.
inline bool parseProbeLine(std::string_view line, ProbeRecord* out) {
  const size_t at = line.find(kProbePrefix);
  if (at == std::string_view::npos) return false;
  std::string_view whole = line.substr(at);
  while (!whole.empty() && (whole.back() == '\r' || whole.back() == '\n')) whole.remove_suffix(1);
  std::string_view rest = whole.substr(kProbePrefix.size());
  ProbeRecord r;
  r.line = std::string(whole);
  size_t i = 0;
  while (i < rest.size() && rest[i] != ' ') ++i;
  r.kind = std::string(rest.substr(0, i));
  for (char c : r.kind)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
  if (r.kind.empty()) return false;
  while (i < rest.size()) {
    if (rest[i] != ' ') return false;
    const size_t key = ++i;
    while (i < rest.size() && rest[i] != '=' && rest[i] != ' ') ++i;
    if (i >= rest.size() || rest[i] != '=' || i == key) return false;
    std::string name(rest.substr(key, i - key)), value;
    ++i;
    if (i < rest.size() && rest[i] == '"') {
      for (++i;; ++i) {
        if (i >= rest.size()) return false;
        if (rest[i] == '"') break;
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        value += rest[i];
      }
      ++i;
    } else {
      while (i < rest.size() && rest[i] != ' ') value += rest[i++];
    }
    r.fields.emplace_back(std::move(name), std::move(value));
  }
  *out = std::move(r);
  return true;
}

// Every record of a kind in a log, in the order written; every record when kind is empty. Lines
// that are not records (the other modules' lines) are skipped.
inline std::vector<ProbeRecord> probeRecords(std::string_view log, std::string_view kind = {}) {
  std::vector<ProbeRecord> records;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string_view::npos) end = log.size();
    ProbeRecord r;
    if (parseProbeLine(log.substr(at, end - at), &r) && (kind.empty() || r.kind == kind)) records.push_back(std::move(r));
    at = end + 1;
  }
  return records;
}

// Those of a kind whose field holds a value: the second shot key's record, a member's.
inline std::vector<ProbeRecord> probeRecords(std::string_view log, std::string_view kind, std::string_view key, int value) {
  std::vector<ProbeRecord> records = probeRecords(log, kind);
  std::erase_if(records, [&](const ProbeRecord& r) { return !r.is(key, value); });
  return records;
}
