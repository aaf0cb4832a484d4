// ListClass, PtrArrayClass, PtrStackClass, TreeClass and StringBufferClass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "List.h"
#include "PtrArray.h"
#include "PtrStack.h"
#include "ShellTestMemory.h"
#include "StringBuffer.h"
#include "Tree.h"

namespace {

// Tests reach the allocation counters of the shared fixture through Memory(). Live() is compared
// with a value taken earlier in the same test, so only the difference matters. failAfter is the
// number of allocations that may still succeed: 0 makes the next one fail, 1 lets one through, and
// -1 lifts the limit.
class ContainerTest : public ShellMemoryTest {};

// Records with the key layouts the list searches read.
struct NamedRecord {
  // The name has to stay the first member and id the second: the list holds untyped pointers, so
  // its searches find a key by its position in the record.
  const char* name;  // FindName, FindTag
  int32_t id;        // FindHandleID: the second pointer-sized word
};
// Pointer and name stand the other way round than in NamedRecord, so a search that read the wrong
// word would compare a handle with a text.
struct LibraryRecord {
  void* handle;      // FindID
  const char* name;  // FindLibraryName
};
// Here the text lies inside the record itself, so FindText takes the record's address as the start
// of the text and follows no pointer.
struct TextRecord {
  char path[32];  // FindText
};

// The data of every node, front to back.
template <class T>
std::vector<T*> contents(ListClass& list) {
  // The walk uses the list's own cursor and runs it off the end, so the list has no cursor
  // afterwards. A test that needs a position must seek again after calling this.
  std::vector<T*> out;
  for (int ok = list.First(); ok; ok = list.Next()) out.push_back(static_cast<T*>(list.GetCurrent()));
  return out;
}

// ---- ListClass -------------------------------------------------------------------

TEST_F(ContainerTest, ListAppendMakesTheNewNodeTheCursor) {
  ListClass list;
  int a = 1, b = 2;
  ASSERT_TRUE(list.Append(&a));
  ASSERT_TRUE(list.Append(&b));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetCurrent(), &b);
  EXPECT_EQ(list.GetIndex(), 1);
  EXPECT_EQ(list.GetFirstData(), &a);
  EXPECT_EQ(list.GetLastData(), &b);
}

// The three removals shrink the list from v0 v1 v2 to v0 v2, then v0, then nothing. After the
// appends the cursor stands on index 2, so the seek to 1 is what makes the first removal one from
// the middle.
TEST_F(ContainerTest, ListRemoveCurrentMovesToNextOrToTheNewLast) {
  int v[3] = {0, 1, 2};
  ListClass list;
  for (int& x : v) list.Append(&x);

  ASSERT_TRUE(list.SeekIndex(1));
  list.RemoveCurrent();  // middle: the next node takes its index
  EXPECT_EQ(list.GetCurrent(), &v[2]);
  EXPECT_EQ(list.GetIndex(), 1);

  list.RemoveCurrent();  // last: back to the new last node
  EXPECT_EQ(list.GetCurrent(), &v[0]);
  EXPECT_EQ(list.GetIndex(), 0);

  list.RemoveCurrent();  // only node: nothing left
  EXPECT_EQ(list.GetCurrent(), nullptr);
  EXPECT_EQ(list.GetIndex(), -1);
  EXPECT_EQ(list.GetCount(), 0);
  list.RemoveCurrent();  // no cursor: nothing to do
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ContainerTest, ListFreesItsNodesButNeverTheData) {
  // The baseline is taken before the list exists. Four appends must then add exactly four live
  // blocks, one node each, as the list object and the integers are on the stack.
  long before = Memory().Live();
  int v[4] = {};
  {
    ListClass list;
    for (int& x : v) list.Append(&x);
    EXPECT_EQ(Memory().Live(), before + 4);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetIndex(), -1);
    EXPECT_EQ(Memory().Live(), before);
    // The list is filled again so that the destructor has four nodes to free when the scope
    // closes; after RemoveAll alone the last check would prove nothing about it.
    for (int& x : v) list.Append(&x);
  }
  EXPECT_EQ(Memory().Live(), before);  // the destructor too
}

