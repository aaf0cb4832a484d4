// TextTableClass: one loaded text table (STR file): define names in file order,
// each with its text in one string buffer. A text's index is its define's position.
#pragma once
#include <vector>

#include "StringBuffer.h"

namespace wordbank {

class TextTableClass {
 public:
  static constexpr int kDefineSize = 32;  // zero-padded in the file, at most 31 characters

  // name is kept exactly as given: tables are told apart by it (any case).
  explicit TextTableClass(const char* name);
  ~TextTableClass();
  TextTableClass(const TextTableClass&) = delete;
  TextTableClass& operator=(const TextTableClass&) = delete;

  // Reads the file the name gives (".\" and ".STR" added where missing) through FMG.
  // 1 on success, also for a file without texts.
  int Read();

  const char* GetName() const { return m_Name; }
  int GetTextCount() const { return static_cast<int>(m_Defines.size()); }
  // -1 when the table lacks the define. The search resumes at the last hit.
  int FindDefine(const char* define);
  // Null outside 0..count - 1; makes the index the search position.
  const char* GetText(int index);
  // No search position change; null outside the range. For the formatters.
  const char* PeekText(int index) const;

  int m_UseCount = 1;

 private:
  struct Define {
    char name[kDefineSize];
    const char* text;
  };
  int ReadBlock(int file, const char* path, long long textBytes);

  char* m_Name = nullptr;
  StringBufferClass m_Texts;
  std::vector<Define> m_Defines;
  int m_Position = 0;
};

}  // namespace wordbank
