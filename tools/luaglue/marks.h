// The //@lua marks and what luaglue makes of them.
//
// A mark is a comment line in a header that starts with "//@lua" (after
// blanks); a following line that starts with "//@+" continues it. Marks
// change nothing in the C++ class: they only say what scripts see.
//
//   //@lua class [rename=<name>] [constructor=<global>] [nonew] [static] [noclass] [hidefields] [ready=<expr>]
//       On the line before a class or struct: the class is exposed. Its
//       script name is the class name, or rename; its constructor global is
//       "New" plus the script name with its first letter in upper case, or
//       constructor; nonew and static make none. static with noclass turns
//       the class's method marks into global functions called on one hidden
//       instance. hidefields drops the class's field marks. ready is a test
//       on `self` that the engine set the object up: while it fails, every
//       method of the class (and of classes below it) answers the zero of
//       its result without calling anything, and so does a function given
//       such an object as an argument.
//
//   //@lua <result> <Name>(<type> <name>, ...) [rename=<name>] [bool] [= <expression>]
//       Inside an exposed class: a method. Called as self->Name(arguments)
//       unless an expression is given (it may use `self` and the parameter
//       names). rename gives its script name; bool pushes an integer result
//       as a Lua boolean. A method whose name an exposed base class already
//       marks is registered for this class too, with the base's wrapper
//       (unless a ready test lies between the two classes).
//
//   //@lua extend <Class> <result> <Name>(<params>) [rename=<name>] [bool] [= <expression>]
//       Anywhere: a method of an exposed class that a higher layer adds (its
//       wrapper goes with the layer of the mark, which may call that layer).
//
//   //@lua global <result> <Name>(<params>) [rename=<name>] [bool] [= <expression>]
//       A global function, called as Name(arguments) in the namespace of the
//       mark (Class::Name inside a class) unless an expression is given.
//
//   //@lua field [<member>] [rename=<name>] [readonly] [bool] [get=<expression>]
//       Before a data member (its name is read from the next line unless
//       given): a field. readonly fields cannot be written from a script and
//       read as copies; get computes a read-only field from `self`. The
//       member's type says how a script writes it: an array member takes a
//       table, any number of elements for a std::vector and exactly its own
//       number for a std::array (the form of an array the engine reads at a
//       fixed length).
//
//   //@lua include <header>
//       The unit of the mark's layer includes the header (for a type that an
//       expression or a parameter needs and the marked header only declares).
//
//   //@lua hidden <anything>
//       A member deliberately not exposed; nothing is registered.
//
// Types: int, float, double, string, bool (results), void (results), C& (an
// object or value of class C that must be there), C* (may be nil), C (a
// result of class C), int[], float[], string[], C[] (tables), source (a
// stream object or a path text), ptr (a raw pointer: the member is left out). Methods named New, Delete, ToString or
// Compare (in any case) are left out.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace luaglue {

class MarkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TypeKind { kVoid, kInt, kBool, kFloat, kDouble, kText, kRef, kPtr, kValue, kIntArray, kFloatArray,
                      kTextArray, kObjectArray, kSource, kRaw };

struct Type {
  TypeKind kind = TypeKind::kVoid;
  std::string cls;  // kRef, kPtr, kValue, kObjectArray
  std::string text;  // as written
};

struct Param {
  Type type;
  std::string name;
};

struct ClassMark;

struct MethodMark {
  std::string file;
  int line = 0;
  std::string ns;  // the namespace the mark stands in
  std::string cppName;
  std::string luaName;
  Type result;
  std::vector<Param> params;
  std::string expression;  // empty: the default call
  bool asBool = false;
  bool global = false;
  std::string extends;  // the class an extend mark adds the method to
  ClassMark* owner = nullptr;  // the class the mark stands in, if any
  std::string wrapper;         // the wrapper function's name
  const MethodMark* reuses = nullptr;  // a base class's method whose wrapper serves
  bool left = false;           // left out (raw pointers, reserved names)
};

struct FieldMark {
  std::string file;
  int line = 0;
  std::string member;
  std::string luaName;
  std::string getter;
  bool readonly = false;
  bool asBool = false;
};

struct ClassMark {
  std::string file;
  std::string layer;
  int line = 0;
  std::string ns;
  std::string name;
  std::string baseName;
  ClassMark* base = nullptr;  // the nearest exposed base
  std::string luaName;
  std::string constructor;  // empty: none
  bool isStatic = false;
  bool noclass = false;
  bool hidefields = false;
  std::string ready;
  std::vector<std::unique_ptr<MethodMark>> methods;
  std::vector<FieldMark> fields;
  int depth = 0;

  std::string Qualified() const { return "::" + ns + "::" + name; }
  bool Guarded() const { return !ready.empty() || (base && base->Guarded()); }
  bool Globals() const { return isStatic && noclass; }
};

// A whole file's bytes ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// Every mark of the engine's headers, read in layer and path order.
class Interface {
 public:
  // `table` names the namespace of the registration functions.
  explicit Interface(std::string table = "luaglue_gen") : table_(std::move(table)) {}
  void ReadHeader(const std::string& layer, const std::string& path, const std::string& text);
  // Every header below <source>/engine/<layer>/ of each layer, in path order.
  void ReadLayers(const std::string& source, const std::vector<std::string>& layers);
  // Links classes to their exposed bases, picks the wrappers that serve
  // overrides and checks names; MarkError on anything inconsistent.
  void Resolve();
  // The unit of one layer, and the table that registers every layer.
  std::string Unit(const std::string& layer) const;
  std::string Table(const std::vector<std::string>& layers) const;
  // What was read (after Resolve: bases first, extensions in their classes).
  const std::vector<std::unique_ptr<ClassMark>>& Classes() const { return classes_; }
  const std::vector<std::unique_ptr<MethodMark>>& Globals() const { return globals_; }

 private:
  std::string table_;
  std::vector<std::unique_ptr<ClassMark>> classes_;
  std::vector<std::unique_ptr<MethodMark>> globals_;  // marks outside exposed classes
  std::vector<std::unique_ptr<MethodMark>> extensions_;
  std::map<std::string, std::string> classLayer_;     // class name to layer
  std::map<std::string, std::vector<std::string>> headers_;  // layer to headers with marks
  std::map<std::string, std::vector<std::string>> includes_;  // layer to headers named by include marks
};

}  // namespace luaglue