TEST_F(ContainerTest, ListAppendWithoutMemoryFails) {
  ListClass list;
  int a = 0;
  // With failAfter at 0 the node cannot be allocated. Append must answer 0 and leave the count
  // alone, so no half-linked node stays behind.
  Memory().failAfter = 0;
  EXPECT_EQ(list.Append(&a), 0);
  EXPECT_EQ(list.GetCount(), 0);
  Memory().failAfter = -1;
}

TEST_F(ContainerTest, ListInsertAtCursorGoesBeforeTheCursorOrAtTheEnd) {
  int v[4] = {0, 1, 2, 3};
  ListClass list;
  list.Append(&v[0]);
  list.Append(&v[2]);
  // The list is v0 v2 with the cursor moved to v2 at index 1. The insertion gives v0 v1 v2, and
  // the cursor goes to the new node, which takes over index 1.
  ASSERT_TRUE(list.SeekIndex(1));
  ASSERT_TRUE(list.InsertAtCursor(&v[1]));
  EXPECT_EQ(list.GetCurrent(), &v[1]);
  EXPECT_EQ(list.GetIndex(), 1);
  // Three nodes are in the list, so from index 0 the first two steps reach 1 and 2 and the third
  // leaves no cursor. An insertion then appends, which gives the new node index 3.
  ASSERT_TRUE(list.SeekIndex(0));
  list.Next();
  list.Next();
  list.Next();  // past the end: no cursor
  ASSERT_EQ(list.GetIndex(), -1);
  ASSERT_TRUE(list.InsertAtCursor(&v[3]));
  EXPECT_EQ(list.GetIndex(), 3);
  EXPECT_EQ(contents<int>(list), (std::vector<int*>{&v[0], &v[1], &v[2], &v[3]}));
  // Walking back must agree with walking forward.
  std::vector<int*> back;
  // The forward walk reads only the links to the next node. An insertion that forgot a link to the
  // previous one would show up here alone.
  for (int ok = list.Last(); ok; ok = list.Prev()) back.push_back(static_cast<int*>(list.GetCurrent()));
  EXPECT_EQ(back, (std::vector<int*>{&v[3], &v[2], &v[1], &v[0]}));
  // v3 is already the last node, so this puts the same pointer in the list a second time. The list
  // accepts duplicates, and inserting before index 0 has to replace the first node.
  ASSERT_TRUE(list.SeekIndex(0));
  ASSERT_TRUE(list.InsertAtCursor(&v[3]));  // new first node
  EXPECT_EQ(list.GetFirstData(), &v[3]);
}

TEST_F(ContainerTest, ListSeekIndexOutOfRangeLeavesNoCursor) {
  int v[5] = {};
  ListClass list;
  for (int& x : v) list.Append(&x);
  for (int i : {0, 1, 2, 3, 4}) {
    ASSERT_TRUE(list.SeekIndex(i));
    EXPECT_EQ(list.GetCurrent(), &v[i]);
    EXPECT_EQ(list.GetIndex(), i);
  }
  // These are the values just below the range, equal to the count of 5, and far above it. The
  // cursor stood on index 4 before, so a failed seek must drop the old position and not keep it.
  for (int i : {-1, 5, 100}) {
    EXPECT_EQ(list.SeekIndex(i), 0);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.GetIndex(), -1);
  }
}

// The counter is reached through a pointer because it has to outlive the records: the destructor
// adds to it while the record is being destroyed, and the test reads it afterwards.
struct Counted {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() { ++*deaths; }
  int* deaths;
};

TEST_F(ContainerTest, ListDeleteAllDeletesEveryRecordAndNode) {
  long before = Memory().Live();
  int deaths = 0;
  ListClass list;
  // The list stores plain void pointers and cannot run a destructor by itself, which is why
  // DeleteAll is given the type. Records and nodes both have to go for the live count to return to
  // its start.
  for (int i = 0; i < 3; ++i) list.Append(new Counted(&deaths));
  list.DeleteAll<Counted>();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(Memory().Live(), before);
}

