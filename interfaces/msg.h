// MSG: the message system. Short texts on the flight screen that stack, stay, fade out and
// disappear, and one input line (the chat being typed). Texts wrap into lines.
#pragma once

class MSGInterface {
 public:
  virtual void msgLoad(const char* iniFile) = 0;
  // Drops every message and frees the window.
  virtual void msgClear() = 0;
  // printf-style; an empty or null format adds nothing. colour: red, green, blue (alpha is
  // the fade's).
  virtual void msgAddColorMessage(const float colour[4], const char* format, ...)
      __attribute__((format(printf, 3, 4))) = 0;
  // In white.
  virtual void msgAddMessage(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  // Shown at the next draw in all four colour components.
  virtual void msgSetColorInputLine(const float colour[4], const char* format, ...)
      __attribute__((format(printf, 3, 4))) = 0;
  virtual void msgSetInputLine(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  // Ages the messages.
  virtual void msgUpdate(float seconds) = 0;
  virtual void msgDraw() = 0;

 protected:
  ~MSGInterface() = default;
};
