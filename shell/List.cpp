/*
 * Keeps untyped record pointers in a doubly linked list with one built-in cursor, held as a node
 * and its index. Adding, removing, stepping, seeking and searching all move or clear that cursor,
 * so a lookup in the middle of a walk changes where the walk goes on. The list owns its nodes but
 * not the records: removal leaves the records for the caller to release. The searches share one
 * routine and differ in which bytes of a record they compare.
 */
#include "List.h"

#include <cstring>

#include "RecordPool.h"
#include "Shell.h"
#include "Text.h"

namespace {

// Record keys are read with memcpy: records are of any type and alignment.
template <class T>
T readWord(const void* data, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(data) + offset, sizeof value);
  return value;
}

}  // namespace

ListClass::~ListClass() { RemoveAll(); }

ListNode* ListClass::NewNode(void* data) {
  // A failed pool request does not fall back to the heap, because the removal code frees nodes
  // only when there is no pool.
  ListNode* node = static_cast<ListNode*>(m_Pool ? m_Pool->Take(sizeof(ListNode)) : shellAlloc(sizeof(ListNode)));
  if (!node) return nullptr;
  node->next = nullptr;
  node->prev = nullptr;
  node->data = data;
  // Counted before the caller links the node, which is why Append takes its index as m_Count - 1.
  ++m_Count;
  return node;
}

int ListClass::Append(void* data) {
  ListNode* node = NewNode(data);
  if (!node) return 0;
  node->prev = m_Last;
  if (m_Last)
    m_Last->next = node;
  else
    m_First = node;
  m_Last = node;
  m_Current = node;
  m_Index = m_Count - 1;
  return 1;
}

int ListClass::InsertAtCursor(void* data) {
  if (!m_Current) return Append(data);
  ListNode* node = NewNode(data);
  if (!node) return 0;
  node->next = m_Current;
  node->prev = m_Current->prev;
  if (m_Current->prev)
    m_Current->prev->next = node;
  else
    m_First = node;
  m_Current->prev = node;
  m_Current = node;  // the index stays: the new node took the old one's place
  return 1;
}

// The cursor moves to the following node, which inherits the index. Only removing the last node
// steps back: with 3 nodes and the cursor on index 2, it ends on index 1.
void ListClass::RemoveCurrent() {
  ListNode* node = m_Current;
  if (!node) return;
  if (node->prev)
    node->prev->next = node->next;
  else
    m_First = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    m_Last = node->prev;
  if (node->next) {
    m_Current = node->next;
  } else {
    m_Current = m_Last;
    --m_Index;
  }
  --m_Count;
  if (!m_Pool) shellFree(node);
  if (!m_Current) m_Index = -1;
}

// Pooled nodes are still walked through their next pointers, so the pool's memory must outlive
// this call.
void ListClass::RemoveAll() {
  ListNode* node = m_First;
  while (node) {
    ListNode* next = node->next;
    if (!m_Pool) shellFree(node);
    node = next;
  }
  m_First = m_Last = m_Current = nullptr;
  m_Count = 0;
  m_Index = -1;
}

int ListClass::First() {
  m_Current = m_First;
  m_Index = m_Current ? 0 : -1;
  return m_Current != nullptr;
}

int ListClass::Last() {
  m_Current = m_Last;
  m_Index = m_Current ? m_Count - 1 : -1;
  return m_Current != nullptr;
}

// Stepping past the end clears the cursor, and Prev cannot bring it back; First, Last or a seek
// can.
int ListClass::Next() {
  if (!m_Current) return 0;
  m_Current = m_Current->next;
  m_Index = m_Current ? m_Index + 1 : -1;
  return m_Current != nullptr;
}

int ListClass::Prev() {
  if (!m_Current) return 0;
  m_Current = m_Current->prev;
  m_Index = m_Current ? m_Index - 1 : -1;
  return m_Current != nullptr;
}

int ListClass::SeekIndex(int index) {
  if (index < 0 || index >= m_Count || !m_First) {
    m_Current = nullptr;
    m_Index = -1;
    return 0;
  }
  ListNode* node;
  // Walks from the nearer end: with 10 nodes, index 7 takes two steps back from the last.
  if (index <= m_Count / 2) {
    node = m_First;
    for (int i = 0; node && i < index; ++i) node = node->next;
  } else {
    node = m_Last;
    for (int i = m_Count - 1; node && i > index; --i) node = node->prev;
  }
  m_Current = node;
  m_Index = node ? index : -1;
  return node != nullptr;
}

template <class Match>
int ListClass::Search(Match match) {
  // The cursor's own record is tested first, so repeating a search finds the same record again.
  // With 5 nodes and the cursor on 3, the order is 3, 4, 0, 1, 2. A miss leaves no cursor.
  ListNode* start = m_Current ? m_Current : m_First;
  int startIndex = m_Current ? m_Index : 0;
  m_Current = nullptr;
  m_Index = -1;
  if (!start) return 0;
  // From the start to the end, then from the first node up to the start.
  int index = startIndex;
  for (ListNode* node = start; node; node = node->next, ++index) {
    if (match(node->data)) {
      m_Current = node;
      m_Index = index;
      return 1;
    }
  }
  index = 0;
  for (ListNode* node = m_First; node && node != start; node = node->next, ++index) {
    if (match(node->data)) {
      m_Current = node;
      m_Index = index;
      return 1;
    }
  }
  return 0;
}

int ListClass::FindName(const char* name) {
  // An empty name matches nothing, but still goes through Search so that the cursor is cleared as
  // on any other miss.
  if (strIsEmpty(name)) return Search([](void*) { return false; });
  return Search([name](void* data) {
    if (!data) return false;
    const char* key = readWord<const char*>(data, 0);
    return key && strCompareNoCase(key, name) == 0;
  });
}

int ListClass::FindTag(const char* tag) {
  if (strIsEmpty(tag)) return Search([](void*) { return false; });
  return Search([tag](void* data) {
    if (!data) return false;
    const char* key = readWord<const char*>(data, 0);
    return key && std::strcmp(key, tag) == 0;
  });
}

int ListClass::FindText(const char* text) {
  if (strIsEmpty(text)) return Search([](void*) { return false; });
  return Search([text](void* data) {
    // Here the record is itself the text, not a struct that points to it.
    return data && strCompareNoCase(static_cast<const char*>(data), text) == 0;
  });
}

int ListClass::FindID(intptr_t value) {
  return Search([value](void* data) { return data && readWord<intptr_t>(data, 0) == value; });
}

int ListClass::FindHandleID(int32_t value) {
  return Search([value](void* data) {
    // Compares the 32-bit field that follows one pointer-sized field, at offset 8 in a 64-bit
    // build.
    return data && readWord<int32_t>(data, sizeof(void*)) == value;
  });
}

int ListClass::FindLibraryName(const char* name) {
  if (strIsEmpty(name)) return Search([](void*) { return false; });
  return Search([name](void* data) {
    if (!data) return false;
    const char* key = readWord<const char*>(data, sizeof(void*));
    return key && std::strcmp(key, name) == 0;
  });
}

int ListClass::FindValue(const void* data) {
  // Compares addresses without reading the record, so a null argument can find a null entry.
  return Search([data](void* item) { return item == data; });
}
