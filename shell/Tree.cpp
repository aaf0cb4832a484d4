/*
 * Keeps caller-owned records in an unbalanced binary tree, ordered by the name stored inside each
 * record. Insertion, searching and walking share one cursor, m_Current, and parent links let a
 * walk go on without a stack. Removed nodes either return to the allocator or wait in a free list
 * chained through their greater links. The records themselves are never freed here.
 */
#include "Tree.h"

#include "Shell.h"
#include "Text.h"

// The name is read in place, so it must not change while its record is in the tree.
const char* TreeClass::NameOf(const TreeNode* node) {
  return static_cast<const char*>(node->data) + kNameOffset;
}

// Counts the node and makes it current before it has a place, so the caller must link it.
TreeNode* TreeClass::NewNode(void* data) {
  TreeNode* node = m_Free;
  if (node)
    m_Free = node->greater;
  else
    node = static_cast<TreeNode*>(shellAlloc(sizeof(TreeNode)));
  if (!node) return nullptr;
  node->greater = node->lesser = node->parent = nullptr;
  node->data = data;
  ++m_Count;
  m_Current = node;
  return node;
}

int TreeClass::Insert(void* data) {
  if (!data) return 0;
  TreeNode* node = NewNode(data);
  if (!node) return 0;
  if (!m_Root) {
    m_Root = node;
    return 1;
  }
  const char* name = NameOf(node);
  TreeNode* at = m_Root;
  for (;;) {
    // A reference to the parent's own field, so the assignment below hooks the node in. Equal
    // names go to the greater side and are walked in the order they were inserted.
    TreeNode*& link = strCompare(name, NameOf(at)) < 0 ? at->lesser : at->greater;
    if (!link) {
      link = node;
      node->parent = at;
      return 1;
    }
    at = link;
  }
}

TreeNode* TreeClass::FindNode(const char* name, TreeNode* start) const {
  if (strIsEmpty(name)) return nullptr;
  TreeNode* node = start;
  while (node) {
    const char* key = NameOf(node);
    if (strCompareNoCase(key, name) == 0) return node;
    node = strCompare(key, name) < 0 ? node->greater : node->lesser;
  }
  return nullptr;
}

int TreeClass::Find(const char* name) {
  // A failed search clears the cursor, so Next() then answers 0 and RemoveCurrent() does nothing.
  m_Current = FindNode(name, m_Root);
  return m_Current != nullptr;
}

int TreeClass::First() {
  TreeNode* node = m_Root;
  while (node && node->lesser) node = node->lesser;
  m_Current = node;
  return node != nullptr;
}

// The next name is the leftmost node of the greater subtree, or else the first ancestor reached
// from its lesser side. Null after the last.
TreeNode* TreeClass::Successor(TreeNode* node) {
  if (node->greater) {
    node = node->greater;
    while (node->lesser) node = node->lesser;
    return node;
  }
  while (node->parent && node->parent->greater == node) node = node->parent;
  return node->parent;
}

int TreeClass::Next() {
  if (!m_Current) return 0;
  m_Current = Successor(m_Current);
  return m_Current != nullptr;
}

// The cursor moves on to the successor, so a loop that removes must not call Next() as well.
void TreeClass::RemoveCurrent() {
  TreeNode* node = m_Current;
  if (!node) return;
  // Taken before the links change. Relinking moves no records between nodes, so the pointer stays
  // good.
  TreeNode* successor = Successor(node);
  // The greater subtree hangs at the end of the lesser subtree's greater chain:
  // everything there is below the node and so below the greater subtree.
  TreeNode* replacement = node->lesser;
  if (replacement) {
    TreeNode* end = replacement;
    while (end->greater) end = end->greater;
    end->greater = node->greater;
    if (node->greater) node->greater->parent = end;
  } else {
    replacement = node->greater;
  }
  // Removing B with children A and C puts C under A, and A in B's place.
  if (replacement) replacement->parent = node->parent;
  if (!node->parent)
    m_Root = replacement;
  else if (node->parent->lesser == node)
    node->parent->lesser = replacement;
  else
    node->parent->greater = replacement;
  m_Current = successor;
  --m_Count;
  ReleaseNode(node);
}

void TreeClass::ReleaseNode(TreeNode* node) {
  if (!node) return;
  node->lesser = node->parent = nullptr;
  node->data = nullptr;
  if (m_Recycle) {
    // The greater link now chains free nodes; NewNode() takes them from the front.
    node->greater = m_Free;
    m_Free = node;
  } else {
    node->greater = nullptr;
    shellFree(node);
  }
}

// One by one, nodes pass through ReleaseNode() and may be kept for reuse; otherwise the nodes and
// the free list are all freed.
void TreeClass::RemoveAll(int oneByOne) {
  if (oneByOne) {
    First();
    while (m_Current) RemoveCurrent();
  } else {
    // Post-order without recursion: a tree built from sorted names is a chain
    // as long as the catalog.
    TreeNode* node = m_Root;
    while (node) {
      if (node->lesser) {
        node = node->lesser;
      } else if (node->greater) {
        node = node->greater;
      } else {
        TreeNode* parent = node->parent;
        // Without clearing this link, the next turn would descend into the freed node.
        if (parent) (parent->lesser == node ? parent->lesser : parent->greater) = nullptr;
        shellFree(node);
        node = parent;
      }
    }
    while (m_Free) {
      TreeNode* next = m_Free->greater;
      shellFree(m_Free);
      m_Free = next;
    }
  }
  m_Root = nullptr;
  m_Current = nullptr;
  m_Count = 0;
}
