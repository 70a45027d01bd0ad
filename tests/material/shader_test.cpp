// Building programs, the program cache, uniforms by name and the current
// program.
#include <GL/glew.h>

#include <string>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/pinned.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/apptime.h"
#include "include/engine.h"
#include "shader_fixture.h"

namespace shader_test {
namespace {

using namespace engine;

GLint CurrentProgram() {
  GLint p = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &p);
  return p;
}

// Slots start at -99, so any element the read does not fill is easy to spot.
std::vector<float> ReadFloats(const TShader& s, const std::string& name, int n) {
  std::vector<float> v(static_cast<std::size_t>(n), -99.0f);
  const GLint location = glGetUniformLocation(static_cast<GLuint>(s.reference->program), name.c_str());
  glGetUniformfv(static_cast<GLuint>(s.reference->program), location, v.data());
  return v;
}

int ReadInt(const TShader& s, const std::string& name) {
  GLint v = -99;
  const GLint location = glGetUniformLocation(static_cast<GLuint>(s.reference->program), name.c_str());
  glGetUniformiv(static_cast<GLuint>(s.reference->program), location, &v);
  return v;
}

// Each call rewrites the same two files, so only the defines and the version can make the program
// differ.
Ref<TShader> Basic(const std::string& defines = "", int version = 120) {
  const std::string v = WriteFile("basic/basic.vert", kVertexSource);
  const std::string f = WriteFile("basic/basic.frag", kFragmentSource);
  return engine::LoadShader(v, f, defines, version);
}

// Handles are separate objects but share one reference when vertex path, fragment path, defines
// and version all match. The key joins these with "|", so with no defines it reads
// "<vert>|<frag>||120".
TEST_F(ShaderTest, SameFilesDefinesAndVersionShareOneProgram) {
  Ref<TShader> a = Basic();
  // The abstract name, even with a different case, resolves to the same files as the absolute
  // paths.
  Ref<TShader> b = LoadShader("abstract::basic.vert", "abstract::BASIC.frag", "", 120);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->reference, b->reference);
  EXPECT_EQ(a->reference->refcount, 2);
  EXPECT_EQ(a->reference->compiled, 1);
  // The second handle reuses the mapped program without loading anything.
  EXPECT_EQ(LogCount("Loading shader"), 1);
  const std::string key = a->reference->name;
  EXPECT_EQ(key, a->reference->vertpath + "|" + a->reference->fragpath + "||120");

  // Another version or other defines make another program.
  Ref<TShader> old = Basic("", 110);
  Ref<TShader> defined = Basic("#define EXTRA 1\n");
  ASSERT_TRUE(old && defined);
  EXPECT_NE(old->reference, a->reference);
  EXPECT_NE(defined->reference, a->reference);
  EXPECT_NE(old->reference->program, a->reference->program);
  // The version given is written as the first line of each stage's source.
  EXPECT_EQ(old->reference->vertSource.rfind("#version 110\n", 0), 0u);

  // Once every handle is gone the program leaves the map and is read again.
  a.reset();
  b.reset();
  Collector::Collect();
  // old has the same paths as a, so this looks up exactly a's key, which is gone once both its
  // handles are collected.
  EXPECT_EQ(TShaderReference::Find(old->reference->vertpath, old->reference->fragpath, "", 120), nullptr);
  EXPECT_EQ(LogCount("Deleting shader \"" + key + "\"."), 1);
  Ref<TShader> again = Basic();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->reference->refcount, 1);
  // Four loads in all: a, old, defined and again; b reused a.
  EXPECT_EQ(LogCount("Loading shader"), 4);
}

