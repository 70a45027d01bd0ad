// The script interface as the script fuzz target calls it: every global
// function and every method of each class, with the kinds of their
// parameters where the //@lua marks of the engine's headers give them (the
// rest take arguments of any kind), and every field. Names come from the
// written list of the interface (engine/glue/script_interface.txt), kinds
// from the marks as tools/luaglue reads them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fuzz::script {

enum class Kind {
  kInt,
  kNumber,
  kText,
  kObject,       // an object or value of `cls` that must be there
  kMaybeObject,  // the same, or nil
  kArray,        // a table of `element`s (objects and values of `cls`)
  kSource,       // a stream object or a path
};

struct Param {
  Kind kind = Kind::kInt;
  std::string cls;
  Kind element = Kind::kInt;
};

struct Callable {
  std::string name;
  bool typed = false;           // params known
  std::vector<Param> params;
  std::string result;           // the class of an object or value result, or ""
};

class Calls {
 public:
  // Reads the list and the marks of every header of the layers below
  // <source>/engine; the global functions named in `leftOut` are not
  // called.
  Calls(const std::string& interfaceFile, const std::string& source, const std::vector<std::string>& layers,
        const std::set<std::string>& leftOut);

  const std::vector<Callable>& Globals() const { return globals_; }
  // A global function by name, or null.
  const Callable* Global(const std::string& name) const;
  // The methods and fields of a class and of its bases.
  const std::vector<const Callable*>& MethodsOf(const std::string& cls);
  // A method of a class or of its bases by name, or null.
  const Callable* Method(const std::string& cls, const std::string& name);
  const std::vector<std::string>& FieldsOf(const std::string& cls);
  // Global functions that answer an object or value of the class (or of one
  // derived from it) and need no object themselves; with createOnly those
  // whose names begin with "Create" when there are any.
  const std::vector<const Callable*>& Producers(const std::string& cls, bool createOnly);
  bool Known(const std::string& cls) const { return bases_.count(cls) != 0; }
  // The class's constructor global ("NewTMat4"), or "".
  std::string Constructor(const std::string& cls) const;
  bool DerivesFrom(std::string cls, const std::string& base) const;

 private:
  std::vector<Callable> globals_;
  std::map<std::string, std::vector<Callable>> methods_;  // each class's own
  std::map<std::string, std::vector<std::string>> fields_;
  std::map<std::string, std::string> bases_, constructors_;
  std::map<std::string, std::vector<const Callable*>> methodChains_, producers_, creators_;
  std::map<std::string, std::vector<std::string>> fieldChains_;
};

}  // namespace fuzz::script
