// A model as its modelwriter description places its nodes: a node's offset is its position
// plus its parents', every orientation the identity, the description's sequences its
// animations. Links modelwriter_core.
#pragma once
#include <strings.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ModelDescription.h"
#include "NullModel.h"

// Load turns a parsed description into a flat node list and a sequence bound, and the overrides
// answer from those two. Parents are indices into the same list, so an index from FindNode serves
// the position and offset queries.
class DescribedModel final : public NullModel {
 public:
  bool Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    modelwriter::ModelDescription d;
    // On a parse failure the nodes and sequences stay as they were.
    if (!modelwriter::parseDescription(text.str(), path, d, *error)) return false;
    for (const auto& node : d.model.nodes) {
      Node n;
      n.name = node.name;
      n.parent = node.parent;
      n.position = {node.position[0], node.position[1], node.position[2]};
      m_Nodes.push_back(n);
    }
    // Ends as the highest present index plus one: with 0 and 2 present it is 3.
    for (size_t i = 0; i < d.model.sequences.size(); ++i)
      if (d.model.sequences[i].present) m_Sequences = int(i) + 1;
    return true;
  }
  int FindNode(const char* name) override {
    // A null name gives -1; among names differing only in case the first wins.
    for (size_t i = 0; name && i < m_Nodes.size(); ++i)
      if (strcasecmp(m_Nodes[i].name.c_str(), name) == 0) return int(i);
    return -1;
  }
  void GetNodeOffset(int node, VectorClass* out) override {
    VectorClass p{0, 0, 0};
    // Climbs until an index falls outside the list: x 2 under a parent at x 5 gives 7, and an
    // invalid node gives zero.
    for (int n = node; n >= 0 && n < int(m_Nodes.size()); n = m_Nodes[size_t(n)].parent) p = p + m_Nodes[size_t(n)].position;
    *out = p;
  }
  void GetNodePosition(int node, VectorClass* out) override {
    // Unlike GetNodeOffset, an invalid node leaves *out untouched.
    if (node >= 0 && node < int(m_Nodes.size())) *out = m_Nodes[size_t(node)].position;
  }
  void GetNodeOrientation(int, MatrixClass* out) override { *out = MatrixClass::Identity(); }
  int GetNodeCount() override { return int(m_Nodes.size()); }
  int HasAnimation(int index) override { return index >= 0 && index < m_Sequences; }
  int GetAnimationCount() override { return m_Sequences; }
  int GetLastAnimation() override { return m_Sequences - 1; }

 private:
  struct Node {
    std::string name;
    int parent;
    VectorClass position;
  };
  std::vector<Node> m_Nodes;
  int m_Sequences = 0;
};
