/*
 * Turns a text description into model records and writes them out as LOD, SHD and INI files.
 * parseDescription feeds the text line by line to one Parser, which remembers the kind of the open
 * block and sends the line to that block's method; 'end' leads back to the top level. Bad input
 * throws a ParseError, which parseDescription catches and returns as a message with the line
 * number. Names must be defined before they are used: materials and parents before a node that
 * refers to them, nodes before their tracks. Finish links and checks the nodes, after which
 * writeModelFiles can write the result.
 */
#include "ModelDescription.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "IniFile.h"
#include "MaterialClass.h"
#include "ModelFileFormat.h"
#include "ModelShapes.h"
#include "Text.h"

namespace modelwriter {

using modelfile::MeshRecord;
using modelfile::NodeRecord;
using modelfile::QuaternionKey;
using modelfile::TrackRecord;

namespace {

// Thrown by the helpers and the Parser with the bare message; parseDescription puts the source and
// line number in front, so the throwing code need not know where it is.
struct ParseError {
  std::string what;
};

using Tokens = std::vector<std::string>;

// Cuts the line at the first '#' and splits the rest at white space. A carriage return counts as
// white space, so descriptions with CR LF ends parse too. A blank or comment line gives no tokens.
Tokens split(const std::string& line) {
  Tokens tokens;
  std::istringstream in(line.substr(0, line.find('#')));
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

float number(const std::string& text) {
  char* end = nullptr;
  float v = strtof(text.c_str(), &end);
  // The end pointer must have reached the terminating zero, so '12m' is refused; the empty text
  // would pass that test and is checked by itself. isfinite refuses 'inf', 'nan' and values too
  // large for a float.
  if (text.empty() || *end || !std::isfinite(v)) throw ParseError{"'" + text + "' is not a number"};
  return v;
}

long integer(const std::string& text) {
  char* end = nullptr;
  // Base 0 takes the base from the prefix: '0x10' is 16, and '010' is octal, 8.
  long v = strtol(text.c_str(), &end, 0);
  if (text.empty() || *end) throw ParseError{"'" + text + "' is not a whole number"};
  return v;
}

// The count includes the keyword itself: 'model <title>' needs 2.
void need(const Tokens& t, size_t count, const char* usage) {
  if (t.size() != count) throw ParseError{std::string("expected: ") + usage};
}

// Does not check the length: the caller must have made sure that tokens at to at + 2 exist.
void vector3(const Tokens& t, size_t at, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = number(t[at + i]);
}

char axisOf(const std::string& text) {
  if (text != "x" && text != "y" && text != "z") throw ParseError{"an axis is x, y or z"};
  return text[0];
}

// The turn about one of the node's axes; positive angles turn y towards z
// about x, z towards x about y, x towards y about z.
QuaternionKey quaternion(char axis, float degrees) {
  // A quaternion holds half the angle: 90 degrees about z gives w = z = 0.7071 and x = y = 0.
  const float half = degrees * 0.017453292f / 2;
  QuaternionKey q{std::cos(half), 0, 0, 0};
  (axis == 'x' ? q.x : axis == 'y' ? q.y : q.z) = std::sin(half);
  return q;
}

// The orientation rows of a quaternion, as the engine's tracks turn them.
void rowsOf(const QuaternionKey& q, float rows[3][3]) {
  // Row i is where the node's axis i points after the turn. For 90 degrees about z the first row
  // becomes (0, 1, 0) and the second (-1, 0, 0): x has turned to y.
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  const float r0[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  const float r1[3] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  memcpy(rows[0], r0, sizeof r0);
  memcpy(rows[1], r1, sizeof r1);
  // The third row is the cross product of the first two, which keeps the rows a right-handed set.
  rows[2][0] = r0[1] * r1[2] - r0[2] * r1[1];
  rows[2][1] = r0[2] * r1[0] - r0[0] * r1[2];
  rows[2][2] = r0[0] * r1[1] - r0[1] * r1[0];
}

// State machine over the lines of one description. It fills the ModelDescription it was given as
// it goes, so after a ParseError that object is left half filled.
class Parser {
 public:
  explicit Parser(ModelDescription& out) : m_Out(out) {}

  void Line(const std::string& raw) {
    // Material lines go on unsplit, because their values may contain blanks that the tokens would
    // lose.
    if (m_Block == Block::Material) return MaterialLine(raw);
    Tokens t = split(raw);
    if (t.empty()) return;
    switch (m_Block) {
      case Block::Top:
        return TopLine(t);
      case Block::Node:
        return NodeLine(t);
      case Block::Sequence:
        return SequenceLine(t);
      case Block::Material:
        return;
    }
  }

  // To be called once, after the last line. The links are made before the check, so that
  // checkModelForWriting sees the finished hierarchy; an empty string from it means no objection.
  void Finish() {
    if (m_Block != Block::Top) throw ParseError{"the last block has no 'end'"};
    if (m_Out.title.empty()) throw ParseError{"no 'model' line"};
    if (m_Out.model.nodes.empty()) throw ParseError{"no node"};
    LinkHierarchy();
    std::string problem = modelfile::checkModelForWriting(m_Out.model);
    if (!problem.empty()) throw ParseError{problem};
  }

 private:
  enum class Block { Top, Material, Node, Sequence };

  modelfile::ModelFileData& Model() { return m_Out.model; }

  void TopLine(const Tokens& t) {
    const std::string& word = t[0];
    if (word == "model") {
      need(t, 2, "model <title>");
      m_Out.title = t[1];
    } else if (word == "levels") {
      need(t, 2, "levels <1..8>");
      // Each node sizes its level list from levelCount when it is defined, so a later change would
      // leave earlier nodes with lists of another length.
      if (!Model().nodes.empty()) throw ParseError{"'levels' comes before the first node"};
      long n = integer(t[1]);
      if (n < 1 || n > modelfile::kMaxLevels) throw ParseError{"a model has 1 to 8 levels"};
      Model().levelCount = static_cast<int>(n);
    } else if (word == "distance") {
      need(t, 3, "distance <level> <metres>");
      // Level checks against the count known so far, so 'levels' has to come before the distances
      // of any level above 1.
      m_Out.distances[Level(t[1])] = number(t[2]);
    } else if (word == "ini") {
      need(t, 2, "ini yes|no");
      m_Out.writeIni = t[1] == "yes";
    } else if (word == "shadow") {
      need(t, 3, "shadow <max visible distance> <cast distance>");
      // Concerns the INI's [Shadow] section alone; whether an SHD file is written depends on
      // shadowFile, which a shadow mesh sets.
      m_Out.castShadow = true;
      m_Out.maxVisibleDistance = number(t[1]);
      m_Out.shadowCastDist = number(t[2]);
    } else if (word == "sections") {
      need(t, 2, "sections <file beside the description>");
      if (t[1].find_first_of("/\\:") != std::string::npos || t[1] == "." || t[1] == "..")
        throw ParseError{"the sections file is a file name beside the description"};
      // Just the name is kept here. The text itself must be put into sectionsText before iniText
      // runs.
      m_Out.sectionsFile = t[1];
    } else if (word == "damage") {
      need(t, 3, "damage <damaged suffix> <destroyed suffix>");
      m_Out.damagedPostFix = t[1];
      m_Out.destroyedPostFix = t[2];
    } else if (word == "material") {
      need(t, 2, "material <name>");
      if (MaterialIndex(t[1]) >= 0) throw ParseError{"material " + t[1] + " is defined twice"};
      // The name is added here and the material itself at the block's 'end'. Blocks cannot nest,
      // so both lists grow in step and a name's index is also its material's index.
      m_MaterialNames.push_back(t[1]);
      m_MaterialLines.clear();
      m_Block = Block::Material;
    } else if (word == "node") {
      need(t, 2, "node <name>");
      // The name is stored with a terminating zero in kNameSize bytes, so a name as long as
      // kNameSize no longer fits.
      if (t[1].size() >= modelfile::kNameSize) throw ParseError{"a node name has at most 63 characters"};
      if (Model().FindNode(t[1].c_str()) >= 0) throw ParseError{"node " + t[1] + " is defined twice"};
      NodeRecord& node = Model().nodes.emplace_back();
      strCopy(node.name, t[1].c_str(), modelfile::kNameSize);
      // One entry per level, which lets Level's result index the list without a further check.
      node.levels.resize(Model().levelCount);
      for (auto& level : node.levels) level.flags = 1;
      // The first level is present even if the node gets no mesh; the others become present
      // through a 'flags' or 'mesh' line.
      node.levels[0].present = true;
      // The new node is already in the list, so a size of 1 means it is the first: the root,
      // without a parent. Later nodes hang from node 0 until a 'parent' line says otherwise.
      node.parent = Model().nodes.size() > 1 ? 0 : -1;
      m_Block = Block::Node;
    } else if (word == "sequence") {
      need(t, 2, "sequence <0..9>");
      long n = integer(t[1]);
      if (n < 0 || n >= modelfile::kMaxSequences) throw ParseError{"a sequence number is 0 to 9"};
      if (Model().sequences[n].present) throw ParseError{"sequence " + t[1] + " is defined twice"};
      Model().sequences[n].present = true;
      Model().animated = true;
      // Remembered for SequenceLine, which adds its tracks to this sequence until 'end'.
      m_Sequence = static_cast<int>(n);
      m_Block = Block::Sequence;
    } else {
      throw ParseError{"unknown line '" + word + "'"};
    }
  }

  // Material blocks hold the keys of a material section, one Key=Value a line.
  void MaterialLine(const std::string& raw) {
    // The tokens serve to recognise 'end' and blank or comment lines; the key and value are cut
    // from the raw line below.
    Tokens t = split(raw);
    if (t.size() == 1 && t[0] == "end") return EndMaterial();
    if (t.empty()) return;
    std::string line = raw.substr(0, raw.find('#'));
    // The first '=' divides, so a value may hold further ones. A '#' starts a comment here too and
    // cannot be part of a value.
    size_t eq = line.find('=');
    if (eq == std::string::npos) throw ParseError{"a material line is Key=Value"};
    auto trim = [](std::string s) {
      size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
      return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    m_MaterialLines.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
  }

  // Puts the collected keys into a section named after the material and lets iniReadMaterial turn
  // that section into the record.
  void EndMaterial() {
    const std::string& name = m_MaterialNames.back();
    if (m_MaterialLines.empty()) throw ParseError{"material " + name + " has no keys"};
    // The engine's own material reader, over an INI held in memory.
    IniFileClass ini("modelwriter.ini", 0, 1, 1 << 16);
    for (const auto& [key, value] : m_MaterialLines)
      if (!ini.SetString(name.c_str(), key.c_str(), value.c_str()))
        throw ParseError{"material key " + key + " is refused"};
    MaterialClass material;
    // Fields the reader leaves alone are then zero and not whatever was on the stack.
    memset(&material, 0, sizeof material);
    if (!iniReadMaterial(&material, &ini, name.c_str(), 1)) throw ParseError{"material " + name + " cannot be read"};
    Model().materials.push_back(material);
    m_Block = Block::Top;
  }

  // Works on the last node in the list. That is the open one, since another node cannot start
  // before this block's 'end'.
  void NodeLine(const Tokens& t) {
    NodeRecord& node = Model().nodes.back();
    const std::string& word = t[0];
    if (word == "end") {
      need(t, 1, "end");
      m_Block = Block::Top;
    } else if (word == "parent") {
      need(t, 2, "parent <node>");
      // The open node is itself the last in the list, so the second test refuses a node as its own
      // parent. A parent thus has a lower index than its child, which rules out cycles and keeps
      // node 0 the root.
      int parent = Model().FindNode(t[1].c_str());
      if (parent < 0 || parent == static_cast<int>(Model().nodes.size()) - 1)
        throw ParseError{"parent " + t[1] + " is not a node defined before"};
      node.parent = static_cast<int16_t>(parent);
    } else if (word == "material") {
      need(t, 2, "material <name>|none");
      node.materialIndex = t[1] == "none" ? -1 : MaterialIndex(t[1]);
      if (t[1] != "none" && node.materialIndex < 0) throw ParseError{"unknown material " + t[1]};
    } else if (word == "position") {
      need(t, 4, "position <x> <y> <z>");
      vector3(t, 1, node.position);
    } else if (word == "turn") {
      need(t, 3, "turn x|y|z <degrees>");
      // The new turn is multiplied from the left, onto the rows built so far. It therefore goes
      // about the node's own axes as earlier 'turn' lines left them, and the order of the lines
      // matters. The product needs its own array, because each result row reads all the old rows.
      float turn[3][3], result[3][3] = {};
      rowsOf(quaternion(axisOf(t[1]), number(t[2])), turn);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          for (int k = 0; k < 3; ++k) result[r][c] += turn[r][k] * node.orientation[k][c];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) node.orientation[r][c] = result[r][c];
    } else if (word == "flags") {
      need(t, 3, "flags <level> <value>");
      auto& level = node.levels[Level(t[1])];
      // Giving flags makes the level present, even without a mesh.
      level.present = true;
      level.flags = static_cast<int32_t>(integer(t[2]));
    } else if (word == "mesh") {
      MeshLine(node, t);
    } else {
      throw ParseError{"unknown node line '" + word + "'"};
    }
  }

  // Appends one shape to the mesh of a level or to the shadow mesh. Several 'mesh' lines for the
  // same target add up to one mesh.
  void MeshLine(NodeRecord& node, const Tokens& t) {
    if (t.size() < 3) throw ParseError{"expected: mesh <level>|shadow <shape> ..."};
    MeshRecord* mesh;
    if (t[1] == "shadow") {
      node.shadowFromFile = true;
      m_Out.shadowFile = true;
      mesh = &node.shadowMesh;
      // Format 0 holds positions alone, format 1 adds normal and texture coordinates. It must be
      // set before appendShape, which lays out the vertices by it.
      mesh->vertexFormat = 0;
    } else {
      auto& level = node.levels[Level(t[1])];
      level.present = true;
      mesh = &level.mesh;
      mesh->vertexFormat = 1;
    }
    ShapeParams shape;
    shape.kind = t[2];
    size_t at = 3;
    if (shape.kind == "box" || shape.kind == "wedge") {
      if (t.size() < 6) throw ParseError{"expected: mesh <level> " + shape.kind + " <x> <y> <z> [at <x> <y> <z>]"};
      vector3(t, 3, shape.size);
      at = 6;
    } else if (shape.kind == "cylinder") {
      if (t.size() < 7) throw ParseError{"expected: mesh <level> cylinder <radius> <length> <segments> x|y|z [at ...]"};
      // The three numbers are radius, length and segment count, in the order addCylinder reads
      // them from size.
      vector3(t, 3, shape.size);
      shape.axis = axisOf(t[6]);
      at = 7;
    } else {
      throw ParseError{"unknown shape '" + shape.kind + "' (box, wedge, cylinder)"};
    }
    // The optional parts may come in either order; a repeated one replaces the one before. The
    // size tests make sure that all numbers of a part are there before they are read.
    while (at < t.size()) {
      if (t[at] == "at" && t.size() >= at + 4) {
        vector3(t, at + 1, shape.at);
        at += 4;
      } else if (t[at] == "uv" && t.size() >= at + 3) {
        for (int k = 0; k < 2; ++k) shape.uvScale[k] = number(t[at + 1 + k]);
        if (!(shape.uvScale[0] != 0) || !(shape.uvScale[1] != 0)) throw ParseError{"uv scales must not be 0"};
        at += 3;
      } else {
        throw ParseError{"unexpected words after the shape (at <x> <y> <z>, uv <u> <v>)"};
      }
    }
    std::string problem = appendShape(*mesh, shape);
    if (!problem.empty()) throw ParseError{problem};
  }

  // Each line other than 'end' makes one track, added to the open sequence once it has parsed
  // completely.
  void SequenceLine(const Tokens& t) {
    const std::string& word = t[0];
    if (word == "end") {
      need(t, 1, "end");
      m_Block = Block::Top;
      return;
    }
    if (t.size() < 2) throw ParseError{"expected: " + word + " <node> ..."};
    TrackRecord track;
    track.nodeIndex = Model().FindNode(t[1].c_str());
    if (track.nodeIndex < 0) throw ParseError{"unknown node " + t[1]};
    const NodeRecord& node = Model().nodes[track.nodeIndex];
    if (word == "turn" || word == "turnslide") {
      // Counts include the keyword: 'turnslide' has word, node, axis, two angles and six
      // coordinates, 11 in all, with the coordinates starting at token 5.
      need(t, word == "turn" ? 5 : 11,
           word == "turn" ? "turn <node> x|y|z <from degrees> <to degrees>"
                          : "turnslide <node> x|y|z <from> <to> <x y z from> <x y z to>");
      track.type = word == "turn" ? modelfile::TRACK_ROTATION : modelfile::TRACK_TRANSFORM;
      char axis = axisOf(t[2]);
      float from = number(t[3]), to = number(t[4]);
      // Key k lies k/9 of the way: from 0 to 90 degrees, key 3 is at 30. The angle is interpolated
      // and not the quaternion, so a turn from 0 to 360 really goes round, with key 3 at 120.
      for (int k = 0; k < modelfile::kKeyCount; ++k) track.rotations[k] = quaternion(axis, from + (to - from) * k / 9);
      if (word == "turnslide") Slide(track, t, 5);
    } else if (word == "slide") {
      need(t, 8, "slide <node> <x y z from> <x y z to>");
      track.type = modelfile::TRACK_POSITION;
      Slide(track, t, 2);
    } else if (word == "morph" || word == "morphkeys") {
      need(t, 5, "morph|morphkeys <node> <scale x> <scale y> <scale z>");
      float scale[3];
      vector3(t, 2, scale);
      // Morphs work on the first level's mesh, which is complete by now because its node block has
      // been closed.
      const MeshRecord& mesh = node.levels[0].mesh;
      if (mesh.Empty()) throw ParseError{"node " + t[1] + " has no level-1 mesh to morph"};
      track.type = word == "morph" ? modelfile::TRACK_MORPH_TARGET : modelfile::TRACK_MORPH_KEYS;
      track.morphVertexCount = mesh.VertexCount();
      // Scales each position about the node's origin, not the shape's centre, so a shape placed
      // with 'at' also moves. u fades the scale in: with scale 4, u = 1/3 gives the factor 1 + 3/3
      // = 2.
      auto scaled = [&](float u) {
        std::vector<float> list;
        const int floats = modelfile::vertexFloats(mesh.vertexFormat);
        for (int v = 0; v < mesh.VertexCount(); ++v)
          for (int c = 0; c < 3; ++c) list.push_back(mesh.vertices[v * floats + c] * (1 + (scale[c] - 1) * u));
        return list;
      };
      // A morph target stores the fully scaled positions once; morph keys store a list per key,
      // with key 0 unscaled.
      if (track.type == modelfile::TRACK_MORPH_TARGET) {
        track.morphTargets = scaled(1);
      } else {
        for (int k = 0; k < modelfile::kKeyCount; ++k) track.morphKeys[k] = scaled(k / 9.0f);
      }
    } else {
      throw ParseError{"unknown track '" + word + "' (turn, slide, turnslide, morph, morphkeys)"};
    }
    Model().sequences[m_Sequence].tracks.push_back(std::move(track));
  }

  void Slide(TrackRecord& track, const Tokens& t, size_t at) {
    float from[3], to[3];
    vector3(t, at, from);
    vector3(t, at + 3, to);
    // Same spacing as the rotations, so both halves of a 'turnslide' run together: from 0 to 18,
    // key 4 is at 8.
    for (int k = 0; k < modelfile::kKeyCount; ++k)
      for (int c = 0; c < 3; ++c) track.positions[k][c] = from[c] + (to[c] - from[c]) * k / 9;
  }

  // Children in the order they were defined: the first is the parent's child
  // link, each the next one's sibling.
  void LinkHierarchy() {
    auto& nodes = Model().nodes;
    // Holds for each node the child linked to it last, or -1. If nodes 1 and 2 have parent 0 and
    // node 3 has parent 1, then 0 gets child 1, 1 gets sibling 2, and 1 gets child 3.
    std::vector<int> lastChild(nodes.size(), -1);
    // Starts at 1 because the root has no parent; from there on each parent is a valid index.
    for (size_t i = 1; i < nodes.size(); ++i) {
      int parent = nodes[i].parent;
      if (lastChild[parent] < 0)
        nodes[parent].child = static_cast<int16_t>(i);
      else
        nodes[lastChild[parent]].sibling = static_cast<int16_t>(i);
      lastChild[parent] = static_cast<int>(i);
    }
  }

  // Levels count from 1 in the text and from 0 in the records; text outside the model's range
  // throws.
  int Level(const std::string& text) {
    long level = integer(text);
    if (level < 1 || level > Model().levelCount)
      throw ParseError{"level " + text + " is not one of the model's levels"};
    return static_cast<int>(level - 1);
  }

  // Returns -1 for an unknown name. The open material counts as known from its first line on.
  int MaterialIndex(const std::string& name) {
    for (size_t i = 0; i < m_MaterialNames.size(); ++i)
      if (m_MaterialNames[i] == name) return static_cast<int>(i);
    return -1;
  }

  // Refers to the caller's object, which must outlive the parser.
  ModelDescription& m_Out;
  Block m_Block = Block::Top;
  std::vector<std::string> m_MaterialNames;
  // Keys and values of the open material in the order given, cleared when the next one starts.
  std::vector<std::pair<std::string, std::string>> m_MaterialLines;
  int m_Sequence = 0;
};

bool writeFile(const std::string& path, const void* data, size_t size, std::string& error) {
  // Binary mode keeps the bytes as they are; text mode on Windows would add a second CR to the
  // INI's line ends.
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.good()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool parseDescription(const std::string& text, const std::string& source, ModelDescription& out, std::string& error) {
  // Clears what an earlier parse left, then starts with one level, so a description without a
  // 'levels' line has a valid count.
  out = ModelDescription{};
  out.model.levelCount = 1;
  Parser parser(out);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      // Counted before the line is parsed, so messages number lines from 1. Errors thrown by
      // Finish carry the number of the last line.
      ++number;
      parser.Line(line);
    }
    parser.Finish();
  } catch (const ParseError& e) {
    error = source + ":" + std::to_string(number) + ": " + e.what;
    return false;
  }
  out.model.levelsRead = out.model.levelCount;
  return true;
}

// The index counts from 0 and the name from 1: for the title 'hut', level 0 is hut.LOD and level 1
// is hut_2.LOD.
std::string lodFileName(const ModelDescription& d, int level) {
  return level == 0 ? d.title + ".LOD" : d.title + "_" + std::to_string(level + 1) + ".LOD";
}

std::string shdFileName(const ModelDescription& d) { return d.title + ".SHD"; }

std::string iniText(const ModelDescription& d) {
  std::ostringstream out;
  auto number = [](float v) {
    // %g writes up to six significant digits without trailing zeros: 150 comes out as 150, 0.5 as
    // 0.5.
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  for (int level = 0; level < d.model.levelCount; ++level) {
    char section[16];
    // Section numbers count from 1 with three digits: level 0 is LOD001.
    snprintf(section, sizeof section, "LOD%03d", level + 1);
    out << "[" << section << "]\r\nFilename=" << lodFileName(d, level) << "\r\nDistance=" << number(d.distances[level])
        << "\r\n\r\n";
  }
  if (d.castShadow) {
    out << "[Shadow]\r\nCastShadow=TRUE\r\nMaxVisibleDistance=" << number(d.maxVisibleDistance)
        << "\r\nShadowCastDist=" << number(d.shadowCastDist) << "\r\n";
    // The key is written just when writeModelFiles also writes the SHD file it names.
    if (d.shadowFile) out << "ShadowLOD=" << shdFileName(d) << "\r\n";
    out << "\r\n";
  }
  if (!d.damagedPostFix.empty())
    out << "[DamageTexture]\r\nDamagedPostFix=" << d.damagedPostFix << "\r\nDestroyedPostFix=" << d.destroyedPostFix
        << "\r\n\r\n";
  // The added sections keep their text; their lines end in CR LF like the rest.
  std::istringstream extra(d.sectionsText);
  for (std::string line; std::getline(extra, line);) {
    // Drops a CR the text already has, as one is added to each line below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << line << "\r\n";
  }
  return out.str();
}

// Stops at the first file that cannot be written and leaves those already written in place. An
// empty folder means the current directory.
bool writeModelFiles(const ModelDescription& d, const std::string& folder, std::string& error) {
  const std::string base = folder.empty() ? std::string() : folder + "/";
  for (int level = 0; level < d.model.levelCount; ++level) {
    std::vector<uint8_t> bytes = modelfile::writeLodFile(d.model, level);
    if (!writeFile(base + lodFileName(d, level), bytes.data(), bytes.size(), error)) return false;
  }
  if (d.shadowFile) {
    std::vector<uint8_t> bytes = modelfile::writeShdFile(d.model);
    if (!writeFile(base + shdFileName(d), bytes.data(), bytes.size(), error)) return false;
  }
  if (d.writeIni) {
    std::string text = iniText(d);
    if (!writeFile(base + d.title + ".INI", text.data(), text.size(), error)) return false;
  }
  return true;
}

}  // namespace modelwriter
