// TXT: the text manager. Text tables by file and define name or index, date, time and name
// formatting, and keyboard questions in the current layout. The same object is TX2.
#pragma once
#include <cstdint>
#include "forward.h"
#include "types.h"

class TXTInterface {
 public:
  // 1 when newly loaded; 0 when the table was loaded already (its use count rises) or the
  // file could not be read.
  virtual int txtLoadTextFile(const char* name) = 0;
  // Lowers the use count; the table is freed at 0.
  virtual void txtUnloadTextFile(const char* name) = 0;
  virtual void txtUnloadAllTextFiles() = 0;
  // -1 when the table is not loaded or lacks the define.
  virtual int txtGetTextIndex(const char* name, const char* define) = 0;
  // 1 when copied; 0 and an empty buffer for a bad index or a table that is not loaded.
  virtual int txtCopyTextByIndex(const char* name, int index, char* buffer, int length) = 0;
  // A define the table lacks is copied itself and answers 0.
  virtual int txtCopyText(const char* name, const char* define, char* buffer, int length) = 0;
  // Text pointers stay valid while their table is loaded. Null for a bad index.
  virtual const char* txtGetTextByIndex(const char* name, int index) = 0;
  // The define itself when the table or the define is missing.
  virtual const char* txtGetText(const char* name, const char* define) = 0;
  // 0 when a time/date table is loaded already, or when the file cannot be read (then none is).
  virtual int txtLoadTimeDateTextFile(const char* name) = 0;
  virtual void txtUnloadTimeDateTextFile() = 0;
  // 1 for Y, 0 for N, -1 otherwise or for a non-key event.
  virtual int txtGetYesNoKey(const DeviceEventClass* event) = 0;
  // 1 when the key with its modifiers types a printable character.
  virtual int txtIsCharacterKey(const DeviceEventClass* event) = 0;
  // The typed characters, or an empty text.
  virtual void txtGetKeyCharacter(const DeviceEventClass* event, char* buffer, int length) = 0;
  // "First Last".
  virtual void txtFormatFullName(const char* lastName, const char* firstName, char* buffer, int length) = 0;
  // "F. Last".
  virtual void txtFormatInitialName(const char* lastName, const char* firstName, char* buffer, int length) = 0;
  // Styles 0..10; an unknown style, or one that needs the missing time/date table, gives "".
  virtual void txtFormatDate(const DateClass* date, char* buffer, int length, int style) = 0;
  // Styles 0..4, as txtFormatDate.
  virtual void txtFormatTime(const TimeClass* time, char* buffer, int length, int style) = 0;
  // 0: the ANSI character set.
  virtual int txtGetCharSet() = 0;
  // 0: single-byte texts.
  virtual int txtIsMultiByte() = 0;
  virtual void txtReserved19(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
  virtual void txtReserved20(intptr_t a, intptr_t b, intptr_t c) = 0;

 protected:
  ~TXTInterface() = default;
};
