/*
 * Turns a set of pipeline states into a linked GL program, feeds it its uniform values and keeps
 * it for reuse. Get looks a key up and, on a miss, has Build generate both sources, compile and
 * link them and read the uniform locations. Upload then compares the serial of each group of
 * values with the one this program last took and sends the groups that differ. Building, uploading
 * and destroying all call GL, so a context must be current for each. The cache owns the programs:
 * a pointer from Get lasts until that program is evicted or the cache is cleared.
 */
#include "FixedFunctionProgram.h"

namespace raster {

GLuint compileGlShader(GLenum kind, const char* source, std::string* error) {
  GLuint shader = gl::glCreateShader(kind);
  gl::glShaderSource(shader, 1, &source, nullptr);
  gl::glCompileShader(shader);
  GLint ok = 0;
  gl::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // GL cuts a longer log to this size and ends it with a zero.
    char log[2048] = {};
    gl::glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex program: " : "fragment program: ") + log;
    gl::glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint linkGlProgram(GLuint vertex, GLuint pixel, std::string* error) {
  GLuint program = gl::glCreateProgram();
  gl::glAttachShader(program, vertex);
  gl::glAttachShader(program, pixel);
  gl::glLinkProgram(program);
  // GL only marks an attached shader for deletion and frees it along with the program. Both names
  // are therefore used up even when the link fails, and Build has nothing left to delete after
  // this call.
  gl::glDeleteShader(vertex);
  gl::glDeleteShader(pixel);
  GLint ok = 0;
  gl::glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    gl::glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool FixedFunctionProgram::Build(const FixedFunctionKey& key, std::string* error) {
  std::string vertex = fixedFunctionVertexSource(key), pixel = fixedFunctionPixelSource(key);
  GLuint vs = compileGlShader(GL_VERTEX_SHADER, vertex.c_str(), error);
  if (!vs) return false;
  GLuint fs = compileGlShader(GL_FRAGMENT_SHADER, pixel.c_str(), error);
  if (!fs) {
    // Not attached to a program yet, so it has to be deleted here.
    gl::glDeleteShader(vs);
    return false;
  }
  m_Program = linkGlProgram(vs, fs, error);
  if (!m_Program) return false;
  // Zero with lighting off, whatever count the key carries, so that Upload sends no lights.
  m_LightCount = key.lighting ? key.lightCount : 0;
  Locations& l = m_Loc;
  // A uniform the linked program does not use has location -1, which GL ignores in the glUniform
  // calls.
  l.worldView = Loc("uWorldView"), l.projection = Loc("uProjection");
  l.normalMatrix = Loc("uNormalMatrix"), l.viewport = Loc("uViewport");
  l.matDiffuse = Loc("uMatDiffuse"), l.matAmbient = Loc("uMatAmbient"), l.matSpecular = Loc("uMatSpecular");
  l.matEmissive = Loc("uMatEmissive"), l.matPower = Loc("uMatPower"), l.ambient = Loc("uAmbient");
  l.lights = Loc("uLight");
  l.fogStart = Loc("uFogStart"), l.fogEnd = Loc("uFogEnd"), l.fogColor = Loc("uFogColor");
  l.textureFactor = Loc("uTextureFactor"), l.alphaRef = Loc("uAlphaRef");
  // glUniform acts on the program in use, so this one is put in use for the samplers and the
  // caller's is restored afterwards.
  GLint current = 0;
  gl::glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  gl::glUseProgram(m_Program);
  for (int i = 0; i < kMaxStages; ++i) {
    std::string name = "uTexMatrix" + std::to_string(i), sampler = "uTex" + std::to_string(i);
    l.texMatrix[i] = Loc(name.c_str());
    // Stage i samples texture unit i. The setting stays with the program, so once is enough.
    gl::glUniform1i(Loc(sampler.c_str()), i);
  }
  gl::glUseProgram(GLuint(current));
  return true;
}

FixedFunctionProgram::~FixedFunctionProgram() {
  if (m_Program) gl::glDeleteProgram(m_Program);
}

void FixedFunctionProgram::Upload(const FixedFunctionValues& v) {
  const Locations& l = m_Loc;
  // Takes the serial as it compares, and stands first in each condition, so a group this program
  // does not use is marked as taken too. The serials start at 0 here, so a group whose serial is
  // still 0 is not sent.
  auto changed = [&](UniformGroup g) {
    uint64_t serial = v.serial[int(g)];
    if (m_Taken[int(g)] == serial) return false;
    m_Taken[int(g)] = serial;
    return true;
  };
  if (changed(UniformGroup::World) && l.worldView >= 0) {
    gl::glUniformMatrix4fv(l.worldView, 1, GL_FALSE, v.worldView);
    gl::glUniformMatrix3fv(l.normalMatrix, 1, GL_FALSE, v.normalMatrix);
  }
  if (changed(UniformGroup::Projection) && l.projection >= 0)
    gl::glUniformMatrix4fv(l.projection, 1, GL_FALSE, v.projection);
  if (changed(UniformGroup::Viewport) && l.viewport >= 0) gl::glUniform4fv(l.viewport, 1, v.viewport);
  if (changed(UniformGroup::Material) && l.matDiffuse >= 0) {
    gl::glUniform4fv(l.matDiffuse, 1, v.matDiffuse);
    gl::glUniform4fv(l.matAmbient, 1, v.matAmbient);
    gl::glUniform4fv(l.matSpecular, 1, v.matSpecular);
    gl::glUniform4fv(l.matEmissive, 1, v.matEmissive);
    gl::glUniform1f(l.matPower, v.matPower);
  }
  if (changed(UniformGroup::Ambient) && l.ambient >= 0) gl::glUniform4fv(l.ambient, 1, v.ambient);
  // Sends only the lights in the key: three of them make 21 vectors, read in one run from the
  // start of the array.
  if (changed(UniformGroup::Lights) && m_LightCount > 0)
    gl::glUniform4fv(l.lights, m_LightCount * kLightVectors, &v.lights[0][0]);
  // Either location will do, since a program can have a fog colour without using a start.
  if (changed(UniformGroup::Fog) && (l.fogColor >= 0 || l.fogStart >= 0)) {
    gl::glUniform1f(l.fogStart, v.fogStart);
    gl::glUniform1f(l.fogEnd, v.fogEnd);
    gl::glUniform3fv(l.fogColor, 1, v.fogColor);
  }
  if (changed(UniformGroup::TextureFactor) && l.textureFactor >= 0)
    gl::glUniform4fv(l.textureFactor, 1, v.textureFactor);
  if (changed(UniformGroup::AlphaRef) && l.alphaRef >= 0) gl::glUniform1f(l.alphaRef, v.alphaRef);
  if (changed(UniformGroup::TexMatrices))
    for (int i = 0; i < kMaxStages; ++i)
      if (l.texMatrix[i] >= 0) gl::glUniformMatrix4fv(l.texMatrix[i], 1, GL_FALSE, v.texMatrix[i]);
}

FixedFunctionProgram* FixedFunctionCache::Get(const FixedFunctionKey& key, std::string* error, GLuint* evicted) {
  *evicted = 0;
  auto found = m_Index.find(key);
  if (found != m_Index.end()) {
    // Moves the entry to the front without copying it. List iterators survive this, so the index
    // stays right as it is.
    m_Entries.splice(m_Entries.begin(), m_Entries, found->second);
    return found->second->second.get();
  }
  auto program = std::make_unique<FixedFunctionProgram>();
  // Built before anything is dropped, so a failure leaves the cache as it was. The failure is not
  // remembered: the next Get for this key tries again.
  if (!program->Build(key, error)) return nullptr;
  ++m_Built;
  // The test for empty matters for a capacity of 0, where the cache still holds one program and
  // replaces it on each miss. The GL name is read before the entry goes; GL may hand it out again,
  // so a caller that tracks programs by name must forget it.
  if (m_Entries.size() >= m_Capacity && !m_Entries.empty()) {
    *evicted = m_Entries.back().second->Id();
    // Erased first, because the key is read from the entry that the next line destroys.
    m_Index.erase(m_Entries.back().first);
    m_Entries.pop_back();
  }
  m_Entries.emplace_front(key, std::move(program));
  m_Index[key] = m_Entries.begin();
  return m_Entries.front().second.get();
}

void FixedFunctionCache::Clear() {
  // The index goes first, as its iterators point into the list. The count of programs built is
  // kept.
  m_Index.clear();
  m_Entries.clear();
}

}  // namespace raster
