// IniFileClass: an INI file read whole through FMG, every name and value text
// kept in one fixed-size text buffer, typed reads with defaults, optional
// auto-creation of missing keys, and a save that writes the whole object back.
// Names of sections and keys compare without regard to case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "List.h"
#include "RecordPool.h"
#include "StringBuffer.h"

// Where Save formats its text before the one write; grows through shellAlloc.
class IniWriterClass {
 public:
  IniWriterClass() = default;
  ~IniWriterClass();
  IniWriterClass(const IniWriterClass&) = delete;
  IniWriterClass& operator=(const IniWriterClass&) = delete;

  // 0 once an append has failed for want of memory (and for every append after).
  int Append(const char* text, size_t length);
  int Append(const char* text);
  int IsGood() const { return m_Good; }
  const char* GetData() const { return m_Data; }
  size_t GetSize() const { return m_Size; }

 private:
  char* m_Data = nullptr;
  size_t m_Size = 0;
  size_t m_Capacity = 0;
  int m_Good = 1;
};

class IniNameIndex;

enum IniKeyType : int { INI_KEY_TEXT = 0, INI_KEY_INT = 1, INI_KEY_FLOAT = 2 };

class IniKeyClass {
 public:
  // The name (and text) are not copied: they must live in the file's text
  // buffer (or outlive the key). A text key takes its int value from atol and
  // its float value from strtod of the text; null or empty text is no text.
  IniKeyClass(char* name, int value);
  IniKeyClass(char* name, float value);
  IniKeyClass(char* name, char* text);
  // A record in the pool (on the heap when the pool is null or full); such a
  // record goes with its pool, never through delete: see Drop.
  template <class Value>
  static IniKeyClass* Make(RecordPool* pool, char* name, Value value) {
    void* at = pool ? pool->Take(sizeof(IniKeyClass)) : nullptr;
    IniKeyClass* key = at ? new (at) IniKeyClass(name, value) : new IniKeyClass(name, value);
    key->m_Pooled = at != nullptr;
    return key;
  }
  // Deletes a record made on the heap; a pooled one is left to its pool.
  static void Drop(IniKeyClass* key);

  // Copies the value's text (at most size - 1 characters); the type becomes
  // text, unless a number was set last: then that number is copied as the key
  // saves it, and the type stays.
  char* GetText(char* buffer, int size);
  // One line "name=value" with CR LF, in the key's type.
  int Write(IniWriterClass& stream);

  // The value setters keep the three forms of the value in step, so that a
  // read in any type gives back the value last set.
  void SetInt(int value);
  void SetFloat(float value);
  // text lives in the file's text buffer; null for no text.
  void SetText(char* text);
  // The numbers a text stands for when atol and strtod would not read them
  // from it ("TRUE", "0x10"); the text stays.
  void SetNumbers(int intValue, float floatValue);
  // The text as the key's current type would save it, into buffer.
  char* FormatValue(char* buffer, int size);
  // The value as an int and as a float. A text's numbers are converted at
  // the first of these reads and kept: most keys of a file are never read as
  // numbers.
  int GetIntValue();
  float GetFloatValue();
  // 1 after SetInt or SetFloat: m_Text no longer holds the value.
  int IsTextStale() const { return m_TextIsStale; }

  // m_Name first: ListClass::FindName matches the text at the record's start.
  char* m_Name;
  char* m_Text;
  int m_Type;

 private:
  void ConvertText();

  int m_IntValue;
  float m_FloatValue;
  uint8_t m_TextIsStale;
  uint8_t m_NumbersKnown;
  uint8_t m_Pooled = 0;
};

class IniSectionClass {
 public:
  // name lives in the file's text buffer. With a pool, the key list's nodes
  // and the keys it reads come from it.
  explicit IniSectionClass(char* name, RecordPool* pool = nullptr);
  // Frees every key record.
  ~IniSectionClass();
  IniSectionClass(const IniSectionClass&) = delete;
  IniSectionClass& operator=(const IniSectionClass&) = delete;

  // 0 when a key of that name exists (the caller keeps the record); else the
  // section owns it, appended and made the cursor.
  int AddKey(IniKeyClass* key);
  IniKeyClass* FindKey(const char* name);
  int HasKey(const char* name);
  void DeleteKey(const char* name);
  int GetKeyCount() const;
  // 0, or -1 when the section has no key.
  int FirstKey();
  void NextKey();
  // The cursor key's name; an empty text when the cursor is on no key.
  void GetKeyName(char* buffer, int size);
  // n such that pattern(1) ... pattern(n) exist and pattern(n + 1) does not.
  int CountKeys(const char* pattern);
  // "[name]", its keys, then an empty line; CR LF line ends.
  int Write(IniWriterClass& stream);
  // Takes the key lines that start at lines (zero-terminated lines up to end)
  // until a line that begins with "[" or "#"; answers that line, or end.
  char* ParseKeys(char* lines, char* end, const char* fileName);
  // A key read from a file, unless the index of this section's names holds
  // its name already (the first occurrence wins).
  void TakeKey(char* name, char* value, IniNameIndex& names, const char* fileName);

  // m_Name first: ListClass::FindName matches the text at the record's start.
  char* m_Name;
  RecordPool* m_Pool;
  ListClass m_Keys;
};

class IniFileClass {
 public:
  static constexpr int kPathSize = 260;

