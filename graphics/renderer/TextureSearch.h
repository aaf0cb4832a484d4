// TextureSearchClass: turns a decal (prefix, number) pair into a loaded texture.
// The numbered file name (optionally replaced through a name map) is looked for
// in the model folders and then through the file manager, the plain prefix after
// it; hits and misses are both remembered so that the next instance with the same
// pair never touches the disk.
#pragma once
#include <functional>
#include <list>
#include <string>
#include <vector>

class TextureSearchClass {
 public:
  static constexpr int kNameSize = 64;
  static constexpr int kListLimit = 256;

  // Loads a texture by file name; the texture id or -1.
  using Loader = std::function<int(const char* name)>;

  TextureSearchClass();
  void SetLoader(Loader loader) { m_Loader = std::move(loader); }

  // Appended unless listed already (any case); null leaves ".\" alone in the list.
  void AddFolder(const char* folder);
  // The old map is dropped first. <= 0 when the file is missing or empty.
  int LoadNameMap(const char* file);
  // Texture id or -1; resolved (kNameSize bytes, may be null) gets the loaded file's
  // name without folder and extension.
  int FindNumbered(const char* prefix, int number, char* resolved);

  // For tests.
  int GetFolderCount() const { return int(m_Folders.size()); }
  const std::string& GetFolder(int i) const { return m_Folders[size_t(i)]; }
  int GetMapCount() const { return int(m_Map.size()); }
  // The replacement of a mapped file name, or null.
  const char* MapName(const char* name) const;

 private:
  struct SearchRecord {
    char prefix[kNameSize];
    char resolved[kNameSize];
    int number;
    int texture;
  };
  struct MapNode {
    char replacement[kNameSize];
    char mapped[kNameSize];
    int lesser, greater;  // indices into m_Map, -1 for none
  };

  static bool Find(std::list<SearchRecord>& list, const char* prefix, int number);
  static void Record(std::list<SearchRecord>& list, const char* prefix, int number, const char* resolved, int texture);
  bool Exists(const char* name, std::string* found) const;
  void InsertMapNode(const MapNode& node);

  std::vector<std::string> m_Folders;
  std::list<SearchRecord> m_Found, m_Missed;
  std::vector<MapNode> m_Map;  // the tree; node 0 is the root
  Loader m_Loader;
};
