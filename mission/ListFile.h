// ListFileClass: a list file (LST) of named lists: a line that begins with "[" names a list
// (the rest of the line, without a closing "]"), the lines after it up to the next such line
// are its entries, empty lines and lines that begin with ";" excepted. The nations' pilot
// names, ranks and callsigns come in this form.
#pragma once
#include <string>
#include <vector>

class ListFileClass {
 public:
  ListFileClass() = default;
  // The file (default extension "LST") read whole through the file manager; a file that cannot
  // be opened gives an empty object.
  explicit ListFileClass(const char* name);
  // Splits a text of the file's form (the readers and the tests share it).
  void Parse(const char* text, size_t size);

  // The number of consecutive lists pattern(1), pattern(2), ... ("CallsignSet%03d").
  int CountSets(const char* pattern) const;
  // 0 when the list is absent.
  int GetEntryCount(const char* list) const;
  // Entry n (0-based) copied out; nothing when the list is absent or n is out of range.
  void GetEntry(int n, const char* list, char* out, int size) const;
  // A random entry (RND float draw of the count); its index, or -1 for an absent or empty list.
  int GetRandomEntry(const char* list, char* out, int size) const;
  // The entry equal to the name without regard to case; -1 none.
  int FindEntry(const char* list, const char* name) const;
  // The entry itself; null when absent.
  const char* Entry(const char* list, int n) const;

 private:
  struct NamedList {
    std::string name;
    std::vector<std::string> entries;
  };
  const NamedList* Find(const char* name) const;
  std::vector<NamedList> m_Lists;
};
