// strc: builds a text table (.STR) from a text source.
//
//   strc SOURCE.txt OUTPUT.STR
//
// The source has one text a line: a define name, white space, and the text in
// double quotes. Blank lines and lines starting with '#' are skipped. Inside the
// quotes: \" \\ \n \r \t and \xHH; the source is UTF-8 and the table takes the
// Windows-1252 bytes of its characters.
//
//   # the title screen
//   TXT_MENU_PRESS_KEY   "Press a key"
//   TXT_MENU_EMPTY       ""
//
// Output, all integers 32-bit little-endian: the size T of the text block, the
// define count N, N define names of 32 bytes (zero-padded, at most 31
// characters), then the texts, each with its zero, in define order.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kDefineSize = 32;

struct Entry {
  std::string define;
  std::string text;  // Windows-1252 bytes
};

// Windows-1252 of the code points 0x80..0x9F holds; the rest of 0xA0..0xFF is Latin-1.
int CodePage1252(uint32_t cp) {
  static const uint16_t k80[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (k80[i] && k80[i] == cp) return 0x80 + i;
  return -1;
}

// One UTF-8 character at text[i]; its code point, or -1 for a bad sequence.
long DecodeUtf8(const std::string& text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return -1;
  long cp = extra ? lead & (0x3F >> extra) : lead;
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

bool Fail(const std::string& where, const std::string& why) {
  fprintf(stderr, "strc: %s: %s\n", where.c_str(), why.c_str());
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The quoted text starting at line[i] (the opening quote), into 1252 bytes.
bool ParseText(const std::string& line, size_t i, const std::string& where, std::string* out) {
  ++i;
  while (i < line.size() && line[i] != '"') {
    char c = line[i];
    if (c == '\\') {
      if (i + 1 >= line.size()) return Fail(where, "a backslash ends the line");
      char e = line[i + 1];
      i += 2;
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'x': {
          int hi = i < line.size() ? HexDigit(line[i]) : -1;
          int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          if (hi < 0 || lo < 0) return Fail(where, "\\x needs two hex digits");
          if (hi == 0 && lo == 0) return Fail(where, "\\x00 would end the text");
          *out += static_cast<char>(hi * 16 + lo);
          i += 2;
          break;
        }
        default: return Fail(where, std::string("unknown escape \\") + e);
      }
      continue;
    }
    long cp = DecodeUtf8(line, i);
    if (cp < 0) return Fail(where, "not UTF-8");
    int byte = CodePage1252(static_cast<uint32_t>(cp));
    if (byte < 0) return Fail(where, "a character that Windows-1252 does not have");
    *out += static_cast<char>(byte);
  }
  if (i >= line.size()) return Fail(where, "the text has no closing quote");
  for (size_t k = i + 1; k < line.size(); ++k)
    if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r') return Fail(where, "text after the closing quote");
  return true;
}

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool ParseSource(const char* path, std::vector<Entry>* entries) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot be read");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string where = std::string(path) + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    size_t end = line.find_first_of(" \t\"", i);
    Entry entry;
    entry.define = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (entry.define.empty()) return Fail(where, "a text without a define name");
    if (entry.define.size() >= kDefineSize) return Fail(where, "the define name is longer than 31 characters");
    for (const Entry& e : *entries)
      if (SameNoCase(e.define, entry.define)) return Fail(where, "define " + entry.define + " appears twice");
    size_t quote = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
    if (quote == std::string::npos || line[quote] != '"') return Fail(where, "expected a quoted text after the name");
    if (!ParseText(line, quote, where, &entry.text)) return false;
    entries->push_back(entry);
  }
  return true;
}

void PutLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool WriteTable(const char* path, const std::vector<Entry>& entries) {
  std::string block;
  for (const Entry& e : entries) block += e.text + '\0';
  std::string bytes;
  PutLE32(bytes, static_cast<uint32_t>(block.size()));
  PutLE32(bytes, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    std::string name = e.define;
    name.resize(kDefineSize, '\0');
    bytes += name;
  }
  bytes += block;
  // Complete or not at all: a failed build never leaves half a table.
  std::string temporary = std::string(path) + ".new";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) return Fail(path, "cannot be written");
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temporary.c_str(), path) != 0) {
    remove(temporary.c_str());
    return Fail(path, "cannot be written");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: strc SOURCE.txt OUTPUT.STR\n");
    return 2;
  }
  std::vector<Entry> entries;
  if (!ParseSource(argv[1], &entries)) return 1;
  return WriteTable(argv[2], entries) ? 0 : 1;
}