TEST_F(ContainerTest, ListSearchesReadTheirKeyFromTheRightWord) {
  NamedRecord alpha{"Alpha", 7}, beta{"beta", 9};
  int handleA = 0, handleB = 0;
  LibraryRecord libA{&handleA, "Renderer.dll"}, libB{&handleB, "Globe.dll"};
  TextRecord catA{"Data\\Menu.cat"}, catB{"Data\\Flight.cat"};
  ListClass named, libraries, texts;
  named.Append(&alpha);
  named.Append(&beta);
  libraries.Append(&libA);
  libraries.Append(&libB);
  texts.Append(&catA);
  texts.Append(&catB);

  // One row per search: found is the return value expected and data the record the cursor must end
  // on, null for a miss. The search is a std::function because some rows capture the local records
  // whose addresses they look for.
  struct Case {
    const char* what;
    ListClass* list;
    int found;
    void* data;
    std::function<int(ListClass&)> search;
  };
  // The last row passes the address of libA's second member, which lies inside a stored record but
  // is not itself a stored pointer. FindValue compares the pointers as they are, so this must
  // miss.
  std::vector<Case> cases = {
      {"FindName any case", &named, 1, &beta, [](ListClass& l) { return l.FindName("BETA"); }},
      {"FindName missing", &named, 0, nullptr, [](ListClass& l) { return l.FindName("gamma"); }},
      {"FindName empty", &named, 0, nullptr, [](ListClass& l) { return l.FindName(""); }},
      {"FindName null", &named, 0, nullptr, [](ListClass& l) { return l.FindName(nullptr); }},
      {"FindTag exact", &named, 1, &alpha, [](ListClass& l) { return l.FindTag("Alpha"); }},
      {"FindTag case differs", &named, 0, nullptr, [](ListClass& l) { return l.FindTag("ALPHA"); }},
      {"FindHandleID", &named, 1, &beta, [](ListClass& l) { return l.FindHandleID(9); }},
      {"FindHandleID missing", &named, 0, nullptr, [](ListClass& l) { return l.FindHandleID(8); }},
      {"FindID by handle", &libraries, 1, &libB,
       [&](ListClass& l) { return l.FindID(reinterpret_cast<intptr_t>(&handleB)); }},
      {"FindLibraryName exact", &libraries, 1, &libA,
       [](ListClass& l) { return l.FindLibraryName("Renderer.dll"); }},
      {"FindLibraryName case differs", &libraries, 0, nullptr,
       [](ListClass& l) { return l.FindLibraryName("renderer.dll"); }},
      {"FindText any case", &texts, 1, &catB, [](ListClass& l) { return l.FindText("DATA\\flight.CAT"); }},
      {"FindValue", &libraries, 1, &libB, [&](ListClass& l) { return l.FindValue(&libB); }},
      {"FindValue missing", &libraries, 0, nullptr, [&](ListClass& l) { return l.FindValue(&libA.name); }},
  };
  for (Case& c : cases) {
    // A miss leaves no cursor and a hit moves it, so each row starts again from the first node and
    // does not depend on the row before it.
    c.list->First();
    EXPECT_EQ(c.search(*c.list), c.found) << c.what;
    EXPECT_EQ(c.list->GetCurrent(), c.data) << c.what;
    // A failed search also has to drop the index, or it would contradict the null record checked
    // above.
    if (!c.found) {
      EXPECT_EQ(c.list->GetIndex(), -1) << c.what;
    }
  }
}

