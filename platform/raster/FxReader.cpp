// The reader of effect files: a lexer and a parser for the parts of the effect
// language the device uses. Function bodies and structures are skipped.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "FxData.h"

namespace raster {

namespace {

// ---- reading -----------------------------------------------------------------------------

struct Token {
  // End closes a list that was read without error; the parser meets it when the text runs out.
  enum Type { End, Word, Number, String, Punct } type = End;
  // For a String the contents without the quotes and with the escapes already resolved; for the
  // others the characters as they stand in the file.
  std::string text;
  // Line the token begins on, counted from 1; for a string over several lines that is the line of
  // its opening quote.
  int line = 0;
};

// Turns the text into one flat token list in a single pass. Comments, white space and '#' lines
// leave no token, but the newlines around and inside them are counted so that errors name the
// right line.
class Lexer {
 public:
  Lexer(const char* text, size_t bytes) : m_Text(text, bytes) {}
  // An empty list means failure: a text with nothing in it still yields the End token, so the
  // caller needs no other flag.
  std::vector<Token> Run(std::string* error) {
    std::vector<Token> out;
    size_t i = 0, n = m_Text.size();
    int line = 1;
    while (i < n) {
      char c = m_Text[i];
      if (c == '\n') {
        ++line, ++i;
      } else if (isspace(uint8_t(c)) || c == 0) {
        ++i;
      } else if (c == '/' && i + 1 < n && m_Text[i + 1] == '/') {
        while (i < n && m_Text[i] != '\n') ++i;
      } else if (c == '/' && i + 1 < n && m_Text[i + 1] == '*') {
        size_t end = m_Text.find("*/", i + 2);
        if (end == std::string::npos) return Fail(error, line, "unterminated comment");
        // The jump to the comment's end passes the newline branch by, so the newlines inside are
        // added here.
        line += int(std::count(m_Text.begin() + long(i), m_Text.begin() + long(end), '\n'));
        i = end + 2;
      } else if (c == '#') {
        // Preprocessor lines of the HLSL are not ours to run.
        while (i < n && m_Text[i] != '\n') ++i;
      } else if (c == '"') {
        Token t{Token::String, "", line};
        ++i;
        // Strings may run over lines, so the GLSL reads as it is written.
        while (i < n && m_Text[i] != '"') {
          char ch = m_Text[i++];
          if (ch == '\n') ++line;
          // A backslash before n or t gives newline or tab; before another character it gives that
          // character, so \" puts a quote in the text without ending it.
          if (ch == '\\' && i < n) {
            char e = m_Text[i++];
            ch = e == 'n' ? '\n' : e == 't' ? '\t' : e;
          }
          t.text += ch;
        }
        if (i >= n) return Fail(error, t.line, "unterminated string");
        ++i;
        // Adjacent strings join, as in C.
        if (!out.empty() && out.back().type == Token::String)
          out.back().text += t.text;
        else
          out.push_back(t);
        continue;
      } else if (isalpha(uint8_t(c)) || c == '_') {
        size_t s = i;
        while (i < n && (isalnum(uint8_t(m_Text[i])) || m_Text[i] == '_')) ++i;
        out.push_back({Token::Word, m_Text.substr(s, i - s), line});
      } else if (isdigit(uint8_t(c)) || (c == '.' && i + 1 < n && isdigit(uint8_t(m_Text[i + 1])))) {
        size_t s = i;
        // Takes letters too, so hexadecimal digits, suffixes and exponents stay in one token:
        // 0xFF, 1.5f and 1e-3 are one each. A leading minus is not taken; it becomes a Punct of
        // its own, which Numbers and Assignment look for.
        while (i < n && (isalnum(uint8_t(m_Text[i])) || m_Text[i] == '.' ||
                         ((m_Text[i] == '-' || m_Text[i] == '+') && (m_Text[i - 1] == 'e' || m_Text[i - 1] == 'E'))))
          ++i;
        out.push_back({Token::Number, m_Text.substr(s, i - s), line});
      } else {
        out.push_back({Token::Punct, std::string(1, c), line});
        ++i;
      }
    }
    // Parser::Peek and Next rest on this token being last: they stop at it instead of running past
    // the list.
    out.push_back({Token::End, "", line});
    return out;
  }

