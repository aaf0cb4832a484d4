// StringBufferClass: one block of texts packed one after the other, each with
// its terminating zero, with a write position and a cursor on the current text.
#pragma once

class StringBufferClass {
 public:
  StringBufferClass() = default;
  explicit StringBufferClass(int size) { Allocate(size); }
  ~StringBufferClass() { Free(); }
  StringBufferClass(const StringBufferClass&) = delete;
  StringBufferClass& operator=(const StringBufferClass&) = delete;

  // Frees any old block; size + 1 zero-filled bytes. 0 without memory.
  int Allocate(int size);
  void Free();
  // Copies the text after the last one and makes it current; 0 when it does not
  // fit (the block always keeps a zero after the last text).
  int Add(const char* text);

  // The current text; null without block.
  char* GetCurrent() const { return m_Cursor; }
  // Cursor past the current text.
  void Next();
  void Rewind() { m_Cursor = m_Start; }
  int HasMore() const { return m_Start && m_Cursor < m_End; }
  // Makes the text that starts at address current; 0 when no text starts there.
  int Seek(const char* address);

  // The write position: the free part starts here.
  char* GetEnd() const { return m_End; }
  // Moves the write position over n raw bytes read into the free part.
  void AdvanceEnd(int n);
  char* GetStart() const { return m_Start; }
  int GetCapacity() const { return m_Capacity; }
  int GetUsed() const { return m_Start ? static_cast<int>(m_End - m_Start) : 0; }
  // Capacity minus used; 0 without block.
  int GetFree() const { return m_Start ? m_Capacity - GetUsed() : 0; }

 private:
  char* m_Start = nullptr;
  char* m_End = nullptr;
  char* m_Cursor = nullptr;
  int m_Capacity = 0;
};