TEST_F(ContainerTest, ListSearchStartsAtTheCursorAndWrapsAround) {
  // Without regard to case the name A matches at index 0 and index 2, so the index reached shows
  // where a search began.
  NamedRecord a1{"A", 1}, x{"X", 2}, a2{"a", 3}, y{"Y", 4};
  ListClass list;
  for (NamedRecord* r : {&a1, &x, &a2, &y}) list.Append(r);

  list.SeekIndex(-1);  // no cursor: from the first node
  ASSERT_TRUE(list.FindName("a"));
  EXPECT_EQ(list.GetIndex(), 0);
  ASSERT_TRUE(list.FindName("a"));  // the cursor node itself matches again
  EXPECT_EQ(list.GetIndex(), 0);

  list.SeekIndex(1);  // from X on, the second A is ahead
  ASSERT_TRUE(list.FindName("a"));
  EXPECT_EQ(list.GetIndex(), 2);
  EXPECT_EQ(list.GetCurrent(), &a2);

  list.SeekIndex(3);  // from Y the search wraps to the first A
  ASSERT_TRUE(list.FindName("a"));
  EXPECT_EQ(list.GetIndex(), 0);

  list.SeekIndex(3);  // wrapping stops before the start: X is found, Y is not searched twice
  ASSERT_TRUE(list.FindName("x"));
  EXPECT_EQ(list.GetIndex(), 1);

  // An empty list has no node to start from. Both searches must answer 0, even when the value
  // sought is null, the same as what an absent cursor yields.
  ListClass empty;
  EXPECT_EQ(empty.FindName("A"), 0);
  EXPECT_EQ(empty.FindValue(nullptr), 0);
}

// ---- PtrArrayClass -----------------------------------------------------------------

TEST_F(ContainerTest, PtrArrayStartsWithEightEntriesAndDoubles) {
  PtrArrayClass array;
  int v[17] = {};
  ASSERT_TRUE(array.Add(&v[0]));
  EXPECT_EQ(array.GetCapacity(), 8);
  for (int i = 1; i < 8; ++i) ASSERT_TRUE(array.Add(&v[i]));
  EXPECT_EQ(array.GetCapacity(), 8);
  // The first block is full with eight entries, so the ninth Add doubles it to 16 before storing
  // at index 8. Index 9 lies inside the block but past the count, and GetAt answers null for it.
  ASSERT_TRUE(array.Add(&v[8]));
  EXPECT_EQ(array.GetCapacity(), 16);
  EXPECT_EQ(array.GetCount(), 9);
  EXPECT_EQ(array.GetIndex(), 8);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(array.GetAt(i), &v[i]);
  EXPECT_EQ(array.GetAt(9), nullptr);
  EXPECT_EQ(array.GetBlock()[15], nullptr);  // the new block is zero-filled
}

TEST_F(ContainerTest, PtrArrayCapacityStaysBelowTheLimit) {
  // The two results expected for each starting capacity: what Create answers, and what a following
  // Grow answers.
  struct Case {
    int capacity;
    int created;
    int grows;
  };
  const Case cases[] = {
      {0, 0, 0},            // nothing to create
      {-1, 0, 0},
      {0xFFFF, 0, 0},       // at the limit
      {0xFFFE, 1, 0},       // just below it, but cannot double
      {0x7FFF, 1, 1},       // doubles to 0xFFFE
      {0x8000, 1, 0},       // would double to 0x10000
  };
  for (const Case& c : cases) {
    PtrArrayClass array;
    EXPECT_EQ(array.Create(c.capacity), c.created) << c.capacity;
    // A refused Create leaves no block, so there is nothing to check the growth of.
    if (!c.created) continue;
    EXPECT_EQ(array.GetIndex(), -1);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.Grow(), c.grows) << c.capacity;
    // A refused Grow must leave the capacity as it was: 0x8000 stays 0x8000, while 0x7FFF becomes
    // 0xFFFE.
    EXPECT_EQ(array.GetCapacity(), c.grows ? c.capacity * 2 : c.capacity);
  }
}