 private:
  std::vector<Token> Fail(std::string* error, int line, const char* what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return {};
  }
  std::string m_Text;
};

bool equalNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The shape of a type name: float3, int, float4x4, bool2, matrix...
bool typeOf(const std::string& word, FxType* type, FxClass* cls, int* rows, int* columns) {
  *rows = *columns = 1;
  *cls = FxClass::Scalar;
  // Compared in lower case, so Texture2D and texture both pass the prefix tests below.
  std::string w = word;
  for (char& c : w) c = char(tolower(uint8_t(c)));
  if (w.rfind("texture", 0) == 0) return *type = FxType::Texture, *cls = FxClass::Object, true;
  if (w.rfind("sampler", 0) == 0) return *type = FxType::Sampler, *cls = FxClass::Object, true;
  if (w == "string") return *type = FxType::String, *cls = FxClass::Object, true;
  if (w == "vector") return *type = FxType::Float, *cls = FxClass::Vector, *columns = 4, true;
  if (w == "matrix") return *type = FxType::Float, *cls = FxClass::Matrix, *rows = *columns = 4, true;
  static const struct {
    const char* base;
    FxType type;
  } bases[] = {{"float", FxType::Float}, {"half", FxType::Float}, {"double", FxType::Float},
               {"int", FxType::Int},     {"uint", FxType::Int},  {"dword", FxType::Int},
               {"bool", FxType::Bool}};
  // What follows the base name gives the shape: nothing is a scalar, float3 is a vector with 3
  // columns, float3x4 a matrix with 3 rows and 4 columns, float1 a scalar again. Digits outside 1
  // to 4 are refused.
  for (const auto& b : bases) {
    size_t len = strlen(b.base);
    if (w.compare(0, len, b.base) != 0) continue;
    std::string rest = w.substr(len);
    *type = b.type;
    if (rest.empty()) return true;
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
      *columns = rest[0] - '0';
      *cls = *columns > 1 ? FxClass::Vector : FxClass::Scalar;
      return true;
    }
    if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4') {
      *rows = rest[0] - '0', *columns = rest[2] - '0';
      *cls = FxClass::Matrix;
      return true;
    }
  }
  // *type may have been set by a matching base with an unusable rest, such as float5, so callers
  // must not read it after false; Declaration puts its own values there.
  return false;
}

struct Enumerant {
  const char* name;
  uint32_t value;
};
const Enumerant kCompare[] = {{"Never", cmp::Never},     {"Less", cmp::Less},          {"Equal", cmp::Equal},
                              {"LessEqual", cmp::LessEqual}, {"Greater", cmp::Greater}, {"NotEqual", cmp::NotEqual},
                              {"GreaterEqual", cmp::GreaterEqual}, {"Always", cmp::Always}};
const Enumerant kBlend[] = {{"Zero", blend::Zero},           {"One", blend::One},
                            {"SrcColor", blend::SrcColor},   {"InvSrcColor", blend::InvSrcColor},
                            {"SrcAlpha", blend::SrcAlpha},   {"InvSrcAlpha", blend::InvSrcAlpha},
                            {"DestAlpha", blend::DestAlpha}, {"InvDestAlpha", blend::InvDestAlpha},
                            {"DestColor", blend::DestColor}, {"InvDestColor", blend::InvDestColor}};
const Enumerant kCull[] = {{"None", cull::None}, {"CW", cull::CW}, {"CCW", cull::CCW}};
const Enumerant kFill[] = {{"Point", fill::Point}, {"Wireframe", fill::Wireframe}, {"Solid", fill::Solid}};
const Enumerant kShade[] = {{"Flat", shade::Flat}, {"Gouraud", shade::Gouraud}};
const Enumerant kStencilOps[] = {{"Keep", stencilop::Keep},       {"Zero", stencilop::Zero},
                                 {"Replace", stencilop::Replace}, {"IncrSat", stencilop::IncrSat},
                                 {"DecrSat", stencilop::DecrSat}, {"Invert", stencilop::Invert},
                                 {"Incr", stencilop::Incr},       {"Decr", stencilop::Decr}};