  // The path gets the default extension "INI". Unless doNotLoad is set the file
  // is loaded; IsNew() is 1 when it was not loaded.
  IniFileClass(const char* path, int autoCreate, int doNotLoad, int extraBytes);
  ~IniFileClass();
  IniFileClass(const IniFileClass&) = delete;
  IniFileClass& operator=(const IniFileClass&) = delete;

  // 1 when the file gave at least one byte. Included files are read once each.
  int Load(const char* path);
  int Reload();
  // Both delete every section and key and zero the text buffer; the path and
  // the buffer's capacity stay.
  void Clear();
  void ClearAll();
  // Null saves to the object's path; a given path replaces it. Written to a
  // temporary file in the same folder and renamed over the old file. 1, or 0
  // when the file cannot be written (the old file is then untouched).
  int Save(const char* path);
  // Answers the old flag.
  int SetAutoCreate(int flag);
  int IsNew() const { return m_IsNew; }
  const char* GetPath() const { return m_Path; }

  int SectionExists(const char* section);
  int KeyExists(const char* section, const char* key);
  // Owned by the object; valid until the key or its section is deleted or Clear.
  IniKeyClass* FindKey(const char* section, const char* key);

  int GetSectionCount() const;
  // 0, or -1 when there is no section (moves the section cursor).
  int FirstSection();
  void NextSection();
  void GetSectionName(char* buffer, int size);
  // The section cursor's index, or -1.
  int GetSectionIndex() const;

  // 0 when the section is missing.
  int GetKeyCount(const char* section);
  // 0, or -1 when the section has no key; 0 also when the section is missing.
  int FirstKey(const char* section);
  void NextKey(const char* section);
  void GetKeyName(const char* section, char* buffer, int size);
  // The section's key records in file order, at most max of them into out (owned by the
  // object, as FindKey's): a reader that takes every key walks the section once instead of
  // looking each name up. Answers the section's key count (0 when it is missing); the key
  // cursor is left on the first key.
  int GetKeys(const char* section, IniKeyClass** out, int max);

  // pattern is a printf format with one int, counted from 1 ("Movie%03d").
  int CountSections(const char* pattern);
  int CountKeys(const char* section, const char* pattern);

  // 0 when the section is missing or the buffer is full.
  int RenameSection(const char* newName, const char* oldName);
  // The object owns the record once it answers 1; 0 for a null record, a full
  // buffer or a failed append (the caller keeps the record).
  int AddKey(const char* section, IniKeyClass* key);
  void DeleteSection(const char* section);
  void DeleteKey(const char* section, const char* key);

  // Reads: a missing section or key gives the default (added first with
  // auto-create). caseMode 1 upper-cases, 2 lower-cases the copy of a present
  // text. GetString with a null buffer does nothing and answers null.
  int GetInt(const char* section, const char* key, int defaultValue);
  float GetFloat(const char* section, const char* key, float defaultValue);
  char* GetString(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                  int caseMode = 0);
  int GetBool(const char* section, const char* key, int defaultValue);
  unsigned GetHex(const char* section, const char* key, unsigned defaultValue);

  // Writes: 1, or 0 when the text buffer is full (nothing changed). A text
  // holding CR or LF is refused with 0: it would add lines when saved.
  int SetInt(const char* section, const char* key, int value);
  int SetFloat(const char* section, const char* key, float value);
  int SetString(const char* section, const char* key, const char* text);
  int SetBool(const char* section, const char* key, int flag);
  int SetHex(const char* section, const char* key, unsigned value);

  // The text buffer, for the plug-in variants that parse into it.
  StringBufferClass& GetTextBuffer() { return m_Buffer; }

 private:
  IniSectionClass* FindSection(const char* section);
  // A new section, in the pool.
  IniSectionClass* MakeSection(char* name);
  void DropSections();
  // A copy of text in the free part of the buffer; null when it does not fit.
  char* CopyText(const char* text);
  char* CopyName(const char* name, const char* message);
  int LoadFile(const char* path, int depth, ListClass& seen, IniNameIndex& sections, IniNameIndex& keys);
  // text up to stop, followed by a zero.
  void ParseText(char* text, char* stop, const char* fileName, ListClass& includes, IniNameIndex& sections,
                 IniNameIndex& keys);
  static void ParseDirective(char* word, ListClass& includes);
  int WriteFile(const char* path, const IniWriterClass& text);
  // Reports a save that failed, once until a save of that file works again; 0.
  static int SaveFailed(const char* path, const std::string& reason);
  int AddNewKey(const char* section, const char* key, IniKeyClass* record);

  char m_Path[kPathSize] = {};
  // Section and key records and their list nodes, dropped together by Clear.
  // Before the lists: they walk their nodes when they go.
  RecordPool m_Pool;
  ListClass m_Sections{&m_Pool};
  StringBufferClass m_Buffer;
  int m_AutoCreate = 0;
  int m_IsNew = 1;
  // The shared "", "TRUE" and "FALSE" texts: owned here, never written through.
  char m_SharedTexts[12] = {};
  char* m_EmptyText = nullptr;
  char* m_TrueText = nullptr;
  char* m_FalseText = nullptr;
};

// Why these bytes are no INI text (a NUL or another control character but tab, CR, LF and the
// end-of-file mark); null when they are one.
const char* iniTextProblem(const char* text, size_t size);
// A settings file (FMG path) that is no INI text is moved aside to "<path>.bad" before it is
// read, so its defaults never overwrite what the player may want back. 1 and the reason when
// it was damaged (moved or not: a file that cannot move is logged), 0 when it is sound or
// missing.
int iniSetAsideIfDamaged(const char* path, char* reason, int size);