TEST_F(ContainerTest, PtrArrayFixedSizeKeepsEntriesAndRefusesToGrow) {
  PtrArrayClass array;
  int v[10] = {};
  for (int i = 0; i < 3; ++i) array.Add(&v[i]);
  // Three entries would fit into four, but the size asked for is measured against the capacity of
  // 8 and not against the count, so the request is refused.
  EXPECT_EQ(array.SetFixedSize(4), 0);  // below the capacity of 8
  ASSERT_TRUE(array.SetFixedSize(9));
  EXPECT_EQ(array.GetCapacity(), 9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array.GetAt(i), &v[i]);
  // Six more entries fill the block of nine. The tenth would need a larger one, which a fixed size
  // rules out, so Add answers 0 and the count stays at 9.
  for (int i = 3; i < 9; ++i) ASSERT_TRUE(array.Add(&v[i]));
  EXPECT_EQ(array.Add(&v[9]), 0);
  EXPECT_EQ(array.GetCount(), 9);
  // Emptied for the next use: the block, its size and the fixed size stay, no entry does.
  void** block = array.GetBlock();
  array.Clear();
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetIndex(), -1);
  EXPECT_EQ(array.GetCapacity(), 9);
  EXPECT_EQ(array.GetBlock(), block);
  EXPECT_EQ(block[0], nullptr);
  EXPECT_EQ(block[8], nullptr);
  EXPECT_EQ(array.Grow(), 0) << "still fixed";
  ASSERT_TRUE(array.Add(&v[5]));
  EXPECT_EQ(array.GetAt(0), &v[5]);

  PtrArrayClass fresh;
  ASSERT_TRUE(fresh.SetFixedSize(3));  // no block yet: created at that size
  EXPECT_EQ(fresh.GetCapacity(), 3);
  EXPECT_EQ(fresh.Grow(), 0);
}

TEST_F(ContainerTest, PtrArrayAddWithoutMemoryFails) {
  PtrArrayClass array;
  int v[9] = {};
  Memory().failAfter = 0;
  EXPECT_EQ(array.Add(&v[0]), 0);
  // One allocation is allowed, which pays for the block of eight. The ninth Add needs a second one
  // and fails, and the eight entries already stored must still be in place.
  Memory().failAfter = 1;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(array.Add(&v[i]));
  EXPECT_EQ(array.Add(&v[8]), 0);  // growing needs a second block
  EXPECT_EQ(array.GetCount(), 8);
  EXPECT_EQ(array.GetAt(7), &v[7]);
  Memory().failAfter = -1;
}

TEST_F(ContainerTest, PtrArrayFindNameSearchesFromTheCurrentEntry) {
  // The entries are the texts themselves and not records holding a name. The first and third
  // differ only in case, so the index tells which of them a search reached.
  char a1[] = "Sparrow", b[] = "Sidewinder", a2[] = "SPARROW";
  PtrArrayClass array;
  array.Add(a1);
  array.Add(b);
  array.Add(a2);  // current: 2
  ASSERT_TRUE(array.FindName("sparrow"));
  EXPECT_EQ(array.GetIndex(), 2);
  EXPECT_EQ(array.GetCurrent(), a2);
  ASSERT_TRUE(array.FindName("sidewinder"));  // wraps to index 1
  EXPECT_EQ(array.GetIndex(), 1);
  // From index 1 the search meets the match at 2 before it would wrap to the one at 0.
  ASSERT_TRUE(array.FindName("sparrow"));
  EXPECT_EQ(array.GetIndex(), 2);
  EXPECT_EQ(array.FindName("Phoenix"), 0);
  EXPECT_EQ(array.FindName(""), 0);
}

TEST_F(ContainerTest, PtrArrayInsertAtCursorShiftsTheLaterEntries) {
  int v[12] = {};
  PtrArrayClass array;
  ASSERT_TRUE(array.InsertAtCursor(&v[0]));  // empty: position 0
  EXPECT_EQ(array.GetIndex(), 0);
  ASSERT_TRUE(array.Add(&v[2]));             // current 1
  ASSERT_TRUE(array.InsertAtCursor(&v[1]));  // before v[2]
  EXPECT_EQ(array.GetIndex(), 1);
  std::vector<void*> got(array.GetBlock(), array.GetBlock() + array.GetCount());
  EXPECT_EQ(got, (std::vector<void*>{&v[0], &v[1], &v[2]}));
  // Each insertion lands on the current index 1 and pushes the rest back, so the newest entry
  // stays there. After v3 to v8 the order is v0 v8 v7 v6 v5 v4 v3 v1 v2, which puts v8 at 1 and v2
  // at 8.
  for (int i = 3; i < 9; ++i) ASSERT_TRUE(array.InsertAtCursor(&v[i]));  // grows past 8
  EXPECT_EQ(array.GetCount(), 9);
  EXPECT_EQ(array.GetCapacity(), 16);
  EXPECT_EQ(array.GetAt(1), &v[8]);
  EXPECT_EQ(array.GetAt(8), &v[2]);
  array.Free();
  EXPECT_EQ(array.GetIndex(), -1);
  EXPECT_EQ(array.GetCount(), 0);
}