const Enumerant kFilters[] = {{"None", texf::None}, {"Point", texf::Point}, {"Linear", texf::Linear},
                              {"Anisotropic", texf::Anisotropic}};
const Enumerant kAddress[] = {{"Wrap", address::Wrap}, {"Mirror", address::Mirror}, {"Clamp", address::Clamp},
                              {"Border", address::Clamp}};

// How Assignment reads a state's value: as true or false, as a number, as the bits of a float, or
// through one of the word tables above.
enum class ValueSet { Bool, Number, Float, Compare, Blend, Cull, Fill, Shade, StencilOp };
struct StateName {
  const char* name;
  RS state;
  ValueSet values;
};
// The states a pass may set. A name not in this list is read past without an error, so a new state
// needs its row here to have an effect.
const StateName kStates[] = {
    {"ZEnable", RS::ZEnable, ValueSet::Bool},
    {"ZWriteEnable", RS::ZWriteEnable, ValueSet::Bool},
    {"ZFunc", RS::ZFunc, ValueSet::Compare},
    {"CullMode", RS::CullMode, ValueSet::Cull},
    {"FillMode", RS::FillMode, ValueSet::Fill},
    {"ShadeMode", RS::ShadeMode, ValueSet::Shade},
    {"AlphaBlendEnable", RS::AlphaBlendEnable, ValueSet::Bool},
    {"SrcBlend", RS::SrcBlend, ValueSet::Blend},
    {"DestBlend", RS::DestBlend, ValueSet::Blend},
    {"AlphaTestEnable", RS::AlphaTestEnable, ValueSet::Bool},
    {"AlphaRef", RS::AlphaRef, ValueSet::Number},
    {"AlphaFunc", RS::AlphaFunc, ValueSet::Compare},
    {"FogEnable", RS::FogEnable, ValueSet::Bool},
    {"Lighting", RS::Lighting, ValueSet::Bool},
    {"SpecularEnable", RS::SpecularEnable, ValueSet::Bool},
    {"DitherEnable", RS::DitherEnable, ValueSet::Bool},
    {"DepthBias", RS::DepthBias, ValueSet::Float},
    {"ColorWriteEnable", RS::ColorWriteEnable, ValueSet::Number},
    {"TextureFactor", RS::TextureFactor, ValueSet::Number},
    {"StencilEnable", RS::StencilEnable, ValueSet::Bool},
    {"StencilFunc", RS::StencilFunc, ValueSet::Compare},
    {"StencilRef", RS::StencilRef, ValueSet::Number},
    {"StencilMask", RS::StencilMask, ValueSet::Number},
    {"StencilWriteMask", RS::StencilWriteMask, ValueSet::Number},
    {"StencilFail", RS::StencilFail, ValueSet::StencilOp},
    {"StencilZFail", RS::StencilZFail, ValueSet::StencilOp},
    {"StencilPass", RS::StencilPass, ValueSet::StencilOp},
    {"TwoSidedStencilMode", RS::TwoSidedStencilMode, ValueSet::Bool},
    {"CCW_StencilFunc", RS::CcwStencilFunc, ValueSet::Compare},
    {"CCW_StencilFail", RS::CcwStencilFail, ValueSet::StencilOp},
    {"CCW_StencilZFail", RS::CcwStencilZFail, ValueSet::StencilOp},
    {"CCW_StencilPass", RS::CcwStencilPass, ValueSet::StencilOp},
};

template <size_t N>
bool lookUp(const Enumerant (&table)[N], const std::string& word, uint32_t* out) {
  for (const Enumerant& e : table)
    if (equalNoCase(word, e.name)) return *out = e.value, true;
  return false;
}

