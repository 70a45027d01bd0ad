// Questions the engine asks the OpenGL context: its identification strings,
// size limits (cached after the first answer), extensions and whose graphics
// chip it is. Everything but the pure helpers in glcaps:: needs a current
// context; without one the strings are empty and nothing is cached.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string GLVersionString();
std::string GLRendererString();
std::string GLSLVersionString();
std::string GLVendorString();

// One integer of OpenGL state, 0 when it cannot be read.
int GLGetInteger(unsigned name);

// Limits, read once and kept (-1, or 0 for the texture image units, while no
// context has answered).
int GLMaxRenderbufferSize();
int GLMaxTextureSize();
int GLMaxColorAttachments();
int GLMaxClipPlanes();
int GLMaxTextureImageUnits();
int GLMaxLights();
// Read on every call.
int GLMaxCubeMapTextureSize();

// 1 when the extension string contains `name` (a plain substring test, so a
// prefix of a longer name answers 1 too), else 0. The string is read once.
int GLExtensionSupported(std::string_view name);
int GLTextureRectangleSupported();  // "GL_ARB_texture_rectangle", cached
int GLNonPowerOfTwoSupported();     // "GL_ARB_texture_non_power_of_two", cached
int GLClearTextureSupported();      // "GL_ARB_clear_texture" with its entry point, cached

// Vendor class of the graphics chip: 1 NVIDIA, 2 ATI, 3 any other; cached.
//@lua global int GetGraphicsVendor() = GLVendorId()
int GLVendorId();

// The name of an OpenGL error code ("" for 0).
std::string GLErrorName(int code);

// Draws the edges of a box centred on the origin with sides x, y and z.
void GLDrawBoxEdges(float x, float y, float z);
void GLBindTexture(unsigned target, unsigned texture);
void GLActiveTexture(int unit);

// The n-th of a run of consecutive GL names (texture units, cube map faces)
// counted without overflow, whatever n a script or host passes: a name past
// the run is refused by GL.
constexpr unsigned GLEnumAt(unsigned first, int n) { return first + static_cast<unsigned>(n); }

namespace glcaps {
enum Vendor { kNvidia = 1, kAti = 2, kOtherVendor = 3 };
// The vendor class of a GL_VENDOR string: "nvidia" wins over
// "ati technologies" (case-insensitive); anything else is 3.
int VendorIdFromString(std::string_view vendor);
// The substring test of GLExtensionSupported.
bool ExtensionListed(std::string_view extensions, std::string_view name);
// Forgets every cached answer (for tests that open another context).
void ResetCaches();
}  // namespace glcaps

}  // namespace engine
