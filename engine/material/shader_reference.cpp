/*
 * Builds and runs GL shader programs for a TShaderReference. Load reads both sources, puts the
 * macro header in front of each, then compiles and links. Only on success does it enter the
 * reference in the name map, under a key made of both paths, the defines and the version. The
 * compiled state is 0 before any attempt, -1 after a failed one and 1 once built, and Enable
 * compiles only at 0. Reflected fields named uniform_x and attribute_x are bound to the program's
 * x by Initialize and cleared by Reset. SetUniforms pushes ShaderEnvironment values into the bound
 * uniforms each time the program is enabled.
 */
#include "engine/material/shader_reference.h"

#include <GL/glew.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/mat3.h"
#include "engine/core/path_text.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/material/shader_source.h"
#include "engine/platform/apptime.h"

namespace engine {
namespace {

constexpr std::string_view kUniformPrefix = "uniform_";
constexpr std::string_view kAttributePrefix = "attribute_";
constexpr int kInfoLogBuffer = 10204;

[[noreturn]] void Fail(const std::string& text) {
  const std::string line = "Error: " + text;
  log::Print(line);
  throw ShaderError(line);
}

std::string InfoLog(GLhandleARB object) {
  std::string buffer(kInfoLogBuffer, '\0');
  GLsizei length = 0;
  glGetInfoLogARB(object, kInfoLogBuffer, &length, buffer.data());
  // The reported length is clamped into the buffer: a negative length gives an empty log, and a
  // too-large one keeps the first kInfoLogBuffer - 1 characters.
  buffer.resize(static_cast<std::size_t>(std::clamp<GLsizei>(length, 0, kInfoLogBuffer - 1)));
  return buffer;
}

// The log is lower-cased first, so any capitalisation of the word matches.
bool MentionsSoftware(const std::string& infoLog) { return files::Lower(infoLog).find("software") != std::string::npos; }

float RandomUnit() {
  // A fixed seed gives the rnd uniform the same sequence from run to run, given the same calls.
  static auto* generator = new std::minstd_rand(0x7B3E5u);  // lives for the whole process
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(*generator);
}

// Program and object handles are stored as ints; this turns them back into handles for the ARB
// calls.
GLhandleARB H(int object) { return static_cast<GLhandleARB>(object); }

// Calls `visit(field, name)` for every field of the class (and its bases)
// named prefix + name that holds objects of class `held`.
template <class Visit>
void ForEachBindingField(const ClassInfo& cls, std::string_view prefix, const ClassInfo& held, Visit&& visit) {
  // This walks from the class up through its bases, so fields a subclass adds are bound along with
  // the base's.
  for (const ClassInfo* c = &cls; c; c = c->base) {
    for (const FieldInfo& f : c->fields) {
      // The visit gets the name without its prefix: "uniform_camerazoom" is visited as
      // "camerazoom".
      if (f.name.starts_with(prefix) && f.ObjectClass().DerivesFrom(held)) visit(f, f.name.substr(prefix.size()));
    }
  }
}

}  // namespace

const ClassInfo& TShaderReference::StaticClass() {
  return DescribeClass<TShaderReference, Object>("TShaderReference", [](auto& c) {
// Each listed attribute and uniform is registered as a reflected field. Its "attribute_" or
// "uniform_" name has to match kAttributePrefix or kUniformPrefix for Initialize and Reset to find
// it.
#define ENGINE_SHADER_FIELD(n) c.template Field<&TShaderReference::attribute_##n>("attribute_" #n);
    ENGINE_SHADER_ATTRIBUTES(ENGINE_SHADER_FIELD)
#undef ENGINE_SHADER_FIELD
#define ENGINE_SHADER_FIELD(n) c.template Field<&TShaderReference::uniform_##n>("uniform_" #n);
    ENGINE_SHADER_UNIFORMS(ENGINE_SHADER_FIELD)
#undef ENGINE_SHADER_FIELD
  });
}

SharedNameMap<TShaderReference>& TShaderReference::NameMap() {
  static auto* m = new SharedNameMap<TShaderReference>;  // lives for the whole process
  return *m;
}

std::string TShaderReference::ShaderKey(const std::string& vertex, const std::string& fragment,
                                        const std::string& defines, int version) {
  // For example, "a.vert", "b.frag", defines "X" and version 120 give "a.vert|b.frag|X|120"; an
  // empty path leaves its part empty.
  return vertex + "|" + fragment + "|" + defines + "|" + std::to_string(version);
}

TShaderReference* TShaderReference::Find(const std::string& vertex, const std::string& fragment,
                                         const std::string& defines, int version) {
  return NameMap().Find(ShaderKey(vertex, fragment, defines, version));
}

TShaderReference::~TShaderReference() {
  // Only references that loaded successfully have a name, so only they log.
  if (!name.empty()) log::Print("Deleting shader \"" + name + "\".");
  Free();
}

void TShaderReference::Free() {
  if (!name.empty()) NameMap().EraseIfHolds(name, this);
  // Without a graphics context there is nothing to delete (GLEW never loaded
  // the entry points).
  for (int* object : {&program, &vertObject, &fragObject}) {
    // Each handle is zeroed after deletion, so a second Free (the destructor calls it too) deletes
    // nothing twice.
    if (*object && glDeleteObjectARB) glDeleteObjectARB(H(*object));
    *object = 0;
  }
}

Ref<TShader> TShaderReference::Instance() {
  auto handle = New<TShader>();
  handle->reference = this;
  // The count is the number of handles; TShader's destructor lowers it and frees the reference at
  // 0.
  ++refcount;
  return handle;
}

bool TShaderReference::Load(const std::string& vertex, const std::string& fragment, const std::string& defines,
                            int version) {
  const std::string header = ShaderHeader(defines, version);
  log::Print("Loading shader \"" + vertex + "\", \"" + fragment + "\"...");
  // Load checks resolution itself, so a direct call with a path that does not resolve returns
  // false with a warning instead of throwing.
  const std::string v = paths::AbstractPath(vertex);
  const std::string f = paths::AbstractPath(fragment);
  if (v.empty() && !vertex.empty()) {
    log::Warning("Failed to read vertex shader.");
    return false;
  }
  if (f.empty() && !fragment.empty()) {
    log::Warning("Failed to read fragment shader.");
    return false;
  }
  if (!v.empty()) {
    const auto source = LoadShaderSource(v);
    if (!source) {
      log::Warning("Failed to load vertex shader file \"" + v + "\".");
      return false;
    }
    // A stage whose path is empty is skipped and keeps its source as it was.
    vertSource = header + *source;
  }
  if (!f.empty()) {
    const auto source = LoadShaderSource(f);
    if (!source) {
      log::Warning("Failed to load fragment shader file \"" + f + "\".");
      return false;
    }
    fragSource = header + *source;
  }
  vertpath = v;
  fragpath = f;
  Compile();
  // Compile throws on a compile or link failure; this check covers a reference that had already
  // tried, where Compile returns at once.
  if (compiled != 1) return false;
  // The reference is named only after a successful build, so LoadShader never finds a failed one.
  name = ShaderKey(v, f, defines, version);
  NameMap().Insert(name, this);
  return true;
}

int TShaderReference::Compile() {
  // Only the first call builds; later calls return 0 with no GL work until Reset sets compiled
  // back to 0.
  if (compiled != 0) return 0;
  // The program under construction is used for Initialize; whatever was in
  // use before is put back afterwards, also when building fails.
  Ref<TShader> remembered(GetShader());
  // With current cleared, the SetShader at the end fully enables the remembered handle instead of
  // only refreshing its uniforms.
  SetShader(nullptr);
  // The state is set to failed before any GL call, so a throw leaves -1 and Enable does not retry.
  compiled = -1;
  try {
    if (!glCreateProgramObjectARB) Fail("Failed to link shader program: no graphics context is open.");
    program = static_cast<int>(glCreateProgramObjectARB());

    auto compileObject = [&](GLenum kind, const std::string& source, const std::string& path, const char* what,
                             int& object) {
      object = static_cast<int>(glCreateShaderObjectARB(kind));
      const GLcharARB* text = source.c_str();
      const GLint length = static_cast<GLint>(source.size());
      glShaderSourceARB(H(object), 1, &text, &length);
      glCompileShaderARB(H(object));
      GLint status = 0;
      glGetObjectParameterivARB(H(object), GL_OBJECT_COMPILE_STATUS_ARB, &status);
      const std::string infoLog = InfoLog(H(object));
      if (!status) {
        Fail(std::string("Failed to compile ") + what + " shader object \"" + path + "\".\n" + infoLog +
             "\n\nSource:\n" + source);
      }
      glAttachObjectARB(H(program), H(object));
      if (MentionsSoftware(infoLog)) log::Warning("Shader may be running in software mode.");
    };
    // The fragment object is compiled and attached before the vertex one; a stage with empty
    // source gets no object.
    if (!fragSource.empty()) compileObject(GL_FRAGMENT_SHADER_ARB, fragSource, fragpath, "fragment", fragObject);
    if (!vertSource.empty()) compileObject(GL_VERTEX_SHADER_ARB, vertSource, vertpath, "vertex", vertObject);

    glLinkProgramARB(H(program));
    GLint linked = 0;
    glGetObjectParameterivARB(H(program), GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked) {
      Fail("Failed to link shader program (\"" + vertpath + "\", \"" + fragpath + "\").\n" + InfoLog(H(program)) +
           "\n\nVert source:\n" + vertSource + "\n\nFrag source:\n" + fragSource);
    }
  } catch (...) {
    SetShader(remembered.get());
    throw;
  }
  compiled = 1;
  // Enable makes the program current so that Initialize's sampler and offset values land in it.
  // SetUniforms runs again after Initialize because the run inside Enable came before the uniform
  // fields were bound.
  Enable();
  Initialize();
  SetUniforms();
  // The explicit unbind is needed because, when nothing was current before, SetShader(nullptr)
  // sees no current handle and issues no GL call.
  glUseProgramObjectARB(0);
  SetShader(remembered.get());
  return 1;
}

int TShaderReference::Enable() {
  // Only an untried reference compiles here; a failed one (-1) unbinds and returns 0 on every
  // call.
  if (compiled == 0) Compile();
  if (compiled == 1) {
    glUseProgramObjectARB(H(program));
    SetUniforms();
    return 1;
  }
  // This is guarded like Free: without a loaded entry point there is no call to make.
  if (glUseProgramObjectARB) glUseProgramObjectARB(0);
  return 0;
}

void TShaderReference::Initialize() {
  Object* self = this;
  ForEachBindingField(Class(), kUniformPrefix, TUniform::StaticClass(), [&](const FieldInfo& f, std::string n) {
    f.setObject(self, GetUniform(n, 0));
  });
  ForEachBindingField(Class(), kAttributePrefix, TAttribute::StaticClass(), [&](const FieldInfo& f, std::string n) {
    f.setObject(self, GetAttribute(n, 0));
  });
  for (int unit = 0; unit < 32; ++unit) {
    // Sampler textureN gets unit N, e.g. texture3 reads unit 3; names the program lacks are
    // skipped without a warning.
    if (TUniform* sampler = GetUniform("texture" + std::to_string(unit), 0)) sampler->SetInt(unit);
  }
  if (TUniform* offsets = GetUniform("particleoffset", 0)) {
    const float corners[8] = {1, 1, 1, -1, -1, -1, -1, 1};
    // Four corner offsets as x, y pairs: (1,1), (1,-1), (-1,-1), (-1,1).
    offsets->SetVec2(corners, 4);
  }
}

void TShaderReference::SetUniforms() {
  const ShaderEnvironment& env = ShaderEnv();
  if (uniform_rnd) uniform_rnd->SetFloat(RandomUnit());
  if (uniform_apptime) uniform_apptime->SetFloat(apptime::Time());
  if (uniform_ambientlight && env.ambientLight) {
    // Ambient is sent as a vec4 with w = 1.
    const float ambient[4] = {env.ambientLight->x, env.ambientLight->y, env.ambientLight->z, 1.0f};
    uniform_ambientlight->SetVec4(ambient, 1);
  }
  if (uniform_terrainscale) uniform_terrainscale->SetVec3(&env.terrainScale.x, 1);
  if (uniform_terrainsize) uniform_terrainsize->SetFloat(env.terrainSize);
  // Without a camera, the camera uniforms keep whatever they last held.
  if (env.hasCamera) {
    if (uniform_camerarange) uniform_camerarange->SetVec2(&env.cameraRange.x, 1);
    if (uniform_camerazoom) uniform_camerazoom->SetFloat(env.cameraZoom);
    if (uniform_cameraposition) {
      const TVec3 position = env.cameraMatrix.Translation();
      uniform_cameraposition->SetVec3(&position.x, 1);
    }
    if (uniform_cameramat3) {
      const TMat3 rotation = env.cameraMatrix.ToMat3();
      uniform_cameramat3->SetMat3(&rotation.ix, 1);
    }
    if (uniform_cameramat4) uniform_cameramat4->SetMat4(env.cameraMatrix.Pointer(), 1);
    if (uniform_camerainversemat4) uniform_camerainversemat4->SetMat4(env.cameraInverseMatrix.Pointer(), 1);
    if (uniform_modelviewprojectionmatrix)
      uniform_modelviewprojectionmatrix->SetMat4(env.cameraModelViewProjection.Pointer(), 1);
    // No field of its own: looked up by name (a name the program lacks is
    // remembered as missing).
    static const std::string kProjection = "cameraprojectionmatrix";
    // Looked up on every call; after the first, the answer comes from the uniform or missing
    // cache.
    if (TUniform* projection = GetUniform(kProjection, 0)) projection->SetMat4(env.cameraProjection.Pointer(), 1);
  }
  if (uniform_vegetationviewdistance) uniform_vegetationviewdistance->SetFloat(env.vegetationViewDistance);
  if (uniform_vegetationheight) uniform_vegetationheight->SetFloat(env.vegetationHeight);
  if (uniform_buffersize || uniform_bufferaspect) {
    int width = 0, height = 0;
    CurrentBufferSize(width, height);
    const float size[2] = {static_cast<float>(width), static_cast<float>(height)};
    if (uniform_buffersize) uniform_buffersize->SetVec2(size, 1);
    // Aspect is width over height, skipped at height 0: 1280 by 720 gives about 1.778.
    if (uniform_bufferaspect && height > 0) uniform_bufferaspect->SetFloat(size[0] / size[1]);
  }
  if (uniform_bumpscale) uniform_bumpscale->SetFloat(env.bumpscale);
  if (uniform_specular) uniform_specular->SetFloat(env.specular);
  if (uniform_gloss) uniform_gloss->SetFloat(env.gloss);
}

TUniform* TShaderReference::GetUniform(const std::string& uniformName, int report) {
  // Missing names are cached, so each name warns at most once and later lookups make no GL call.
  if (missinguniforms.contains(uniformName)) return nullptr;
  if (auto it = uniforms.find(uniformName); it != uniforms.end()) return it->second.get();
  const GLint location =
      program && glGetUniformLocation ? glGetUniformLocation(static_cast<GLuint>(program), uniformName.c_str()) : -1;
  if (location == -1) {
    if (report) log::Warning("Uniform \"" + uniformName + "\" does not exist in shader.");
    missinguniforms[uniformName] = uniformName;
    return nullptr;
  }
  auto uniform = New<TUniform>();
  uniform->index = location;
  // The map holds the uniform, so the returned pointer stays valid until Reset clears the map.
  uniforms[uniformName] = uniform;
  return uniform.get();
}

TAttribute* TShaderReference::GetAttribute(const std::string& attributeName, int report) {
  // Attributes use the same caching as GetUniform, with a separate missing set.
  if (missingattributes.contains(attributeName)) return nullptr;
  if (auto it = attributes.find(attributeName); it != attributes.end()) return it->second.get();
  const GLint location =
      program && glGetAttribLocationARB ? glGetAttribLocationARB(H(program), attributeName.c_str()) : -1;
  if (location == -1) {
    if (report) log::Warning("Attribute \"" + attributeName + "\" does not exist in shader.");
    missingattributes[attributeName] = attributeName;
    return nullptr;
  }
  auto attribute = New<TAttribute>();
  attribute->index = location;
  attributes[attributeName] = attribute;
  return attribute.get();
}

void TShaderReference::Reset() {
  Object* self = this;
  // Bound fields are cleared along with the caches, so the next Initialize binds them afresh.
  ForEachBindingField(Class(), kUniformPrefix, TUniform::StaticClass(),
                      [&](const FieldInfo& f, const std::string&) { f.setObject(self, nullptr); });
  ForEachBindingField(Class(), kAttributePrefix, TAttribute::StaticClass(),
                      [&](const FieldInfo& f, const std::string&) { f.setObject(self, nullptr); });
  uniforms.clear();
  attributes.clear();
  missinguniforms.clear();
  missingattributes.clear();
  for (int* object : {&program, &vertObject, &fragObject}) {
    if (*object && glDeleteObjectARB) glDeleteObjectARB(H(*object));
    *object = 0;
  }
  // Back to 0, so the next Enable recompiles from the stored sources, which Reset keeps along with
  // the name.
  compiled = 0;
}

}  // namespace engine
