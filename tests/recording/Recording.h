// The recording modules' common part: the trace, the script and the call helper the generated
// recorders use. Each module links its own copy, so its script state is its own.
#pragma once
#include <charconv>
#include <string>
#include <type_traits>

// What an operation answers, by its result type.
enum RecResultKind { RecNothing = 0, RecInteger = 1, RecReal = 2, RecPointer = 3, RecRecord = 4 };

template <class T>
constexpr int recResultKind() {
  if constexpr (std::is_void_v<T>)
    return RecNothing;
  else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
    return RecPointer;
  else if constexpr (std::is_floating_point_v<T>)
    return RecReal;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return RecInteger;
  else
    return RecRecord;
}

struct RecOpInfo {
  const char* name;
  int resultKind;
  int textArg;  // first char* argument, -1 when the op takes no text
  int sizeArg;  // the int right after it
};

// One recorder object: the tag it prints and its operations in slot order.
struct RecTagInfo {
  const char* tag;
  const RecOpInfo* ops;
  int opCount;
};

struct RecModuleInfo {
  const char* name;
  const char* tags;  // separated by spaces
};

// Generated: every recording module with its tags, and the recorder of a tag (an alias tag such
// as TX2 answers the object of the tag it aliases).
extern const RecModuleInfo g_RecModules[];
extern const int g_RecModuleCount;
const RecTagInfo* recFindTag(const char* tag, void** iface);

// Appends one line to the file KESH_RECORD_TRACE names; nothing without it.
void recTraceLine(const std::string& line);
// Reads KESH_RECORD_SCRIPT for the module (its name and space-separated tags); bad lines go to
// the trace. A missing variable means an empty script.
void recLoadScript(const char* moduleName, const char* tags);
// Forgets the script and gives its memory back (before shellExit).
void recClearScript();
// 0 when the script leaves the tag unregistered.
int recShouldRegister(const char* tag);

struct RecAnswer {
  long long integer;
  double real;
};
// The op's next scripted answer (the last one repeats); 0 when it has none. Counts the call.
int recNextAnswer(const RecTagInfo& tag, int op, RecAnswer* out);
// Copies the op's scripted text into buffer, at most size - 1 characters and the terminator;
// nothing without a text, a buffer or room.
void recCopyScriptedText(const RecTagInfo& tag, int op, char* buffer, long long size);

template <class T>
void recFormatArg(std::string& out, const T& value) {
  using V = std::decay_t<T>;
  char buffer[64];
  if constexpr (std::is_same_v<V, const char*>) {
    if (!value) {
      out += "null";
    } else {
      out += '"';
      out += value;
      out += '"';
    }
  } else if constexpr (std::is_pointer_v<V> || std::is_null_pointer_v<V>) {
    out += value ? "ptr" : "null";
  } else if constexpr (std::is_same_v<V, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_enum_v<V>) {
    recFormatArg(out, static_cast<std::underlying_type_t<V>>(value));
  } else if constexpr (std::is_integral_v<V> && sizeof(V) < sizeof(int)) {
    recFormatArg(out, static_cast<int>(value));
  } else if constexpr (std::is_arithmetic_v<V>) {
    // Floats in their shortest form that reads back exactly.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
  } else {
    out += "{...}";
  }
}

// One call of a recorded operation: builds the trace line, then answers.
class RecCall {
 public:
  RecCall(const RecTagInfo& tag, int op) : m_Tag(tag), m_Op(op) {
    m_Line = tag.tag;
    m_Line += ' ';
    m_Line += tag.ops[op].name;
    m_Line += '(';
  }
  template <class T>
  void Arg(const T& value) {
    if (m_Args++) m_Line += ", ";
    recFormatArg(m_Line, value);
  }
  void Write() {
    m_Line += ')';
    recTraceLine(m_Line);
  }
  void CopyText(char* buffer, long long size) { recCopyScriptedText(m_Tag, m_Op, buffer, size); }
  template <class T>
  T Answer() {
    if constexpr (std::is_void_v<T>) {
      return;
    } else if constexpr (std::is_pointer_v<T>) {
      return nullptr;
    } else if constexpr (std::is_floating_point_v<T>) {
      RecAnswer a{0, 0.0};
      return recNextAnswer(m_Tag, m_Op, &a) ? static_cast<T>(a.real) : T{};
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      RecAnswer a{0, 0.0};
      return recNextAnswer(m_Tag, m_Op, &a) ? static_cast<T>(a.integer) : T{};
    } else {
      return T{};
    }
  }

 private:
  const RecTagInfo& m_Tag;
  int m_Op;
  int m_Args = 0;
  std::string m_Line;
};
