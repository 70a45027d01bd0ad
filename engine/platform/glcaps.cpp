/*
 * Answers questions about the current OpenGL context and caches most answers in one shared Caches
 * record. Limits go through ReadInteger and CachedLimit, which keep a value only when a context
 * gave one. A call made before any context returns the unset marker, and a later call asks again.
 * Extension tests search the GL_EXTENSIONS string, which is itself cached once it is non-empty.
 * The vendor id is cached the same way, and glcaps::ResetCaches clears everything.
 */
#include "engine/platform/glcaps.h"

#include <GL/glew.h>

#include <climits>

#include "engine/core/path_text.h"

namespace engine {
namespace {

// Each field keeps its initial value until a context answers: -1 for the limits and extension
// flags, 0 for maxTextureImageUnits and vendor, empty for extensions.
struct Caches {
  int maxRenderbufferSize = -1;
  int maxTextureSize = -1;
  int maxLights = -1;
  int maxColorAttachments = -1;
  int maxClipPlanes = -1;
  int maxTextureImageUnits = 0;
  std::string extensions;
  int vendor = 0;
  int textureRectangle = -1;
  int nonPowerOfTwo = -1;
  int clearTexture = -1;
};
Caches& C() {
  static auto* c = new Caches;
  return *c;
}

std::string GLString(GLenum name) {
  // Null without a current context.
  const GLubyte* s = glGetString(name);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Reads an integer; false when no context answered (the value stays unwritten).
bool ReadInteger(GLenum name, int& out) {
  // INT_MIN serves as a marker: when glGetIntegerv writes nothing, as with no current context, v
  // keeps it and the read counts as failed.
  GLint v = INT_MIN;
  glGetIntegerv(name, &v);
  if (v == INT_MIN) return false;
  out = v;
  return true;
}

int CachedLimit(int& cache, int unset, GLenum name) {
  if (cache != unset) return cache;
  int v = 0;
  // On a failed read the cache keeps its unset value, which is returned now and causes a new read
  // on the next call.
  if (ReadInteger(name, v)) cache = v;
  return cache;
}

const std::string& Extensions() {
  auto& c = C();
  // An empty answer is not kept, so the string is fetched again until a context provides one.
  if (c.extensions.empty()) c.extensions = GLString(GL_EXTENSIONS);
  return c.extensions;
}

int CachedExtension(int& cache, std::string_view name) {
  if (cache != -1) return cache;
  // Without an extension string the answer is 0 and nothing is cached.
  if (Extensions().empty()) return 0;
  cache = GLExtensionSupported(name);
  return cache;
}

}  // namespace

std::string GLVersionString() { return GLString(GL_VERSION); }
std::string GLRendererString() { return GLString(GL_RENDERER); }
std::string GLSLVersionString() { return GLString(GL_SHADING_LANGUAGE_VERSION); }
std::string GLVendorString() { return GLString(GL_VENDOR); }

int GLGetInteger(unsigned name) {
  int v = 0;
  ReadInteger(name, v);
  return v;
}

int GLMaxRenderbufferSize() { return CachedLimit(C().maxRenderbufferSize, -1, GL_MAX_RENDERBUFFER_SIZE); }
int GLMaxTextureSize() { return CachedLimit(C().maxTextureSize, -1, GL_MAX_TEXTURE_SIZE); }
int GLMaxColorAttachments() { return CachedLimit(C().maxColorAttachments, -1, GL_MAX_COLOR_ATTACHMENTS); }
int GLMaxClipPlanes() { return CachedLimit(C().maxClipPlanes, -1, GL_MAX_CLIP_PLANES); }
int GLMaxTextureImageUnits() { return CachedLimit(C().maxTextureImageUnits, 0, GL_MAX_TEXTURE_IMAGE_UNITS); }
int GLMaxLights() { return CachedLimit(C().maxLights, -1, GL_MAX_LIGHTS); }
int GLMaxCubeMapTextureSize() { return GLGetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE); }

int GLExtensionSupported(std::string_view name) { return glcaps::ExtensionListed(Extensions(), name) ? 1 : 0; }
int GLTextureRectangleSupported() { return CachedExtension(C().textureRectangle, "GL_ARB_texture_rectangle"); }
int GLNonPowerOfTwoSupported() { return CachedExtension(C().nonPowerOfTwo, "GL_ARB_texture_non_power_of_two"); }
int GLClearTextureSupported() {
  // && binds tighter than ?:, so the result is 1 only when the extension is listed and GLEW has
  // loaded the glClearTexImage entry point.
  return CachedExtension(C().clearTexture, "GL_ARB_clear_texture") && glClearTexImage != nullptr ? 1 : 0;
}

int GLVendorId() {
  auto& c = C();
  if (c.vendor) return c.vendor;
  const std::string vendor = GLVendorString();
  if (vendor.empty()) return glcaps::kOtherVendor;  // no context yet: answer, keep nothing
  c.vendor = glcaps::VendorIdFromString(vendor);
  return c.vendor;
}

std::string GLErrorName(int code) {
  switch (code) {
    case 0: return "";
    case 0x500: return "GL_INVALID_ENUM";
    case 0x501: return "GL_INVALID_VALUE";
    case 0x502: return "GL_INVALID_OPERATION";
    case 0x503: return "GL_STACK_OVERFLOW";
    case 0x504: return "GL_STACK_UNDERFLOW";
    case 0x505: return "GL_OUT_OF_MEMORY";
    default: return "GL_UNKNOWN_ERROR " + std::to_string(code);
  }
}

void GLDrawBoxEdges(float x, float y, float z) {
  const float hx = x / 2, hy = y / 2, hz = z / 2;
  // The two loops of four vertices trace the top (y = hy) and bottom (y = -hy) rectangles; the
  // GL_LINES pass below adds the four vertical edges, twelve edges in all.
  for (float py : {hy, -hy}) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(-hx, py, -hz);
    glVertex3f(hx, py, -hz);
    glVertex3f(hx, py, hz);
    glVertex3f(-hx, py, hz);
    glEnd();
  }
  glBegin(GL_LINES);
  for (float px : {-hx, hx})
    for (float pz : {-hz, hz}) {
      glVertex3f(px, hy, pz);
      glVertex3f(px, -hy, pz);
    }
  glEnd();
}

void GLBindTexture(unsigned target, unsigned texture) { glBindTexture(target, texture); }

void GLActiveTexture(int unit) {
  // glActiveTexture is a GLEW-loaded entry point, so the call is skipped when the pointer is null.
  if (glActiveTexture) glActiveTexture(GLEnumAt(GL_TEXTURE0, unit));
}

namespace glcaps {

int VendorIdFromString(std::string_view vendor) {
  const std::string v = files::Lower(vendor);
  int id = 0;
  if (v.find("ati technologies") != std::string::npos) id = kAti;
  // This test runs after the ATI one, so a string containing both names gives kNvidia.
  if (v.find("nvidia") != std::string::npos) id = kNvidia;
  return id ? id : kOtherVendor;
}

bool ExtensionListed(std::string_view extensions, std::string_view name) {
  // An empty name never matches, although find would report it found at position 0.
  return !name.empty() && extensions.find(name) != std::string_view::npos;
}

// Assigning a fresh Caches puts every field back to its unset marker.
void ResetCaches() { C() = Caches{}; }

}  // namespace glcaps
}  // namespace engine
