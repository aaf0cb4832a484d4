/*
 * Keeps a recording module's script and writes its calls to a shared trace file. recLoadScript
 * feeds the script line by line to ScriptReader, which fills g_Ops with answers and texts and
 * g_Unregistered with the tags to leave out. Recorders then draw on these tables through
 * recNextAnswer and recCopyScriptedText. The trace is also read back: it tells how many answers an
 * operation has already used before a reload. g_Lock guards both tables and the writing of trace
 * lines.
 */
#include "Recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>
#include "shell/Switches.h"

namespace {

struct OpScript {
  std::vector<RecAnswer> answers;
  // Index of the next answer. It may run past the end, where the last answer repeats, and it
  // starts at the count found in the trace.
  size_t calls = 0;
  bool hasText = false;
  std::string text;
};

// Callers may be on any thread (menu messages are posted from the network thread).
std::recursive_mutex g_Lock;
// Keyed by the recorder's address and the operation's index, so an alias tag that resolves to the
// same recorder shares its answers and count.
std::map<std::pair<const RecTagInfo*, int>, OpScript> g_Ops;
std::vector<std::string> g_Unregistered;

// Calls of an op already in the trace: a module freed and loaded again (the
// menu framework, each menu phase) goes on with the answers where it left off.
size_t earlierCalls(const char* tag, const char* op) {
  const char* path = switchText(KeshSwitch::RecordTrace);
  if (!path || !*path) return 0;
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  // The bracket ends the name, so counting mnuRun does not take in a longer name that begins with
  // it.
  std::string prefix = std::string(tag) + " " + op + "(";
  size_t n = 0;
  char line[4096];
  while (fgets(line, sizeof line, f))
    if (strncmp(line, prefix.c_str(), prefix.size()) == 0) ++n;
  fclose(f);
  return n;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

bool hasWord(const char* list, const std::string& word) {
  for (const std::string& w : words(list))
    if (w == word) return true;
  return false;
}

// A head that some other recording module answers for is that module's business.
bool otherModuleOwns(const std::string& head) {
  for (int i = 0; i < g_RecModuleCount; ++i)
    if (head == g_RecModules[i].name || hasWord(g_RecModules[i].tags, head)) return true;
  return false;
}

// Base 0 reads 0x10 as 16 and a leading 0 as octal. The whole word must be used up, so 1.5 fails
// at the point. errno is cleared first because strtoll sets it on overflow but does not reset it.
bool parseInteger(const std::string& w, long long& out) {
  const char* s = w.c_str();
  char* end = nullptr;
  errno = 0;
  out = strtoll(s, &end, 0);
  return end != s && *end == 0 && errno == 0;
}

bool parseReal(const std::string& w, double& out) {
  const char* s = w.c_str();
  char* end = nullptr;
  out = strtod(s, &end);
  return end != s && *end == 0;
}

class ScriptReader {
 public:
  ScriptReader(const char* module, const char* tags) : m_Module(module), m_Tags(tags) {}

  void Line(int number, const std::string& raw) {
    m_Number = number;
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return;
    size_t eq = line.find('=');
    // Without '=' eq is npos and substr takes the whole line, so the head can still be checked;
    // the missing '=' is then reported by the line's owner alone.
    std::vector<std::string> left = words(line.substr(0, eq));
    if (left.empty()) return Error("expected a tag or a module name first");
    const std::string& head = left[0];
    bool mine = head == m_Module || hasWord(m_Tags, head);
    if (!mine) {
      // Modules read the same script, so a line for another known module is passed over in
      // silence. A head that nobody owns is reported by each module that loads the script.
      if (!otherModuleOwns(head)) Error("unknown tag or module '" + head + "'");
      return;
    }
    if (eq == std::string::npos) return Error("expected '='");
    std::string right = trim(line.substr(eq + 1));
    if (head == m_Module)
      Register(left, right);
    else
      Operation(left, right);
  }

 private:
  void Error(const std::string& reason) {
    recTraceLine("script error line " + std::to_string(m_Number) + ": " + reason);
  }

  void Register(const std::vector<std::string>& left, const std::string& right) {
    if (left.size() != 3 || left[1] != "register")
      return Error("expected '" + m_Module + " register TAG = 0|1'");
    if (!hasWord(m_Tags, left[2])) return Error(m_Module + " does not register " + left[2]);
    if (right != "0" && right != "1") return Error("register takes 0 or 1, not '" + right + "'");
    // Removing the tag first avoids duplicates and lets a later line win: 0 and then 1 leaves the
    // tag registered.
    std::erase(g_Unregistered, left[2]);
    if (right == "0") g_Unregistered.push_back(left[2]);
  }

  void Operation(const std::vector<std::string>& left, const std::string& right) {
    bool text = left.size() == 3 && left[2] == "text";
    if (left.size() != 2 && !text) return Error("expected 'TAG op = answers' or 'TAG op text = text'");
    const RecTagInfo* tag = recFindTag(left[0].c_str(), nullptr);
    if (!tag) return Error("no recorder for " + left[0]);
    const std::string& name = left[1];
    std::vector<int> ops;
    for (int i = 0; i < tag->opCount; ++i)
      if (name == tag->ops[i].name) ops.push_back(i);
    if (ops.empty()) return Error(left[0] + " has no operation '" + name + "'");
    if (text) {
      // The matching slots are checked before a text is stored, so a refused line changes nothing.
      for (int op : ops)
        if (tag->ops[op].textArg < 0) return Error(name + " has no char* buffer with a size");
      for (int op : ops) {
        OpScript& s = g_Ops[{tag, op}];
        s.hasText = true;
        s.text = right;
      }
      return;
    }
    std::vector<std::string> values = words(right);
    if (values.empty()) return Error("no answers after '='");
    for (int op : ops) {
      std::vector<RecAnswer> answers;
      switch (tag->ops[op].resultKind) {
        case RecNothing:
          return Error(name + " returns nothing");
        case RecPointer:
          return Error(name + " answers a pointer, always null");
        case RecRecord:
          return Error(name + " answers a record, always empty");
        default:
          break;
      }
      bool real = tag->ops[op].resultKind == RecReal;
      for (const std::string& v : values) {
        RecAnswer a{0, 0.0};
        bool ok = real ? parseReal(v, a.real) : parseInteger(v, a.integer);
        if (!ok) return Error("bad " + std::string(real ? "number" : "integer") + " '" + v + "'");
        answers.push_back(a);
      }
      OpScript& s = g_Ops[{tag, op}];
      s.answers = std::move(answers);
      // The recorder's own tag is used because the trace prints that one: a script line for TX2
      // counts calls traced as TXT.
      s.calls = earlierCalls(tag->tag, tag->ops[op].name);
    }
  }

  std::string m_Module;
  const char* m_Tags;
  int m_Number = 0;
};

}  // namespace

void recTraceLine(const std::string& line) {
  const char* path = switchText(KeshSwitch::RecordTrace);
  if (!path || !*path) return;
  std::lock_guard<std::recursive_mutex> lock(g_Lock);
  // Opened for every line, so the lines of several modules land in call order.
  FILE* f = fopen(path, "a");
  if (!f) return;
  fputs(line.c_str(), f);
  fputc('\n', f);
  fclose(f);
}

void recLoadScript(const char* moduleName, const char* tags) {
  recClearScript();
  const char* path = switchText(KeshSwitch::RecordScript);
  if (!path || !*path) return;
  // A script error met under this lock calls recTraceLine, which takes the lock again; the mutex
  // is recursive for that reason.
  std::lock_guard<std::recursive_mutex> lock(g_Lock);
  FILE* f = fopen(path, "rb");
  if (!f) {
    recTraceLine(std::string("script error line 0: cannot open ") + path);
    return;
  }
  ScriptReader reader(moduleName, tags);
  std::string line;
  int number = 1;
  int c;
  while ((c = fgetc(f)) != EOF) {
    if (c == '\n') {
      reader.Line(number++, line);
      line.clear();
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) reader.Line(number, line);
  fclose(f);
}

void recClearScript() {
  std::lock_guard<std::recursive_mutex> lock(g_Lock);
  // Swapping with empty temporaries frees the storage at once; clear() on the vector would keep
  // its capacity.
  std::map<std::pair<const RecTagInfo*, int>, OpScript>().swap(g_Ops);
  std::vector<std::string>().swap(g_Unregistered);
}

int recShouldRegister(const char* tag) {
  std::lock_guard<std::recursive_mutex> lock(g_Lock);
  for (const std::string& t : g_Unregistered)
    if (t == tag) return 0;
  return 1;
}

// With answers 0 1 the calls get 0, 1, 1: the index stops at the last entry while the count goes
// on. Without answers out is left untouched.
int recNextAnswer(const RecTagInfo& tag, int op, RecAnswer* out) {
  std::lock_guard<std::recursive_mutex> lock(g_Lock);
  auto it = g_Ops.find({&tag, op});
  if (it == g_Ops.end() || it->second.answers.empty()) return 0;
  OpScript& s = it->second;
  *out = s.answers[s.calls < s.answers.size() ? s.calls : s.answers.size() - 1];
  ++s.calls;
  return 1;
}

void recCopyScriptedText(const RecTagInfo& tag, int op, char* buffer, long long size) {
  std::lock_guard<std::recursive_mutex> lock(g_Lock);
  auto it = g_Ops.find({&tag, op});
  if (it == g_Ops.end() || !it->second.hasText || !buffer || size <= 0) return;
  const std::string& text = it->second.text;
  // One byte is kept for the terminator, so "Debrief Screen" into size 8 gives "Debrief". size is
  // above 0 here, so size - 1 cannot go negative before the cast.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}