// A numeric literal, decimal or hexadecimal (0xFFFFFFFF colours), with the
// suffixes HLSL allows.
bool parseNumber(const std::string& s, double* out) {
  // Hexadecimal goes apart because f is a digit there: 0xFF is 255, while the decimal branch below
  // would strip its last letters as suffixes.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    size_t end = s.size();
    while (end > 2 && s[end - 1] && strchr("uUlL", s[end - 1])) --end;
    if (end == 2) return false;
    for (size_t i = 2; i < end; ++i)
      if (!isxdigit(uint8_t(s[i]))) return false;
    *out = double(strtoull(s.substr(2, end - 2).c_str(), nullptr, 16));
    return true;
  }
  std::string t = s;
  while (!t.empty() && t.back() && strchr("fFhHlLuU", t.back())) t.pop_back();
  if (t.empty()) return false;
  char* end = nullptr;
  double d = strtod(t.c_str(), &end);
  if (!end || *end != 0) return false;
  *out = d;
  return true;
}

bool isNumber(const std::string& s) {
  double unused;
  return parseNumber(s, &unused);
}

// A whole number as 32 bits: truncated, exact over the int and uint ranges
// together, saturated beyond them.
int32_t intBits(double d) {
  // NaN compares unequal to itself. It goes first because the range tests below are false for it
  // and the cast would then be undefined.
  if (d != d) return 0;
  if (d <= -2147483648.0) return INT32_MIN;
  if (d >= 4294967295.0) return int32_t(UINT32_MAX);
  // By way of int64_t, which holds the whole range: -1 becomes 0xFFFFFFFF, and 4294967294 becomes
  // the int -2 with the same 32 bits.
  return int32_t(uint32_t(int64_t(d)));
}

// Beyond the float range is infinity, as strtof reads it.
float floatOf(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // A double beyond the float range must not reach the cast, whose result would be undefined; 1e39
  // becomes infinity. NaN fails both tests and is cast as it is.
  if (d > kMax || d < -kMax) return d > 0 ? kInfinity : -kInfinity;
  return float(d);
}

// Bounds on what array sizes in the text make us hold.
constexpr unsigned long kMaxElements = 65536;
// Needed beside the element limit: 65536 float4x4 elements pass that one but would take 4 MiB.
constexpr size_t kMaxValueBytes = 1 << 20;  // of all parameter values together

// A recursive-descent parser over the token list. A method starts at the first token of its
// construct and moves m_At past it; Numbers leaves the token that ends the value, and TopLevel may
// leave a ';' for its next call. False means that Fail has stored an error, and callers hand it
// straight up. The tokens are the parser's own; the data belongs to the caller.
class Parser {
 public:
  Parser(std::vector<Token> tokens, FxEffect::Data* data) : m_T(std::move(tokens)), m_D(data) {}
  bool Run(std::string* error);

