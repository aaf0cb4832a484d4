// The credits: a text area (item 1) filled from Credits.txt, or with built-in lines when the
// file is missing, turned on by a page every 8 seconds; the first key, button or command goes
// back. The screen's notice texts are shown.
#pragma once

#include <string>

#include "ScreenHandlerBase.h"

class CLKInterface;
class TXTInterface;
class TextAreaItemClass;

// Credits.txt a line at a time through a 500-byte buffer. A line ends at a carriage return, a
// line feed or a form feed; a line feed right after a carriage return or a form feed goes with
// it. A buffer without a line end is the last line: a longer line ends the reading there.
class CreditsLineReader {
 public:
  static constexpr int kBufferSize = 500;
  explicit CreditsLineReader(int file) : m_File(file) {}
  // The next line without its end; 0 when the reading is over.
  int Next(std::string* line);

 private:
  void TopUp();
  int m_File;
  bool m_FileEnded = false, m_Done = false, m_DropLineFeed = false;
  int m_Bytes = 0;
  char m_Buffer[kBufferSize + 1] = {};
};

class ThanksPageClass : public ScreenHandlerBaseClass {
 public:
  void Update() override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int ScrollPosition() const { return m_Scroll; }
  int ScrollLimit() const { return m_Limit; }

 private:
  void ReadCredits(int file);
  void WriteBuiltInCredits();
  CLKInterface* m_Clk = nullptr;
  TXTInterface* m_Txt = nullptr;
  TextAreaItemClass* m_Area = nullptr;
  int m_Scroll = 0, m_Limit = 0, m_Elapsed = 0;
  bool m_Left = false;
};
