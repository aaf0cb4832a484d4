// TextManagerClass: the text manager (TXT and TX2): loaded text tables by name,
// the time/date table and its formats, and keyboard answers in the layout in force.
#pragma once
#include <vector>

#include "KeyboardLayout.h"
#include "Os.h"
#include "TextTable.h"
#include "interfaces/txt.h"

namespace wordbank {

class TextManagerClass final : public TXTInterface {
 public:
  TextManagerClass() = default;
  ~TextManagerClass();
  TextManagerClass(const TextManagerClass&) = delete;
  TextManagerClass& operator=(const TextManagerClass&) = delete;

  // Empty list, no time/date table; the keyboard layout is taken again at the next question.
  void Initialize();
  void Shutdown();
  // Tests: the US layout from now on, whatever the layout in force.
  void UseUnitedStatesLayout();

  int txtLoadTextFile(const char* name) override;
  void txtUnloadTextFile(const char* name) override;
  void txtUnloadAllTextFiles() override;
  int txtGetTextIndex(const char* name, const char* define) override;
  int txtCopyTextByIndex(const char* name, int index, char* buffer, int length) override;
  int txtCopyText(const char* name, const char* define, char* buffer, int length) override;
  const char* txtGetTextByIndex(const char* name, int index) override;
  const char* txtGetText(const char* name, const char* define) override;
  int txtLoadTimeDateTextFile(const char* name) override;
  void txtUnloadTimeDateTextFile() override;
  int txtGetYesNoKey(const DeviceEventClass* event) override;
  int txtIsCharacterKey(const DeviceEventClass* event) override;
  void txtGetKeyCharacter(const DeviceEventClass* event, char* buffer, int length) override;
  void txtFormatFullName(const char* lastName, const char* firstName, char* buffer, int length) override;
  void txtFormatInitialName(const char* lastName, const char* firstName, char* buffer, int length) override;
  void txtFormatDate(const DateClass* date, char* buffer, int length, int style) override;
  void txtFormatTime(const TimeClass* time, char* buffer, int length, int style) override;
  int txtGetCharSet() override { return 0; }
  int txtIsMultiByte() override { return 0; }
  void txtReserved19(intptr_t, intptr_t, intptr_t, intptr_t) override {}
  void txtReserved20(intptr_t, intptr_t, intptr_t) override {}

 private:
  TextTableClass* Find(const char* name);
  const KeyboardLayoutClass& Layout();
  // Text index of the time/date table, "" when missing.
  const char* DateText(int index) const;
  // One part of a duration: a pattern of the table with the number and the unit word.
  void FormatPart(char* out, int size, int pattern, int number, int unit) const;

  os::CriticalSection m_Lock;
  std::vector<TextTableClass*> m_Tables;  // in loading order
  TextTableClass* m_TimeDate = nullptr;
  KeyboardLayoutClass m_Layout;
  bool m_LayoutTaken = false;
};

}  // namespace wordbank