 private:
  // Looking past the end gives the End token again, so looking ahead needs no bounds check. The
  // list must hold at least one token, which readFxEffect sees to.
  const Token& Peek(int ahead = 0) const { return m_T[std::min(m_At + size_t(ahead), m_T.size() - 1)]; }
  const Token& Next() {
    const Token& t = Peek();
    // Stays on End for good, so a loop that skips tokens has to test for End itself or it would
    // not finish.
    if (m_At < m_T.size() - 1) ++m_At;
    return t;
  }
  bool Is(const char* punct, int ahead = 0) const {
    return Peek(ahead).type == Token::Punct && Peek(ahead).text == punct;
  }
  bool IsWord(const char* word) const { return Peek().type == Token::Word && Peek().text == word; }
  bool Expect(const char* punct) {
    if (Is(punct)) return Next(), true;
    return Fail(std::string("'") + punct + "' expected");
  }
  bool Fail(const std::string& what) {
    if (m_Error.empty()) {
      const Token& t = Peek();
      m_Error = "line " + std::to_string(t.line) + ": " + what +
                (t.type == Token::End ? " at the end" : " before '" + t.text + "'");
    }
    return false;
  }
  // Skips a balanced group starting at the open bracket.
  bool SkipGroup(const char* open, const char* close) {
    // Counts just the one kind of bracket. The current token should be the opening one; with
    // {a{b}c} the depth goes 1, 2, 1, 0 and m_At ends after the last brace. Brackets inside
    // strings do not count, a string being a single token.
    int depth = 0;
    do {
      if (Peek().type == Token::End) return Fail(std::string("unbalanced '") + open + "'");
      if (Is(open)) ++depth;
      if (Is(close)) --depth;
      Next();
    } while (depth > 0);
    return true;
  }
  bool TopLevel();
  bool Declaration();
  bool Declarator(FxType type, FxClass cls, int rows, int columns, bool keep);
  bool Annotations(std::vector<FxAnnotation>* out);
  bool Numbers(std::vector<double>* out, std::string* text);
  bool SamplerState(FxParameter* p);
  bool Technique();
  bool Pass(FxTechnique* t);
  bool Assignment(std::vector<FxState>* states);

  std::vector<Token> m_T;
  size_t m_At = 0;
  FxEffect::Data* m_D;
  std::string m_Error;
  // Sum of the value sizes of the parameters kept so far; stays within kMaxValueBytes.
  size_t m_ValueBytes = 0;
};

}  // namespace