// Each export setter writes by uniform name. The readback shows the values landed, and shows that
// setting a uniform on a non-current program leaves the previous current program in place.
TEST_F(ShaderTest, UniformsSetByNameReadBack) {
  const std::string v = WriteFile("all/all.vert",
                                  "uniform float scale; uniform int count; uniform float weights[3];\n"
                                  "uniform int flags[2]; uniform vec2 v2; uniform vec3 v3; uniform vec4 v4;\n"
                                  "uniform mat3 m3; uniform mat4 m4;\n"
                                  "void main() {\n"
                                  "  vec4 p = gl_Vertex * scale + vec4(float(count) + weights[0] + weights[1] + weights[2]\n"
                                  "                                    + float(flags[0] + flags[1]));\n"
                                  "  p.xy += v2; p.xyz += v3 + m3 * p.xyz; p += v4 + m4 * p;\n"
                                  "  gl_Position = gl_ModelViewProjectionMatrix * p;\n"
                                  "}\n");
  const std::string f = WriteFile("all/all.frag", kFragmentSource);
  void* handle = ::LoadShader(v.c_str(), f.c_str(), "");
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(pinned::IsPinned(handle));
  auto& s = *static_cast<TShader*>(handle);

  // The vector setters read from offsets into the same array, so v2 gets {1,2}, v3 {2,3,4} and v4
  // {3,4,5,6}.
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const float w[3] = {0.5f, 1.5f, 2.5f};
  const int flags[2] = {7, -3};
  ::SetShaderFloat(handle, "scale", 2.5f);
  ::SetShaderInt(handle, "count", 42);
  ::SetShaderFloatArray(handle, "weights", w, 3);
  ::SetShaderIntArray(handle, "flags", flags, 2);
  ::SetShaderVec2(handle, "v2", m, 1);
  ::SetShaderVec3(handle, "v3", m + 1, 1);
  ::SetShaderVec4(handle, "v4", m + 2, 1);
  ::SetShaderMat3(handle, "m3", m, 1);
  ::SetShaderMat4(handle, "m4", m, 1);

  EXPECT_EQ(ReadFloats(s, "scale", 1), std::vector<float>({2.5f}));
  EXPECT_EQ(ReadInt(s, "count"), 42);
  EXPECT_EQ(ReadFloats(s, "weights[2]", 1), std::vector<float>({2.5f}));
  EXPECT_EQ(ReadInt(s, "flags[1]"), -3);
  EXPECT_EQ(ReadFloats(s, "v2", 2), std::vector<float>({1, 2}));
  EXPECT_EQ(ReadFloats(s, "v3", 3), std::vector<float>({2, 3, 4}));
  EXPECT_EQ(ReadFloats(s, "v4", 4), std::vector<float>({3, 4, 5, 6}));
  EXPECT_EQ(ReadFloats(s, "m3", 9), std::vector<float>(m, m + 9));
  EXPECT_EQ(ReadFloats(s, "m4", 16), std::vector<float>(m, m + 16));
  EXPECT_EQ(GetShader(), nullptr);  // the program in use before (none) is back
  EXPECT_EQ(CurrentProgram(), 0);

  // A name the program lacks is reported once, then silently ignored.
  ::SetShaderFloat(handle, "nothere", 1);
  ::SetShaderFloat(handle, "nothere", 1);
  // The second set of the missing name adds no line, so the count stays at 1.
  EXPECT_EQ(LogCount("Warning: Uniform \"nothere\" does not exist in shader."), 1);
  // FreeShader gives 0 and unpins the handle.
  EXPECT_EQ(::FreeShader(handle), 0);
  EXPECT_FALSE(pinned::IsPinned(handle));
}

// Linking looks up each engine uniform once, uploads the current engine-wide values, and binds
// each "textureN" sampler to unit N. Names the program lacks are left null and recorded as
// missing.
TEST_F(ShaderTest, LinkingBindsTheEngineUniformsAndSamplers) {
  const std::string v = WriteFile("engine/eng.vert",
                                  "uniform float apptime; uniform vec2 camerarange; uniform vec2 buffersize;\n"
                                  "uniform float bufferaspect; uniform vec2 particleoffset[4];\n"
                                  "attribute vec4 boneindices;\n"
                                  "void main() { gl_Position = gl_Vertex * apptime + vec4(camerarange, buffersize)\n"
                                  "  + bufferaspect + boneindices + vec4(particleoffset[3], 0.0, 0.0); }\n");
  const std::string f = WriteFile("engine/eng.frag",
                                  "uniform sampler2D texture0; uniform sampler2D texture3; uniform float bumpscale;\n"
                                  "void main() { gl_FragColor = texture2D(texture0, vec2(0.5)) * bumpscale\n"
                                  "  + texture2D(texture3, vec2(0.5)); }\n");
  // Set before loading so the values uploaded at link time can be read back; they are undone after
  // the load.
  apptime::SetTime(1234.0f);
  ShaderEnv().hasCamera = true;
  ShaderEnv().cameraRange = {0.5f, 250.0f};
  ShaderEnv().bumpscale = 3.0f;
  Ref<TShader> s = engine::LoadShader(v, f, "", 120);
  ShaderEnv().hasCamera = false;
  ShaderEnv().ResetMaterialValues();
  ASSERT_TRUE(s);
  TShaderReference& r = *s->reference;

  // Each uniform_ field holds the program's uniform of that name, or null.
  ASSERT_TRUE(r.uniform_apptime && r.uniform_camerarange && r.uniform_bumpscale && r.attribute_boneindices);
  EXPECT_EQ(r.uniform_apptime->index, glGetUniformLocation(static_cast<GLuint>(r.program), "apptime"));
  // The second argument asks for a silent lookup, and it gives back the same object the binding
  // stored.
  EXPECT_EQ(r.uniform_apptime.get(), r.GetUniform("apptime", 1));
  EXPECT_EQ(r.uniform_gloss, nullptr);
  EXPECT_EQ(r.attribute_terrainheight, nullptr);
  // A name the binding found absent is remembered in missinguniforms.
  EXPECT_TRUE(r.missinguniforms.contains("gloss"));

  EXPECT_EQ(ReadFloats(*s, "apptime", 1), std::vector<float>({1234.0f}));
  EXPECT_EQ(ReadFloats(*s, "camerarange", 2), std::vector<float>({0.5f, 250.0f}));
  EXPECT_EQ(ReadFloats(*s, "buffersize", 2), std::vector<float>({64, 64}));
  EXPECT_EQ(ReadFloats(*s, "bufferaspect", 1), std::vector<float>({1}));
  EXPECT_EQ(ReadFloats(*s, "bumpscale", 1), std::vector<float>({3}));
  // The expected offsets show what linking uploads for the fourth element.
  EXPECT_EQ(ReadFloats(*s, "particleoffset[3]", 2), std::vector<float>({-1, 1}));
  EXPECT_EQ(ReadInt(*s, "texture0"), 0);
  EXPECT_EQ(ReadInt(*s, "texture3"), 3);

  // Silent lookups of the binding are never reported later either.
  s->SetFloat("gloss", 1);
  EXPECT_EQ(LogCount("does not exist in shader"), 0);

  // Making the program current uploads the engine-wide values again.
  apptime::SetTime(99.0f);
  // SetShader uploads apptime again, so the new time replaces the value from link time.
  engine::SetShader(s.get());
  EXPECT_EQ(ReadFloats(*s, "apptime", 1), std::vector<float>({99.0f}));
}

