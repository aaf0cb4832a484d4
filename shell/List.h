// ListClass: the doubly linked list with a built-in cursor that nearly every
// module keeps its records in. The list owns its nodes, never the data.
#pragma once
#include <cstdint>

class RecordPool;

struct ListNode {
  ListNode* next;
  ListNode* prev;
  void* data;
};

class ListClass {
 public:
  ListClass() = default;
  // Nodes come from the pool, whose owner drops them all at once: the list
  // never frees one.
  explicit ListClass(RecordPool* pool) : m_Pool(pool) {}
  ~ListClass();
  ListClass(const ListClass&) = delete;
  ListClass& operator=(const ListClass&) = delete;

  // Allocates a node holding data and counts it; the node is not linked yet.
  ListNode* NewNode(void* data);
  // Links a new node after the last one and makes it the cursor; 0 without memory.
  int Append(void* data);
  // Links a new node before the cursor (at the end when the cursor is on no
  // node) and makes it the cursor; 0 without memory.
  int InsertAtCursor(void* data);
  // Unlinks and frees the cursor node (not its data).
  void RemoveCurrent();
  // Frees every node (not the data).
  void RemoveAll();
  // Deletes the data of every node as a T (lists that own their records), then
  // frees the nodes.
  template <class T>
  void DeleteAll() {
    for (ListNode* node = m_First; node; node = node->next) delete static_cast<T*>(node->data);
    RemoveAll();
  }
  int GetCount() const { return m_Count; }

  // Cursor movement: 1 when the cursor is on a node afterwards, else 0 (cursor none).
  int First();
  int Last();
  int Next();
  int Prev();
  // Cursor to the node at a 0-based index; 0 (cursor none) when out of range.
  int SeekIndex(int index);
  // The cursor's data, or null when the cursor is on no node.
  void* GetCurrent() const { return m_Current ? m_Current->data : nullptr; }
  // -1 when the cursor is on no node.
  int GetIndex() const { return m_Index; }
  void* GetFirstData() const { return m_First ? m_First->data : nullptr; }
  void* GetLastData() const { return m_Last ? m_Last->data : nullptr; }

  // Searches start at the cursor (the first node when none), run to the end,
  // then wrap from the first node up to the start. 1 with the cursor on the
  // match, or 0 with the cursor on no node.
  int FindName(const char* name);               // char* at the record's start, any case
  int FindTag(const char* tag);                 // char* at the record's start, exact
  int FindText(const char* text);               // the record begins with a text buffer, any case
  int FindID(intptr_t value);                   // pointer-sized word at the record's start
  int FindHandleID(int32_t value);              // int32 in the record's second word
  int FindLibraryName(const char* name);        // char* in the record's second word, exact
  int FindValue(const void* data);              // the data pointer itself

 private:
  template <class Match>
  int Search(Match match);

  ListNode* m_Current = nullptr;
  ListNode* m_First = nullptr;
  ListNode* m_Last = nullptr;
  int m_Count = 0;
  int m_Index = -1;
  RecordPool* m_Pool = nullptr;
};