// ---- PtrStackClass ------------------------------------------------------------------

TEST_F(ContainerTest, PtrStackPopsInReverseOrderAndGrowsByDoubling) {
  PtrStackClass stack;
  int v[9] = {};
  for (int& x : v) ASSERT_TRUE(stack.Push(&x));
  EXPECT_EQ(stack.GetCapacity(), 16);
  EXPECT_EQ(stack.GetTop(), &v[8]);
  for (int i = 8; i >= 0; --i) EXPECT_EQ(stack.Pop(), &v[i]);
  // Popping an empty stack answers null and must not take the count below zero.
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.GetCount(), 0);
}

TEST_F(ContainerTest, PtrStackStopsGrowingBelow0x7FFF) {
  PtrStackClass stack;
  int x = 0;
  // 8 doubled to 16384; doubling once more would reach 32768.
  for (int i = 0; i < 16384; ++i) ASSERT_TRUE(stack.Push(&x)) << i;
  EXPECT_EQ(stack.GetCapacity(), 16384);
  // The stack is full at 16384 and the next size, 32768, is above 0x7FFF. The push is refused and
  // the count stays as it was.
  EXPECT_EQ(stack.Push(&x), 0);
  EXPECT_EQ(stack.GetCount(), 16384);
}

// ---- TreeClass ------------------------------------------------------------------

// The catalog's record: the name stands 8 bytes in.
struct Header {
  int32_t offset;
  int32_t size;
  char name[260];
};
// Insert takes a void pointer and reads the key at a fixed distance, so the compiler would not
// notice a member added before the name. This check stops the build in that case.
static_assert(offsetof(Header, name) == TreeClass::kNameOffset);

// The walk moves the tree's cursor and leaves none at the end, so a caller has to Find again
// before using the cursor.
std::vector<std::string> inOrder(TreeClass& tree) {
  std::vector<std::string> names;
  for (int ok = tree.First(); ok; ok = tree.Next()) names.push_back(static_cast<Header*>(tree.GetCurrent())->name);
  return names;
}

// The tree keeps pointers into the vector returned here, so the vector must not grow or go away
// while a tree uses it. Its elements start zero-filled; as strncpy copies at most 259 of the 260
// bytes, a name always ends in a zero.
std::vector<Header> headers(const std::vector<std::string>& names) {
  std::vector<Header> out(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    out[i].offset = static_cast<int32_t>(i);
    strncpy(out[i].name, names[i].c_str(), sizeof out[i].name - 1);
  }
  return out;
}

TEST_F(ContainerTest, TreeFindsUpperCasedNamesAndComparesThemWithoutCase) {
  // MENU.INI goes in first and becomes the root, with names on both sides of it.
  auto records = headers({"MENU.INI", "COCKPIT.BMP", "SKY.DDS", "AIRCRAFT.INI", "ZULU.TXT"});
  TreeClass tree;
  for (Header& h : records) ASSERT_TRUE(tree.Insert(&h));
  EXPECT_EQ(tree.GetCount(), 5);
  // The descent follows byte order, so look-ups give the key in the case of
  // the stored names (the catalog upper-cases both); equality ignores case.
  for (Header& h : records) {
    ASSERT_TRUE(tree.Find(h.name)) << h.name;
    EXPECT_EQ(tree.GetCurrent(), &h);
  }
  // Another stored name could not be asked for in lower case like this: the c of cockpit.bmp is a
  // higher byte than the M at the root, so the descent would turn to the greater side, away from
  // COCKPIT.BMP.
  ASSERT_TRUE(tree.Find("menu.ini"));  // the root is compared before any descent
  EXPECT_EQ(tree.GetCurrent(), &records[0]);
  EXPECT_EQ(tree.Find("MISSING.INI"), 0);
  EXPECT_EQ(tree.GetCurrent(), nullptr);
  EXPECT_EQ(tree.Find(""), 0);
  EXPECT_EQ(tree.Find(nullptr), 0);
  TreeClass empty;
  EXPECT_EQ(empty.Find("MENU.INI"), 0);
}