namespace {

bool Parser::Run(std::string* error) {
  while (Peek().type != Token::End)
    if (!TopLevel()) break;
  if (!m_Error.empty()) {
    if (error) *error = m_Error;
    return false;
  }
  return true;
}

bool Parser::TopLevel() {
  // Stray semicolons are passed over, and the one closing a struct or typedef arrives here,
  // because those branches stop in front of it.
  if (Is(";")) return Next(), true;
  if (Peek().type != Token::Word) return Fail("declaration expected");
  const std::string& w = Peek().text;
  if (w == "technique" || w == "technique10" || w == "technique11") return Technique();
  if (w == "struct" || w == "cbuffer" || w == "tbuffer") {
    // Structures are the shaders' business: skipped with their declarators.
    while (!Is("{") && Peek().type != Token::End) Next();
    if (!SkipGroup("{", "}")) return false;
    while (!Is(";") && Peek().type != Token::End) Next();
    return true;
  }
  if (w == "typedef") {
    while (!Is(";") && Peek().type != Token::End) Next();
    return true;
  }
  return Declaration();
}

bool Parser::Declaration() {
  bool keep = true;
  static const char* const kModifiers[] = {"uniform", "extern", "shared", "const", "volatile", "static",
                                           "row_major", "column_major", "inline"};
  // Repeats until a whole scan finds none, since modifiers come in any order: for "static const"
  // the first scan takes static, which stands after const in the list, and the second takes const.
  for (;;) {
    bool found = false;
    for (const char* m : kModifiers)
      if (IsWord(m)) {
        // Static variables are the shader's own, not parameters.
        if (strcmp(m, "static") == 0) keep = false;
        Next(), found = true;
      }
    if (!found) break;
  }
  if (Peek().type != Token::Word) return Fail("type expected");
  std::string typeName = Next().text;
  if (Is("<") && !SkipGroup("<", ">")) return false;
  FxType type = FxType::Void;
  FxClass cls = FxClass::Struct;
  int rows = 1, columns = 1;
  // A type not known here, a structure for instance, still makes a parameter, of type Void and
  // without value bytes.
  if (!typeOf(typeName, &type, &cls, &rows, &columns)) type = FxType::Void, cls = FxClass::Struct;
  if (Peek().type != Token::Word) return Fail("name expected");
  // A name followed by '(' is a function; the look ahead is needed because its return type reads
  // like a variable's.
  if (Is("(", 1)) {
    // A function: its body is HLSL, which we do not run.
    Next();
    if (!SkipGroup("(", ")")) return false;
    while (Is(":")) Next(), Next();
    if (Is(";")) return Next(), true;
    if (!Is("{")) return Fail("function body expected");
    return SkipGroup("{", "}");
  }
  // Declarators share the type, but each brings its own array size, semantic and initial value:
  // float a, b[4]; gives a scalar and an array of 4.
  for (;;) {
    if (!Declarator(type, cls, rows, columns, keep)) return false;
    if (Is(",")) {
      Next();
      continue;
    }
    return Expect(";");
  }
}

// Each component takes 4 bytes, bool included, so a float4x4 element takes 64. Zero for objects
// and structures gives them an empty value.
uint32_t elementBytes(const FxParameter& p) {
  if (p.type != FxType::Float && p.type != FxType::Int && p.type != FxType::Bool) return 0;
  return uint32_t(p.rows * p.columns * 4);
}

// Fills the value from its start. Numbers beyond its size are dropped and components without a
// number keep their zeros; for an empty value nothing is stored.
void storeNumbers(FxParameter* p, const std::vector<double>& numbers) {
  size_t n = std::min(numbers.size(), p->value.size() / 4);
  for (size_t i = 0; i < n; ++i) {
    if (p->type == FxType::Float) {
      float f = floatOf(numbers[i]);
      memcpy(&p->value[i * 4], &f, 4);
    } else {
      int32_t v = intBits(numbers[i]);
      memcpy(&p->value[i * 4], &v, 4);
    }
  }
}

bool Parser::Declarator(FxType type, FxClass cls, int rows, int columns, bool keep) {
  if (Peek().type != Token::Word) return Fail("name expected");
  FxParameter p;
  p.name = Next().text;
  p.type = type, p.cls = cls, p.rows = rows, p.columns = columns;
  if (Is("[")) {
    Next();
    if (Peek().type != Token::Number) return Fail("array size expected");
    unsigned long n = strtoul(Peek().text.c_str(), nullptr, 10);
    if (n > kMaxElements) return Fail("array size too large");
    Next();
    // In the parameter 0 elements means "not an array", so a size of 0 becomes 1.
    p.elements = std::max(1, int(n));
    if (!Expect("]")) return false;
  }
  while (Is(":")) {
    Next();
    if (Peek().type != Token::Word) return Fail("semantic expected");
    std::string semantic = Next().text;
    if (semantic == "register") {
      if (!SkipGroup("(", ")")) return false;
      continue;
    }
    // Semantics such as Sas.Time.Now are dotted names.
    while (Is(".") && Peek(1).type == Token::Word) {
      Next();
      semantic += "." + Next().text;
    }
    p.semantic = semantic;
  }
  if (Is("<") && !Annotations(&p.annotations)) return false;
  // float4 a[2] takes 4 * 4 * 2 = 32 bytes. The size is checked against what is left of the total
  // before memory is taken for it.
  size_t bytes = size_t(elementBytes(p)) * size_t(std::max(p.elements, 1));
  if (m_ValueBytes + bytes > kMaxValueBytes) return Fail("parameter values too large");
  // Static variables are thrown away at the end, so they do not use up the total.
  if (keep) m_ValueBytes += bytes;
  p.value.assign(bytes, 0);
  if (Is("=")) {
    Next();
    if (type == FxType::Sampler && (IsWord("sampler_state") || Is("{"))) {
      if (IsWord("sampler_state")) Next();
      if (!SamplerState(&p)) return false;
    } else {
      std::vector<double> numbers;
      if (!Numbers(&numbers, &p.text)) return false;
      storeNumbers(&p, numbers);
    }
  }
  // A static variable is parsed in full all the same, to get past its initial value.
  if (keep) m_D->parameters.push_back(std::move(p));
  return true;
}

// An initial value: a number, true or false, a string, a { } list or a type
// constructor, up to the ',' or ';' that ends it. Parts we cannot evaluate
// (expressions) are passed over and leave their zeros.
bool Parser::Numbers(std::vector<double>* out, std::string* text) {
  // Commas end the value just outside brackets. float4(1, 2, -3, 4) gives 1, 2, -3, 4: the word
  // float4 is passed over, the brackets raise and lower depth, and the ';' after them ends the
  // value.
  int depth = 0;
  for (;;) {
    const Token& t = Peek();
    if (t.type == Token::End) return Fail("value expected");
    // The ending token is left for the caller, which tells ',' from ';'.
    if (depth == 0 && t.type == Token::Punct && (t.text == "," || t.text == ";" || t.text == ">")) return true;
    if (t.type == Token::Punct && (t.text == "{" || t.text == "(")) ++depth;
    if (t.type == Token::Punct && (t.text == "}" || t.text == ")")) {
      if (--depth < 0) return Fail("unbalanced brackets");
    }
    bool negative = false;
    if (t.type == Token::Punct && t.text == "-" && Peek(1).type == Token::Number) {
      negative = true;
      Next();
    }
    const Token& v = Peek();
    double d = 0;
    if (v.type == Token::Number && parseNumber(v.text, &d)) {
      out->push_back(negative ? -d : d);
    } else if (v.type == Token::Word && (equalNoCase(v.text, "true") || equalNoCase(v.text, "false"))) {
      out->push_back(equalNoCase(v.text, "true") ? 1.0f : 0.0f);
    } else if (v.type == Token::String && text) {
      *text = v.text;
    }
    Next();
  }
}

bool Parser::Annotations(std::vector<FxAnnotation>* out) {
  Next();  // <
  while (!Is(">")) {
    if (Peek().type != Token::Word) return Fail("annotation type expected");
    FxAnnotation a;
    std::string typeName = Next().text;
    if (!typeOf(typeName, &a.type, &a.cls, &a.rows, &a.columns)) return Fail("unknown annotation type " + typeName);
    if (Peek().type != Token::Word) return Fail("annotation name expected");
    a.name = Next().text;
    if (!Expect("=")) return false;
    if (a.type == FxType::String) {
      if (Peek().type != Token::String) return Fail("string expected");
      a.text = Next().text;
    } else if (!Numbers(&a.numbers, nullptr)) {
      return false;
    }
    if (!Expect(";")) return false;
    out->push_back(std::move(a));
  }
  Next();  // >
  return true;
}

bool Parser::SamplerState(FxParameter* p) {
  if (!Expect("{")) return false;
  while (!Is("}")) {
    if (Peek().type != Token::Word) return Fail("sampler state expected");
    std::string name = Next().text;
    if (!Expect("=")) return false;
    std::vector<std::string> words;
    while (!Is(";")) {
      if (Peek().type == Token::End || Is("}")) return Fail("';' expected");
      // Brackets fall away here, so Texture = <diffuse>; and Texture = (diffuse); both leave the
      // word diffuse.
      if (Peek().type == Token::Word || Peek().type == Token::Number) words.push_back(Peek().text);
      Next();
    }
    Next();
    if (words.empty()) continue;
    uint32_t value = 0;
    if (equalNoCase(name, "Texture")) {
      p->samplerTexture = words[0];
    } else if (equalNoCase(name, "MinFilter") || equalNoCase(name, "MagFilter") || equalNoCase(name, "MipFilter")) {
      // A word the table does not have sets nothing and is not an error.
      if (lookUp(kFilters, words[0], &value))
        p->samplerStates.push_back({equalNoCase(name, "MinFilter")   ? SAMP::MinFilter
                                    : equalNoCase(name, "MagFilter") ? SAMP::MagFilter
                                                                     : SAMP::MipFilter,
                                    value});
    } else if (equalNoCase(name, "AddressU") || equalNoCase(name, "AddressV")) {
      if (lookUp(kAddress, words[0], &value))
        p->samplerStates.push_back({equalNoCase(name, "AddressU") ? SAMP::AddressU : SAMP::AddressV, value});
    }
    // Other sampler states have no counterpart here and are passed over.
  }
  Next();
  return true;
}

bool Parser::Technique() {
  Next();
  FxTechnique t;
  if (Peek().type == Token::Word) t.name = Next().text;
  if (Is("<") && !Annotations(&t.annotations)) return false;
  if (!Expect("{")) return false;
  while (!Is("}")) {
    if (!IsWord("pass")) return Fail("pass expected");
    if (!Pass(&t)) return false;
  }
  Next();
  m_D->techniques.push_back(std::move(t));
  return true;
}

bool Parser::Pass(FxTechnique* t) {
  Next();
  FxPass p;
  if (Peek().type == Token::Word) p.name = Next().text;
  if (Is("<") && !Annotations(&p.annotations)) return false;
  if (!Expect("{")) return false;
  while (!Is("}"))
    if (!Assignment(&p.states)) return false;
  Next();
  t->passes.push_back(std::move(p));
  return true;
}

bool Parser::Assignment(std::vector<FxState>* states) {
  if (Peek().type != Token::Word) return Fail("state expected");
  std::string name = Next().text;
  if (Is("[") && !SkipGroup("[", "]")) return false;
  if (!Expect("=")) return false;
  std::vector<Token> value;
  int depth = 0;
  // A ';' inside brackets belongs to the value, so the value ends at the first one outside them. A
  // '}' outside them means the ';' is missing.
  while (depth > 0 || !Is(";")) {
    if (Peek().type == Token::End || (depth == 0 && Is("}"))) return Fail("';' expected");
    if (Is("(") || Is("{")) ++depth;
    if (Is(")") || Is("}")) --depth;
    value.push_back(Next());
  }
  Next();
  // Shader assignments name HLSL functions; our passes draw with their GLSL.
  for (const StateName& s : kStates) {
    if (!equalNoCase(name, s.name)) continue;
    // The table's states take a single word or number, with a minus sign at most; a longer value,
    // such as an expression, leaves the state unset.
    if (value.size() != 1 && !(value.size() == 2 && value[0].text == "-")) return true;
    const std::string& w = value.back().text;
    uint32_t v = 0;
    bool ok = false;
    switch (s.values) {
      case ValueSet::Bool:
        if (equalNoCase(w, "true") || equalNoCase(w, "false")) v = equalNoCase(w, "true"), ok = true;
        else if (isNumber(w)) v = uint32_t(atoi(w.c_str()) != 0), ok = true;
        break;
      case ValueSet::Number:
        // Base 0 reads the 0x form as well: 0xF gives 15.
        if (isNumber(w)) v = uint32_t(strtoul(w.c_str(), nullptr, 0)), ok = true;
        break;
      case ValueSet::Float:
        if (isNumber(w)) {
          float f = strtof(w.c_str(), nullptr);
          // States are 32-bit values, so the float goes in by its bits; the sign was a token of
          // its own.
          v = floatBits(value.size() == 2 ? -f : f), ok = true;
        }
        break;
      case ValueSet::Compare: ok = lookUp(kCompare, w, &v); break;
      case ValueSet::Blend: ok = lookUp(kBlend, w, &v); break;
      case ValueSet::Cull: ok = lookUp(kCull, w, &v); break;
      case ValueSet::Fill: ok = lookUp(kFill, w, &v); break;
      case ValueSet::Shade: ok = lookUp(kShade, w, &v); break;
      case ValueSet::StencilOp: ok = lookUp(kStencilOps, w, &v); break;
    }
    // A word that does not fit the state is passed over without an error.
    if (ok) states->push_back({s.state, v});
    return true;
  }
  return true;
}

}  // namespace

// Lexes the whole text first, then parses. On false *out may already hold the parameters and
// techniques read before the error, so it is no complete effect then.
bool readFxEffect(const char* text, size_t bytes, FxEffect::Data* out, std::string* error) {
  std::vector<Token> tokens = Lexer(text, bytes).Run(error);
  if (tokens.empty()) return false;
  return Parser(std::move(tokens), out).Run(error);
}

}  // namespace raster