// The engine calls glUseProgram only when the program actually changes, restores the current
// program after a setter on another one, and keeps the current handle alive.
TEST_F(ShaderTest, CurrentProgramSwitchesOnlyWhenItMust) {
  Ref<TShader> a = Basic();
  Ref<TShader> b = LoadShader("abstract::basic.vert", "abstract::basic.frag", "", 120);
  Ref<TShader> other = Basic("#define OTHER\n");
  ASSERT_TRUE(a && b && other);
  const GLint program = a->reference->program;

  engine::SetShader(a.get());
  EXPECT_EQ(GetShader(), a.get());
  EXPECT_EQ(CurrentProgram(), program);
  // A handle on the same program is not made current through GL again.
  glUseProgram(0);
  engine::SetShader(b.get());
  EXPECT_EQ(GetShader(), b.get());
  EXPECT_EQ(CurrentProgram(), 0);

  engine::SetShader(other.get());
  EXPECT_EQ(CurrentProgram(), other->reference->program);
  // A setter on another program puts the current one back.
  a->SetFloat("scale", 4);
  EXPECT_EQ(GetShader(), other.get());
  EXPECT_EQ(CurrentProgram(), other->reference->program);
  EXPECT_EQ(ReadFloats(*a, "scale", 1), std::vector<float>({4}));

  engine::SetShader(nullptr);
  EXPECT_EQ(GetShader(), nullptr);
  EXPECT_EQ(CurrentProgram(), 0);
  // With nothing current, engine::SetShader(null) leaves GL alone.
  glUseProgram(static_cast<GLuint>(program));
  // The engine had nothing current, so it makes no GL call and the program set by hand stays.
  engine::SetShader(nullptr);
  EXPECT_EQ(CurrentProgram(), program);
  glUseProgram(0);

  // The current handle keeps its program alive.
  engine::SetShader(other.get());
  TShader* raw = other.get();
  other.reset();
  Collector::Collect();
  EXPECT_EQ(GetShader(), raw);
  // The current slot holds the only remaining reference after the host's handle is collected.
  EXPECT_EQ(raw->reference->refcount, 1);
}

TEST_F(ShaderTest, BuildFailuresNameTheFile) {
  Ref<TShader> keep = Basic();
  engine::SetShader(keep.get());
  const std::string bad = WriteFile("bad/broken.frag", "void main() { gl_FragColor = vec4(1.0) + ; }\n");
  // The map size is taken before the failed load, to show the failure adds no entry.
  const std::size_t mapped = TShaderReference::NameMap().Size();
  try {
    // The failure is thrown as a ShaderError whose message names the fragment file.
    LoadShader("abstract::basic.vert", bad, "", 120);
    ADD_FAILURE() << "no error";
  } catch (const ShaderError& e) {
    EXPECT_NE(std::string(e.what()).find("broken.frag\""), std::string::npos) << e.what();
  }
  const std::string log = LogText();
  const auto at = log.find("Error: Failed to compile fragment shader object \"" + paths::AbstractPath(bad) + "\".\n");
  ASSERT_NE(at, std::string::npos) << log;
  // The compiler's own message follows, then the source as compiled.
  const auto source = log.find("\n\nSource:\n#version 120\n", at);
  ASSERT_NE(source, std::string::npos);
  EXPECT_GT(source, log.find('\n', at) + 1);
  EXPECT_EQ(TShaderReference::NameMap().Size(), mapped);
  // The program that was current before the failed load is current again, both in the engine and
  // in GL.
  EXPECT_EQ(GetShader(), keep.get());  // the program in use before is back
  EXPECT_EQ(CurrentProgram(), keep->reference->program);

  // A path that does not resolve is an error naming it.
  EXPECT_THROW(LoadShader("abstract::nowhere.vert", "", "", 120), ShaderError);
  EXPECT_EQ(LogCount("Error: Shader file \"abstract::nowhere.vert\" not found."), 1);

  // An empty path means no shader of that kind.
  Ref<TShader> vertexOnly = LoadShader("abstract::basic.vert", "", "", 120);
  ASSERT_TRUE(vertexOnly);
  EXPECT_EQ(vertexOnly->reference->fragObject, 0);
  EXPECT_NE(vertexOnly->reference->vertObject, 0);
}

}  // namespace
}  // namespace shader_test