TEST_F(ContainerTest, TreeWalksInByteOrderAndSurvivesRemovals) {
  // std::set of the same names is the reference order and content.
  std::mt19937 random(1234);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    char name[16];
    snprintf(name, sizeof name, "F%u.DAT", static_cast<unsigned>(random() % 100000));
    names.push_back(name);
  }
  // Random draws can repeat a name, which the reference set would hold once and the tree twice.
  // unique drops only neighbours, hence the sort; the shuffle afterwards keeps the insertion from
  // being in sorted order, which would make the tree a chain.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::shuffle(names.begin(), names.end(), random);
  auto records = headers(names);
  long before = Memory().Live();
  {
    TreeClass tree;
    for (Header& h : records) ASSERT_TRUE(tree.Insert(&h));
    std::set<std::string> expected(names.begin(), names.end());
    EXPECT_EQ(inOrder(tree), std::vector<std::string>(expected.begin(), expected.end()));

    // Remove every third name; the cursor lands on the successor each time.
    for (size_t i = 0; i < names.size(); i += 3) {
      ASSERT_TRUE(tree.Find(names[i].c_str()));
      // The successor is looked up before anything is removed. Erasing one element of a std::set
      // leaves iterators to the others valid, so next can still be read after the erase.
      auto next = std::next(expected.find(names[i]));
      tree.RemoveCurrent();
      expected.erase(names[i]);
      if (next == expected.end())
        EXPECT_EQ(tree.GetCurrent(), nullptr);
      else
        EXPECT_EQ(static_cast<Header*>(tree.GetCurrent())->name, *next);
    }
    EXPECT_EQ(tree.GetCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(inOrder(tree), std::vector<std::string>(expected.begin(), expected.end()));
    // The walk above proves the order; this proves that each remaining name can also be reached by
    // descending from the root.
    for (const std::string& name : expected) EXPECT_TRUE(tree.Find(name.c_str())) << name;
  }
  EXPECT_EQ(Memory().Live(), before);
}

TEST_F(ContainerTest, TreeRecyclesReleasedNodes) {
  auto records = headers({"B", "A", "C"});
  TreeClass tree;
  tree.SetRecycle(1);
  for (Header& h : records) tree.Insert(&h);
  // The count is taken after the first three nodes came from the heap. RemoveAll(1) puts them on
  // the free list, so the second round of insertions has to leave it unchanged.
  long allocs = Memory().allocs;
  tree.RemoveAll(1);
  EXPECT_EQ(tree.GetCount(), 0);
  EXPECT_EQ(tree.GetCurrent(), nullptr);
  for (Header& h : records) tree.Insert(&h);
  EXPECT_EQ(Memory().allocs, allocs);  // all three came from the free list
  EXPECT_EQ(inOrder(tree), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ContainerTest, TreeFreesADegenerateTreeAndItsFreeList) {
  // Sorted insertion gives a chain as deep as the tree is large.
  std::vector<std::string> names;
  // The zero padding makes byte order the same as number order, so each name is greater than all
  // before it and hangs below the last.
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    snprintf(name, sizeof name, "N%06d", i);
    names.push_back(name);
  }
  auto records = headers(names);
  long before = Memory().Live();
  {
    TreeClass tree;
    tree.SetRecycle(1);
    for (Header& h : records) tree.Insert(&h);
    ASSERT_TRUE(tree.Find("N002999"));
    tree.RemoveCurrent();  // one node on the free list
    // This must free both the 2999 nodes still in the tree and the one waiting on the free list;
    // missing either would leave the live count above its start.
    tree.RemoveAll(0);
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(Memory().Live(), before);
    // The tree has to be usable after it was emptied, and this node gives the destructor something
    // to free.
    tree.Insert(&records[0]);
  }
  EXPECT_EQ(Memory().Live(), before);
}

// ---- StringBufferClass ---------------------------------------------------------------

