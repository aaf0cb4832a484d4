// MessageListClass: the MSG service. A ring of one-line messages that stack in a
// window (newest at the bottom), stay, fade and leave, plus one input line that
// shows for one draw. Texts wider than the window are wrapped at spaces, measured
// with the window's own font.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "interfaces/gfx.h"
#include "interfaces/msg.h"
#include "interfaces/txt.h"

class IniFileClass;

namespace radiotext {

constexpr int MESSAGE_TEXT_SIZE = 1024;
constexpr int MESSAGE_WORK_SIZE = 4048;

struct MessageRecord {
  int32_t m_Shown;
  float m_TimeLeft;   // seconds: message time + fade time when added
  float m_Colour[4];  // alpha 1 when added; the fade lowers it
  char m_Text[MESSAGE_TEXT_SIZE];
};
static_assert(sizeof(MessageRecord) == 1048);

class MessageListClass final : public MSGInterface {
 public:
  MessageListClass() = default;
  ~MessageListClass();
  MessageListClass(const MessageListClass&) = delete;
  MessageListClass& operator=(const MessageListClass&) = delete;

  // Either may be null (not registered at load): without GFX nothing is measured or drawn.
  void Attach(GFXInterface* gfx, TXTInterface* txt);
  // The state after load: no ring, font -1, background -1, input line off.
  void Reset();

  void msgLoad(const char* iniFile) override;
  void msgClear() override;
  void msgAddColorMessage(const float colour[4], const char* format, ...) override
      __attribute__((format(printf, 3, 4)));
  void msgAddMessage(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void msgSetColorInputLine(const float colour[4], const char* format, ...) override
      __attribute__((format(printf, 3, 4)));
  void msgSetInputLine(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void msgUpdate(float seconds) override;
  void msgDraw() override;

  // For tests: the window as it stands.
  int GetCapacity() const { return m_Capacity; }
  int GetLiveCount() const { return m_Live; }
  // The i-th live message, oldest first; null out of range.
  const MessageRecord* GetMessage(int i) const;
  int GetFont() const { return m_Font; }
  int GetAlignment() const { return m_Alignment; }
  float GetLineHeight() const { return m_LineHeight; }
  float GetTextX() const { return m_TextX; }
  float GetTextY() const { return m_TextY; }
  float GetAvailableWidth() const { return m_WindowWidth - 2.0f * m_HorizontalBorder; }
  int IsInputLinePending() const { return m_InputShown; }

 private:
  void FreeRing();
  void ReadGeometry(IniFileClass& ini, int maxMessages, int textSize);
  void AddFormatted(const float colour[4], const char* format, va_list args);
  void SetInputFormatted(const float colour[4], const char* format, va_list args);
  // Cuts the work buffer into lines that fit the window and adds each.
  void WrapAndAdd(const float colour[4]);
  float MeasureWidth(const char* text);
  void AddLine(const float colour[4], const char* text);

  GFXInterface* m_Gfx = nullptr;
  TXTInterface* m_Txt = nullptr;

  int m_Capacity = 0;
  int m_Font = -1;
  int m_Alignment = 0;
  int m_First = 0;
  int m_Live = 0;
  int m_Background = -1;
  float m_TextX = 0, m_TextY = 0;
  float m_WindowLeft = 0, m_WindowBottom = 0, m_WindowWidth = 0, m_LineHeight = 0;
  float m_HorizontalBorder = 0;
  float m_MessageTime = 1.0f, m_FadeTime = 1.0f, m_InverseFadeTime = 1.0f;  // seconds

  int m_InputShown = 0;
  float m_InputColour[4] = {1, 1, 1, 1};
  char m_InputText[MESSAGE_TEXT_SIZE] = {};

  char m_Work[MESSAGE_WORK_SIZE] = {};
  MessageRecord* m_Ring = nullptr;
};

}  // namespace radiotext
