// TShaderReference: one linked GLSL program, shared by every TShader handle
// on it. Loaded programs are entered in the shader name map under the key
// of ShaderKey (both resolved paths, the defines and the GLSL version).
//
// After linking, every field named "uniform_" + name (and "attribute_" +
// name) is bound by that name through the class registry's field list, so
// the renderer reaches a program's uniforms as plain fields. Locations are
// looked up once per name; names the program lacks are remembered as missing
// and never looked up again.
#pragma once

#include <map>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/error.h"
#include "engine/core/shared_name_map.h"
#include "engine/material/attribute.h"
#include "engine/material/uniform.h"

// The uniforms with a field of their own, in field order.
#define ENGINE_SHADER_UNIFORMS(X)                                                                       \
  X(apptime) X(ignorenormals) X(rnd) X(instanceoffset) X(terrainscale) X(vegetationviewdistance)         \
  X(vegetationheight) X(bonecount) X(instancepasssize) X(bumpscale) X(specular) X(gloss) X(animmatrix)  \
  X(meshmatrix) X(instancematrix) X(instancediffuse) X(buffersize) X(bufferaspect) X(camerazoom)        \
  X(camerarange) X(cameraposition) X(cameramat3) X(cameramat4) X(camerainversemat3) X(camerainversemat4) \
  X(modelviewprojectionmatrix) X(rotationspeed) X(particlecycle) X(particlecount) X(particletick)        \
  X(particleradius) X(particleoffset) X(ambientlight) X(lightposition0) X(lightposition1)               \
  X(lightposition2) X(lightposition3) X(lightmatrix0) X(lightmatrix1) X(lightmatrix2) X(lightmatrix3)   \
  X(coneangle) X(coneanglecos) X(lightdirection) X(mappingaxis) X(lightworldposition) X(shadowsoftness) \
  X(shadowrange) X(shadowmapsize) X(shadowjitter) X(terrainaltitude) X(layerconstraints)                \
  X(terrainaspect) X(layerscale) X(layerrotation) X(terrainsectoroffset) X(terrainsize) X(layercolor)

// The attributes with a field of their own.
#define ENGINE_SHADER_ATTRIBUTES(X) X(boneindices) X(terrainheight)

namespace engine {

class TShader;

// Compile and link failures, and shader files that do not resolve. They are
// logged as errors before they are raised.
class ShaderError : public EngineError {
 public:
  using EngineError::EngineError;
};

class TShaderReference : public Object {
  ENGINE_CLASS(TShaderReference)
 public:
  // Logs "Deleting shader" for a reference that was loaded, then frees it.
  ~TShaderReference() override;

  std::string name;  // the name-map key, set when loading succeeds
  int refcount = 0;  // counting handles
  std::map<std::string, Ref<TUniform>> uniforms;
  std::map<std::string, Ref<TAttribute>> attributes;
  std::map<std::string, std::string> missinguniforms;
  std::map<std::string, std::string> missingattributes;
  int program = 0;
  int vertObject = 0;
  int fragObject = 0;
  std::string fragSource;  // header plus fragment source, as compiled
  std::string vertSource;  // header plus vertex source, as compiled
  std::string vertpath;
  std::string fragpath;
  int compiled = 0;  // 0 not yet, 1 compiled and linked, -1 failed (final)
#define ENGINE_SHADER_FIELD(n) Ref<TAttribute> attribute_##n;
  ENGINE_SHADER_ATTRIBUTES(ENGINE_SHADER_FIELD)
#undef ENGINE_SHADER_FIELD
#define ENGINE_SHADER_FIELD(n) Ref<TUniform> uniform_##n;
  ENGINE_SHADER_UNIFORMS(ENGINE_SHADER_FIELD)
#undef ENGINE_SHADER_FIELD

  // Leaves the name map and deletes the GL program and shader objects. Safe
  // to run again.
  virtual void Free();
  // Compiles when not yet tried; then uses the program and uploads the
  // engine-wide uniforms (1), or uses no program (0) after a failure.
  virtual int Enable();
  // Uploads the engine-wide values to the uniforms the program has (the
  // program must be in use).
  virtual void SetUniforms();
  // Binds the uniform_ and attribute_ fields, points the samplers "texture0"
  // to "texture31" at their units and fills "particleoffset".
  virtual void Initialize();
  // Forgets every location and deletes the GL objects; compiled becomes 0.
  virtual void Reset();
  // The located uniform or attribute of a name, or null when the program
  // lacks it (a warning the first time, when `report` is not 0).
  virtual TUniform* GetUniform(const std::string& uniformName, int report);
  virtual TAttribute* GetAttribute(const std::string& attributeName, int report);
  // Compiles both sources and links them, once. 1 on success, 0 when it was
  // tried before; ShaderError (logged) on failure, with compiled at -1.
  virtual int Compile();
  // A new counting handle.
  virtual Ref<TShader> Instance();
  // Reads both sources (resolved paths, either may be empty) with the macro
  // header, compiles and links them and enters the reference in the name
  // map. False, with a warning, when a source cannot be read; ShaderError
  // when compiling or linking fails.
  virtual bool Load(const std::string& vertex, const std::string& fragment, const std::string& defines,
                    int version);

  // The name map's entry for these four values, or null.
  static TShaderReference* Find(const std::string& vertex, const std::string& fragment, const std::string& defines,
                                int version);
  static std::string ShaderKey(const std::string& vertex, const std::string& fragment, const std::string& defines,
                               int version);
  static SharedNameMap<TShaderReference>& NameMap();
};

}  // namespace engine
