// The two modal dialogs of the menu manager: the message box (a text and up to three of seven
// buttons) and the input box (a prompt, an edit field, OK and Cancel). Both are built from
// ordinary items, read once from the start-up file, and run their own loop while they wait.
#pragma once
#include "MenuContext.h"

class IniFileClass;
class TextButtonItem;
class EditFieldItem;

class MessageBoxClass {
 public:
  ~MessageBoxClass();
  void Read(IniFileClass* ini, const char* section);
  // The pressed button's result 0..6; -1 at once for the sets that do not wait (the box stays
  // open), and -1 when the box cannot be shown. When the program must quit while it waits,
  // the set's Escape answer.
  int Run(const char* text, int set);
  // Closes the box (the screen stays covered).
  void Close();
  int IsOpen() const { return m_Open; }
  void InputEvent(const DeviceEventClass* event);
  void Update(int ms);

 private:
  int m_Open = 0, m_ClickToClose = 0, m_Result = -1, m_Set = 0;
  KeshRect m_Box{0, 0, 0, 0};
  DspSurfaceClass* m_Surface = nullptr;
  DspTextClass* m_Text = nullptr;
  DspTextStyle m_Style{};
  int m_HasStyle = 0;
  DspFillStyle m_Fill{};
  int m_Border = 0;
  TextButtonItem* m_Buttons[7] = {};
  int m_Pressed = -1, m_Hover = -1;
};

class InputBoxClass {
 public:
  ~InputBoxClass();
  void Read(IniFileClass* ini, const char* section);
  // 1 with the text in buffer (at most length bytes) for OK, 0 for Cancel (the buffer is
  // untouched). covered: a message box was open, so the screen is suspended already.
  // password: the field shows '*' for each character typed.
  int Run(const char* prompt, const char* defaultText, char* buffer, int length, const char* info, bool covered,
          bool password = false);
  void Close();
  int IsOpen() const { return m_Open; }
  void InputEvent(const DeviceEventClass* event);
  void Update(int ms);

 private:
  void TakeFieldText();
  int m_Open = 0, m_Done = 1, m_Result = 0;
  KeshRect m_Box{0, 0, 0, 0};
  DspSurfaceClass* m_Surface = nullptr;
  DspTextClass* m_Prompt = nullptr;
  DspTextStyle m_Style{};
  int m_HasStyle = 0;
  DspFillStyle m_Fill{};
  EditFieldItem* m_Field = nullptr;
  TextButtonItem* m_Ok = nullptr;
  TextButtonItem* m_Cancel = nullptr;
  char m_Buffer[256] = {};
  int m_Border = 0, m_TextOffset = 0;
  int m_Pressed = -1, m_Hover = -1;
};
