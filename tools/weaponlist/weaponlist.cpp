// weaponlist: writes the binary weapon files from reviewable text (README.md): the weapon type
// list, the gun type list and the ballistic drag table.
//
//   weaponlist <text> <output file>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "WeaponListLayout.h"

namespace {

// One 'Key = value' statement. Its line number travels with it, so a bad value found much later,
// while the bytes are being built, is still reported at its place in the text.
struct Line {
  int number;
  std::string key, value;
};

// A bracketed heading opens a record. Only the heading's line number is kept; the text inside the
// brackets is dropped.
struct Record {
  int line;
  std::vector<Line> keys;
};

// The parsed text. For weapons and guns the records are filled and the table stays empty; for
// ballistic it is the other way round.
struct Source {
  std::string path;
  std::string kind;  // weapons, guns or ballistic
  std::vector<Record> records;
  std::vector<Line> table;  // the ballistic table's keys
};

[[noreturn]] void fail(const Source& s, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", s.path.c_str(), line, what.c_str());
  std::exit(1);
}

// Text of nothing but blanks gives an empty string. Carriage returns count as blanks because the
// source is opened in binary mode and may have CRLF line ends.
std::string trim(const std::string& t) {
  size_t a = t.find_first_not_of(" \t\r"), b = t.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

Source readSource(const char* path) {
  Source s;
  s.path = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(s, 0, "cannot be read");
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    // A '#' cuts the line wherever it stands, even inside a value, so a text field cannot contain
    // one.
    size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    text = trim(text);
    if (text.empty()) continue;
    // The kind has to be known before any other statement, since it decides whether headings are
    // allowed and where keys are stored.
    if (s.kind.empty()) {
      if (text.rfind("list ", 0) != 0) fail(s, n, "the first statement must be 'list weapons|guns|ballistic'");
      s.kind = trim(text.substr(5));
      if (s.kind != "weapons" && s.kind != "guns" && s.kind != "ballistic") fail(s, n, "unknown list '" + s.kind + "'");
      continue;
    }
    if (text[0] == '[') {
      if (s.kind == "ballistic") fail(s, n, "a ballistic table has no records");
      s.records.push_back({n, {}});
      continue;
    }
    // The first '=' splits the line, so a value may itself contain more of them.
    size_t eq = text.find('=');
    if (eq == std::string::npos) fail(s, n, "expected 'Key = value'");
    Line l{n, trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
    if (s.kind == "ballistic")
      s.table.push_back(l);
    else if (s.records.empty())
      fail(s, n, "a key before the first [record]");
    else
      s.records.back().keys.push_back(l);
  }
  if (s.kind.empty()) fail(s, 0, "no 'list' statement");
  return s;
}

// Splits at commas, blanks and tabs. The comma added at the end flushes the last word, and empty
// words are dropped: "1, 2  3" gives three words and "1,,2" gives two.
std::vector<std::string> numbers(const std::string& value) {
  std::vector<std::string> out;
  std::string word;
  for (char c : value + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// Stores the low byte first whatever the host's byte order: 0x1234 over two bytes becomes 34 12.
// Higher bytes are cut off, which also suits negative numbers: -2 as a 16-bit field becomes FE FF.
void putLE(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bits rather than converting the value: 1.0f gives 0x3F800000.
uint32_t floatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The whole word must be used up by the conversion, so "1.5x" is refused. errno is cleared first
// because strtof sets it on a range error but does not reset it on success.
float parseFloat(const Source& s, const Line& l, const std::string& word) {
  char* end = nullptr;
  errno = 0;
  float f = std::strtof(word.c_str(), &end);
  if (*end || errno || !std::isfinite(f)) fail(s, l.number, l.key + ": '" + word + "' is not a finite number");
  return f;
}

// Both limits are inclusive. Base 0 lets the text use C prefixes: "0x10" is 16, and "010" is octal
// 8.
long long parseInteger(const Source& s, const Line& l, const std::string& word, long long lo, long long hi) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(word.c_str(), &end, 0);
  if (*end || errno || v < lo || v > hi) fail(s, l.number, l.key + ": '" + word + "' is not a number in range");
  return v;
}

// Here 'at' is the start of the record and the field's own offset is added to it. The record is
// already zeroed, so a value list shorter than the field leaves zeros in the rest.
void writeField(const Source& s, const Line& l, const ListField& f, std::vector<uint8_t>& out, size_t at) {
  at += f.fileOffset;
  if (f.type == LIST_TEXT) {
    // Keeps at least one zero byte behind the text: a field of 16 bytes takes up to 15 characters.
    if (l.value.size() >= f.count) fail(s, l.number, l.key + ": at most " + std::to_string(f.count - 1) + " characters");
    std::memcpy(out.data() + at, l.value.data(), l.value.size());
    return;
  }
  std::vector<std::string> words = numbers(l.value);
  if (words.size() > f.count) fail(s, l.number, l.key + ": at most " + std::to_string(f.count) + " numbers");
  for (size_t k = 0; k < words.size(); ++k) {
    switch (f.type) {
      case LIST_F32: putLE(out, at + 4 * k, floatBits(parseFloat(s, l, words[k])), 4); break;
      case LIST_I16: putLE(out, at + 2 * k, static_cast<uint32_t>(parseInteger(s, l, words[k], -32768, 32767)), 2); break;
      case LIST_U8: putLE(out, at + k, static_cast<uint32_t>(parseInteger(s, l, words[k], 0, 255)), 1); break;
      case LIST_U32: putLE(out, at + 4 * k, static_cast<uint32_t>(parseInteger(s, l, words[k], 0, 0xFFFFFFFFLL)), 4); break;
      default:
        putLE(out, at + 4 * k, static_cast<uint32_t>(parseInteger(s, l, words[k], INT32_MIN, INT32_MAX)), 4);
        break;
    }
  }
}

// Searches the spans in order, ignoring case, and returns the first match, or null when no span
// has the key.
const ListField* findField(const ListFieldSpan* parts, int n, const std::string& key) {
  for (int p = 0; p < n; ++p)
    for (int i = 0; i < parts[p].count; ++i)
      if (strcasecmp(parts[p].fields[i].key, key.c_str()) == 0) return &parts[p].fields[i];
  return nullptr;
}

void writeRecord(const Source& s, const Record& r, const ListFieldSpan* parts, int n, std::vector<uint8_t>& out,
                 size_t at) {
  // Keys may come in any order, and a repeated key writes over the earlier one. Kind is passed
  // over because weapons() has to read it before the record's size is known.
  for (const Line& l : r.keys) {
    if (strcasecmp(l.key.c_str(), "Kind") == 0) continue;
    const ListField* f = findField(parts, n, l.key);
    if (!f) fail(s, l.number, "'" + l.key + "' is not a field of this record");
    writeField(s, l, *f, out, at);
  }
}

// Four bytes in front of the records: a 16-bit count, then a 16-bit version.
std::vector<uint8_t> header(size_t count, int version) {
  std::vector<uint8_t> out(4, 0);
  putLE(out, 0, static_cast<uint32_t>(count), 2);
  putLE(out, 2, static_cast<uint32_t>(version), 2);
  return out;
}

std::vector<uint8_t> weapons(const Source& s) {
  if (s.records.size() > 32767) fail(s, 0, "more than 32767 records");
  std::vector<uint8_t> out = header(s.records.size(), WEAPON_LIST_VERSION);
  for (const Record& r : s.records) {
    // Kind is looked up ahead of the other keys, as it selects both the layout and the size of the
    // record. Without the key it is 0; if it is repeated, the last one counts.
    int kind = 0;
    for (const Line& l : r.keys)
      if (strcasecmp(l.key.c_str(), "Kind") == 0) kind = static_cast<int>(parseInteger(s, l, l.value, 0, STORE_KIND_COUNT - 1));
    ListFieldSpan parts[3];
    int n = wpnRecordLayout(kind, parts);
    size_t at = out.size();
    // Adds four bytes for the leading kind and then the record itself, all zero, so fields absent
    // from the text are written as 0.
    out.resize(at + 4 + wpnRecordSize(kind), 0);
    putLE(out, at, static_cast<uint32_t>(kind), 4);
    // The kind is stored a second time inside the record, at an offset counted from behind the
    // four leading bytes, as the field offsets are.
    putLE(out, at + 4 + WEAPON_RECORD_KIND_OFFSET, static_cast<uint32_t>(kind), 4);
    writeRecord(s, r, parts, n, out, at + 4);
  }
  return out;
}

// Gun records have one fixed size and no leading kind, so record i starts at byte 4 + i *
// GUN_RECORD_SIZE.
std::vector<uint8_t> guns(const Source& s) {
  if (s.records.size() > 32767) fail(s, 0, "more than 32767 records");
  std::vector<uint8_t> out = header(s.records.size(), GUN_LIST_VERSION);
  ListFieldSpan layout = wpnGunLayout();
  for (const Record& r : s.records) {
    size_t at = out.size();
    out.resize(at + GUN_RECORD_SIZE, 0);
    writeRecord(s, r, &layout, 1, out, at);
  }
  return out;
}

std::vector<uint8_t> ballistic(const Source& s) {
  float step = 0.0f, start = 0.0f;
  std::vector<float> values;
  for (const Line& l : s.table) {
    if (strcasecmp(l.key.c_str(), "Step") == 0) {
      step = parseFloat(s, l, l.value);
    } else if (strcasecmp(l.key.c_str(), "Start") == 0) {
      start = parseFloat(s, l, l.value);
    } else if (strcasecmp(l.key.c_str(), "Values") == 0) {
      // Several Values lines add up in the order of the text, so a long table can be split over
      // lines.
      for (const std::string& w : numbers(l.value)) values.push_back(parseFloat(s, l, w));
    } else {
      fail(s, l.number, "'" + l.key + "' is not Step, Start or Values");
    }
  }
  // A missing Step is still 0 here and is refused as well.
  if (!(step > 0.0f)) fail(s, 0, "Step must be above 0");
  if (values.empty()) fail(s, 0, "no Values");
  // A 12-byte head of count, step and start, then the values as 4-byte floats: three values make
  // 24 bytes.
  std::vector<uint8_t> out(12 + 4 * values.size(), 0);
  putLE(out, 0, static_cast<uint32_t>(values.size()), 4);
  putLE(out, 4, floatBits(step), 4);
  putLE(out, 8, floatBits(start), 4);
  for (size_t i = 0; i < values.size(); ++i) putLE(out, 12 + 4 * i, floatBits(values[i]), 4);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: weaponlist <text> <output file>\n");
    return 2;
  }
  Source s = readSource(argv[1]);
  std::vector<uint8_t> bytes = s.kind == "weapons" ? weapons(s) : s.kind == "guns" ? guns(s) : ballistic(s);
  // The bytes go to a neighbouring file that is then renamed over the target, so a failed write
  // leaves an existing output as it was. The inner scope closes the stream before the rename.
  std::string temporary = std::string(argv[2]) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "weaponlist: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "weaponlist: cannot replace %s\n", argv[2]);
    return 1;
  }
  return 0;
}
