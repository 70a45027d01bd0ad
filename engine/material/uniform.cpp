/*
 * Forwards each TUniform setter to the matching glUniform call at the stored location. These calls
 * act on the program currently in use, so the shader must be enabled first. Array setters pass
 * their count unchanged as the GL element count.
 */
#include "engine/material/uniform.h"

#include <GL/glew.h>

namespace engine {

// Registers TUniform in the class registry under "TUniform", derived from Object.
const ClassInfo& TUniform::StaticClass() {
  return DescribeClass<TUniform, Object>("TUniform");
}

void TUniform::SetInt(int value) { glUniform1i(index, value); }
void TUniform::SetFloat(float value) { glUniform1f(index, value); }
void TUniform::SetIntArray(const int* values, int count) { glUniform1iv(index, count, values); }
void TUniform::SetFloatArray(const float* values, int count) { glUniform1fv(index, count, values); }
void TUniform::SetVec2(const float* values, int count) { glUniform2fv(index, count, values); }
void TUniform::SetVec3(const float* values, int count) { glUniform3fv(index, count, values); }
void TUniform::SetVec4(const float* values, int count) { glUniform4fv(index, count, values); }
void TUniform::SetMat3(const float* values, int count) { glUniformMatrix3fv(index, count, GL_FALSE, values); }
void TUniform::SetMat4(const float* values, int count) { glUniformMatrix4fv(index, count, GL_FALSE, values); }

}  // namespace engine
