// TreeClass: an unbalanced binary tree of records keyed by a name text that
// stands kNameOffset bytes after the record's start (as in a catalog file
// header). The tree owns its nodes, never the records.
#pragma once

struct TreeNode {
  TreeNode* greater;
  TreeNode* lesser;
  TreeNode* parent;
  void* data;
};

class TreeClass {
 public:
  static constexpr int kNameOffset = 8;

  TreeClass() = default;
  ~TreeClass() { RemoveAll(0); }
  TreeClass(const TreeClass&) = delete;
  TreeClass& operator=(const TreeClass&) = delete;

  // A node from the free list or the heap, links cleared, counted, made the
  // cursor. Null without memory.
  TreeNode* NewNode(void* data);
  // Hangs a new node under the root by byte order of the names; 1 when the
  // cursor is set (0 for null data or without memory).
  int Insert(void* data);
  // Cursor to the node whose name equals name without regard to case; 0 (cursor
  // none) when there is none, for an empty tree or an empty name.
  int Find(const char* name);
  // The same descent from start; null when not found.
  TreeNode* FindNode(const char* name, TreeNode* start) const;
  // Cursor to the smallest node; 0 for an empty tree.
  int First();
  // Cursor to the in-order successor; 0 (cursor none) past the last node.
  int Next();
  // Removes the cursor node (not its record); the cursor moves to its successor.
  void RemoveCurrent();
  // Clears the node's links; recycles it when recycling is on, else frees it.
  void ReleaseNode(TreeNode* node);
  // oneByOne: removes node after node from the smallest (nodes are recycled
  // when recycling is on); else frees the whole tree and the free list.
  void RemoveAll(int oneByOne);

  void SetRecycle(int flag) { m_Recycle = flag; }
  int GetCount() const { return m_Count; }
  // The cursor's record, or null.
  void* GetCurrent() const { return m_Current ? m_Current->data : nullptr; }
  TreeNode* GetCurrentNode() const { return m_Current; }
  TreeNode* GetRoot() const { return m_Root; }

 private:
  static const char* NameOf(const TreeNode* node);
  static TreeNode* Successor(TreeNode* node);

  TreeNode* m_Current = nullptr;
  TreeNode* m_Root = nullptr;
  TreeNode* m_Free = nullptr;  // chained through the greater link
  int m_Count = 0;
  int m_Recycle = 0;
};