TEST_F(ContainerTest, StringBufferAddKeepsAZeroAfterTheLastText) {
  // Allocate(10) gives 11 bytes: a text fits while used + length + 1 < 11.
  struct Case {
    const char* first;
    const char* second;
    int added;
  };
  // Traced for the first two rows: abcd and its zero use 5 bytes, so efgh needs 5 + 4 + 1 = 10,
  // which is below 11, while efghi needs 11 and is refused.
  const Case cases[] = {
      {"abcd", "efgh", 1},   // 10 bytes used
      {"abcd", "efghi", 0},  // would fill the last byte
      {"abcdefghi", "", 0},  // even an empty text needs its zero
      {"abcdefgh", "", 1},
  };
  for (const Case& c : cases) {
    StringBufferClass buffer(10);
    ASSERT_TRUE(buffer.Add(c.first));
    EXPECT_EQ(buffer.Add(c.second), c.added) << c.first << "+" << c.second;
    EXPECT_EQ(buffer.GetStart()[10], 0);
    // Used and free must add up to the whole block whether the second text was taken or refused.
    EXPECT_EQ(buffer.GetUsed() + buffer.GetFree(), 11);
  }
}

TEST_F(ContainerTest, StringBufferWalksItsTextsAndSeeksToTextStarts) {
  StringBufferClass buffer(64);
  ASSERT_TRUE(buffer.Add("one"));
  EXPECT_STREQ(buffer.GetCurrent(), "one");
  ASSERT_TRUE(buffer.Add(""));
  ASSERT_TRUE(buffer.Add("three"));
  char* three = buffer.GetCurrent();
  EXPECT_EQ(buffer.GetUsed(), 4 + 1 + 6);

  std::vector<std::string> seen;
  // The loop asks HasMore and not whether the current text is empty, because the empty second text
  // is a real entry and would end the walk early.
  for (buffer.Rewind(); buffer.HasMore(); buffer.Next()) seen.push_back(buffer.GetCurrent());
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "", "three"}));
  buffer.Next();  // at the end it stays there
  EXPECT_FALSE(buffer.HasMore());

  EXPECT_TRUE(buffer.Seek(three));
  EXPECT_EQ(buffer.GetCurrent(), three);
  EXPECT_EQ(buffer.Seek(three + 1), 0);  // inside a text
  // The end is where the next text would go, so no text starts there. A refused Seek keeps the
  // current text, unlike a refused SeekIndex on a list.
  EXPECT_EQ(buffer.Seek(buffer.GetEnd()), 0);
  EXPECT_EQ(buffer.GetCurrent(), three);
}

TEST_F(ContainerTest, StringBufferTakesRawBytesAndWithoutBlockAnswersNothing) {
  StringBufferClass buffer(16);
  buffer.Add("key");
  // Two texts are written straight behind the 4 bytes of key, without Add. The block is
  // zero-filled, so advancing by 4 takes in the zero that ends b and brings the used bytes to 8.
  memcpy(buffer.GetEnd(), "a\0b", 3);  // as read from a file
  buffer.AdvanceEnd(4);                // the bytes and the zero already there
  std::vector<std::string> seen;
  for (buffer.Rewind(); buffer.HasMore(); buffer.Next()) seen.push_back(buffer.GetCurrent());
  EXPECT_EQ(seen, (std::vector<std::string>{"key", "a", "b"}));
  // The block has 16 + 1 bytes, so the advance stops at 17. Nothing is free then, and even an
  // empty text, which needs one byte, is refused.
  buffer.AdvanceEnd(1000);  // never past the block
  EXPECT_EQ(buffer.GetUsed(), 17);
  EXPECT_EQ(buffer.GetFree(), 0);
  EXPECT_EQ(buffer.Add(""), 0);

  // Free gives back exactly one block. Afterwards the object must still answer calls, with zero,
  // false or null.
  long before = Memory().Live();
  buffer.Free();
  EXPECT_EQ(Memory().Live(), before - 1);
  EXPECT_EQ(buffer.GetFree(), 0);
  EXPECT_FALSE(buffer.HasMore());
  EXPECT_EQ(buffer.Add("x"), 0);
  EXPECT_EQ(buffer.GetCurrent(), nullptr);
}

}  // namespace
