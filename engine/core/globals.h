// Named global variables: a number, a string and an object per
// case-sensitive name, shared by the exports and the scripts.
#pragma once

#include <string>

#include "engine/core/class_registry.h"

namespace engine {

class TGlobalVar : public Object {
  ENGINE_CLASS(TGlobalVar)
 public:
  float i = 0;
  std::string s;
  Ref<Object> o;
};

namespace globals {
void SetNumber(const std::string& name, float value);
float GetNumber(const std::string& name);
void SetString(const std::string& name, const std::string& value);
std::string GetString(const std::string& name);
void SetObject(const std::string& name, Object* value);
Object* GetObject(const std::string& name);
bool Exists(const std::string& name);
}  // namespace globals

}  // namespace engine
