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
//@lua global void SetGlobalNumber(string name, float value) = SetNumber(name, value)
void SetNumber(const std::string& name, float value);
//@lua global float GetGlobalNumber(string name) = GetNumber(name)
float GetNumber(const std::string& name);
//@lua global void SetGlobalString(string name, string value) = SetString(name, value)
void SetString(const std::string& name, const std::string& value);
//@lua global string GetGlobalString(string name) = GetString(name)
std::string GetString(const std::string& name);
//@lua global void SetGlobalObject(string name, Object* value) = SetObject(name, value)
void SetObject(const std::string& name, Object* value);
//@lua global Object GetGlobalObject(string name) = GetObject(name)
Object* GetObject(const std::string& name);
bool Exists(const std::string& name);
}  // namespace globals

}  // namespace engine
