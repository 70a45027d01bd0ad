// Writing the glue units from the marks (marks.h): wrappers first, then the
// layer's registration function.
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "tools/luaglue/marks.h"

namespace luaglue {
namespace {

const char* kRuntime = "::luaglue_rt::";

std::string LayerOf(const std::string& file) {
  // "engine/<layer>/..."
  const std::size_t a = file.find('/');
  const std::size_t b = file.find('/', a + 1);
  return file.substr(a + 1, b - a - 1);
}

const char* ZeroKind(const MethodMark& m) {
  if (m.asBool) return "kBool";
  switch (m.result.kind) {
    case TypeKind::kVoid:
      return "kVoid";
    case TypeKind::kBool:
      return "kBool";
    case TypeKind::kFloat:
    case TypeKind::kDouble:
      return "kNumber";
    case TypeKind::kText:
      return "kText";
    case TypeKind::kValue:
      return "kObject";
    case TypeKind::kIntArray:
    case TypeKind::kFloatArray:
    case TypeKind::kTextArray:
    case TypeKind::kObjectArray:
      return "kArray";
    default:
      return "kInt";
  }
}

std::string Arguments(const MethodMark& m) {
  std::string s;
  for (const Param& p : m.params) s += (s.empty() ? "" : ", ") + p.name;
  return s;
}

std::string Call(const MethodMark& m) {
  if (m.expression.empty()) return (m.global && !m.owner ? "" : "self->") + m.cppName + "(" + Arguments(m) + ")";
  std::string e = m.expression;
  const std::size_t at = e.find("(@)");
  if (at != std::string::npos) e.replace(at, 3, "(" + Arguments(m) + ")");
  return e;
}

class UnitWriter {
 public:
  UnitWriter(const std::vector<std::unique_ptr<ClassMark>>& classes, const std::string& layer,
             const std::string& table)
      : classes_(classes), layer_(layer), table_(table) {
    for (const auto& c : classes) byName_[c->name] = c.get();
  }

  const ClassMark* Find(std::string name) const {
    if (const std::size_t q = name.rfind("::"); q != std::string::npos) name = name.substr(q + 2);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }

  // A guarded class (and its guarded bases) that this unit tests.
  void UseGuard(const ClassMark* c) {
    for (; c; c = c->base)
      if (c->Guarded()) guards_.insert(c), headers_.insert(c->file);
  }

  void Wrapper(const MethodMark& m, const ClassMark* cls) {
    const bool instance = cls && !cls->Globals();
    std::ostringstream& o = body_;
    Enter(m.ns);
    o << "int " << m.wrapper << "(lua_State* L) {\n";
    o << "  [[maybe_unused]] static constexpr const char* kSite = \"" << (instance ? cls->name + "#" : "")
      << m.luaName << "\";\n";
    if (instance) {
      headers_.insert(cls->file);
      o << "  " << cls->Qualified() << "* self = " << kRuntime << "Self<" << cls->Qualified() << ">(L, kSite);\n";
    } else if (cls) {
      o << "  [[maybe_unused]] " << cls->Qualified() << "* self = &" << kRuntime << "Instance<" << cls->Qualified()
        << ">();\n";
    }
    if (const ClassMark* r = Find(m.result.cls)) headers_.insert(r->file);
    for (const Param& p : m.params)
      if (const ClassMark* c = Find(p.type.cls)) headers_.insert(c->file);
    std::vector<std::string> argGuards;
    int number = 0;
    for (const Param& p : m.params) {
      ++number;
      const int index = number + (instance ? 1 : 0);
      const std::string site = "{kSite, " + std::to_string(number) + ", \"" + p.name + "\"}";
      const std::string idx = "L, " + std::to_string(index);
      o << "  ";
      switch (p.type.kind) {
        case TypeKind::kInt:
          o << "int " << p.name << " = " << kRuntime << "Int(" << idx << ");\n";
          break;
        case TypeKind::kFloat:
          o << "float " << p.name << " = static_cast<float>(" << kRuntime << "Number(" << idx << "));\n";
          break;
        case TypeKind::kDouble:
          o << "double " << p.name << " = " << kRuntime << "Number(" << idx << ");\n";
          break;
        case TypeKind::kText:
          o << "std::string " << p.name << " = " << kRuntime << "Text(" << idx << ");\n";
          break;
        case TypeKind::kRef:
          o << p.type.cls << "& " << p.name << " = " << kRuntime << "Need<" << p.type.cls << ">(" << idx << ", "
            << site << ");\n";
          ArgGuard(argGuards, p, "&" + p.name, m, true);
          break;
        case TypeKind::kPtr:
          o << p.type.cls << "* " << p.name << " = " << kRuntime << "Maybe<" << p.type.cls << ">(" << idx << ", "
            << site << ");\n";
          ArgGuard(argGuards, p, p.name, m, false);
          break;
        case TypeKind::kSource:
          o << kRuntime << "StreamOrPath " << p.name << " = " << kRuntime << "Source(" << idx << ", " << site << ");\n";
          break;
        case TypeKind::kIntArray:
          o << "std::vector<int> " << p.name << " = " << kRuntime << "IntArray(" << idx << ", " << site << ");\n";
          break;
        case TypeKind::kFloatArray:
          o << "std::vector<float> " << p.name << " = " << kRuntime << "FloatArray(" << idx << ", " << site << ");\n";
          break;
        case TypeKind::kTextArray:
          o << "std::vector<std::string> " << p.name << " = " << kRuntime << "TextArray(" << idx << ", " << site
            << ");\n";
          break;
        case TypeKind::kObjectArray:
          o << "std::vector<::engine::Ref<" << p.type.cls << ">> " << p.name << " = " << kRuntime << "Objects<"
            << p.type.cls << ">(" << idx << ", " << site << ");\n";
          break;
        default:
          throw MarkError(m.file + ":" + std::to_string(m.line) + ": parameter " + p.name + " has no script form");
      }
    }
    // The arguments are read (and a script's mistakes reported) before the
    // ready test.
    if (cls && cls->Guarded()) {
      UseGuard(cls);
      o << "  if (!" << GuardName(cls) << "(self)) return " << kRuntime << "Zero(L, " << kRuntime << "Kind::"
        << ZeroKind(m) << ");\n";
    }
    for (const std::string& g : argGuards) o << g;
    const std::string call = Call(m);
    o << "  ";
    if (m.asBool) {
      o << "return " << kRuntime << "PushBool(L, static_cast<bool>(" << call << "));\n";
    } else {
      switch (m.result.kind) {
        case TypeKind::kVoid:
          o << call << ";\n  return " << kRuntime << "Nothing(L);\n";
          break;
        case TypeKind::kInt:
          o << "return " << kRuntime << "PushInt(L, static_cast<double>(" << call << "));\n";
          break;
        case TypeKind::kBool:
          o << "return " << kRuntime << "PushBool(L, static_cast<bool>(" << call << "));\n";
          break;
        case TypeKind::kFloat:
        case TypeKind::kDouble:
          o << "return " << kRuntime << "PushNumber(L, static_cast<double>(" << call << "));\n";
          break;
        case TypeKind::kText:
          o << "return " << kRuntime << "PushText(L, " << call << ");\n";
          break;
        case TypeKind::kValue:
          o << "return " << kRuntime << "Result<" << m.result.cls << ">(L, " << call << ");\n";
          break;
        case TypeKind::kIntArray:
        case TypeKind::kFloatArray:
        case TypeKind::kTextArray:
        case TypeKind::kObjectArray:
          o << kRuntime << "PushSequence(L, " << call << ");\n  return 1;\n";
          break;
        default:
          throw MarkError(m.file + ":" + std::to_string(m.line) + ": the result has no script form");
      }
    }
    o << "}\n\n";
  }

  void Fields(const ClassMark& c) {
    std::ostringstream& o = body_;
    for (const FieldMark& f : c.fields) {
      Enter(c.ns);
      o << "void luaglue_" << c.name << "_get_" << f.luaName << "(lua_State* L, int selfIndex, void* p) {\n";
      o << "  " << c.name << "* self = " << kRuntime << "SelfOf<" << c.name << ">(p);\n";
      if (!f.getter.empty()) {
        o << "  (void)self;\n  " << kRuntime << "ReadComputed(L, selfIndex, " << f.getter << ");\n";
      } else {
        o << "  " << kRuntime << "Read(L, selfIndex, self->" << f.member << ", " << (f.readonly ? "true" : "false")
          << (f.asBool ? ", true" : "") << ");\n";
      }
      o << "}\n";
      if (!f.readonly) {
        o << "void luaglue_" << c.name << "_set_" << f.luaName << "(lua_State* L, int valueIndex, void* p) {\n";
        o << "  " << kRuntime << "Write(L, valueIndex, " << kRuntime << "SelfOf<" << c.name << ">(p)->" << f.member
          << ");\n}\n";
      }
      o << "\n";
    }
  }

  void Register(const std::string& line) { register_ << "  " << line << "\n"; }
  void Declare(const MethodMark& m) {
    declarations_ << "namespace " << m.ns << " {\nint " << m.wrapper << "(lua_State* L);\n}  // namespace " << m.ns
                  << "\n";
  }
  void Header(const std::string& h) { headers_.insert(h); }

  std::string Text() const {
    std::ostringstream o;
    o << "// Generated by tools/luaglue from the //@lua marks of engine/" << layer_ << "/; do not edit.\n";
    o << "#include <string>\n#include <type_traits>\n#include <vector>\n\n";
    o << "#include \"engine/glue/construct.h\"\n#include \"engine/script/glue_support.h\"\n";
    for (const std::string& h : headers_) o << "#include \"" << h << "\"\n";
    o << "\nnamespace luaglue_rt = ::engine::script::glue;\n\n";
    o << declarations_.str();
    if (!declarations_.str().empty()) o << "\n";
    for (const auto& c : classes_) {
      if (!guards_.count(c.get())) continue;
      o << "namespace " << c->ns << " {\n[[maybe_unused]] static bool luaglue_ready_" << c->name << "(" << c->name
        << "* self) {\n  return ";
      if (c->base && c->base->Guarded()) o << GuardName(c->base) << "(self)" << (c->ready.empty() ? "" : " && ");
      if (!c->ready.empty()) o << "static_cast<bool>(" << c->ready << ")";
      o << ";\n}\n}  // namespace " << c->ns << "\n\n";
    }
    o << body_.str();
    if (!openNs_.empty()) o << "}  // namespace " << openNs_ << "\n\n";
    o << "namespace " << table_ << " {\nvoid Register_" << layer_ << "() {\n" << register_.str()
      << "}\n}  // namespace " << table_ << "\n";
    return o.str();
  }

 private:
  // Wrappers stand in the namespace of their mark; consecutive ones share
  // one namespace block.
  void Enter(const std::string& ns) {
    if (ns == openNs_) return;
    if (!openNs_.empty()) body_ << "}  // namespace " << openNs_ << "\n\n";
    body_ << "namespace " << ns << " {\n\n";
    openNs_ = ns;
  }

  static std::string GuardName(const ClassMark* c) { return "::" + c->ns + "::luaglue_ready_" + c->name; }

  // An object argument that the engine has not set up (or has freed): the
  // call does nothing and answers the zero of its result.
  void ArgGuard(std::vector<std::string>& out, const Param& p, const std::string& pointer, const MethodMark& m,
                bool required) {
    const ClassMark* c = Find(p.type.cls);
    if (!c || !c->Guarded()) return;
    UseGuard(c);
    out.push_back("  if (" + (required ? std::string() : pointer + " && ") + "!" + GuardName(c) + "(" + pointer +
                  ")) return " + kRuntime + "Zero(L, " + kRuntime + "Kind::" + ZeroKind(m) + ");\n");
  }

  const std::vector<std::unique_ptr<ClassMark>>& classes_;
  std::string layer_, table_, openNs_;
  std::map<std::string, const ClassMark*> byName_;
  std::set<const ClassMark*> guards_;
  std::set<std::string> headers_;
  std::ostringstream body_, register_, declarations_;
};

}  // namespace

std::string Interface::Unit(const std::string& layer) const {
  UnitWriter w(classes_, layer, table_);
  auto it = headers_.find(layer);
  if (it != headers_.end())
    for (const std::string& h : it->second) w.Header(h);
  if (auto inc = includes_.find(layer); inc != includes_.end())
    for (const std::string& h : inc->second) w.Header(h);
  for (const auto& c : classes_) {
    // The class's own marks go with its layer; methods that higher layers
    // add go with theirs.
    const bool own = c->layer == layer;
    std::vector<const MethodMark*> methods;
    for (const auto& m : c->methods)
      if (!m->left && LayerOf(m->file) == layer) methods.push_back(m.get());
    if (!own && methods.empty()) continue;
    const std::string cls = "luaglue_class_" + c->name;
    if (!c->Globals() && (!methods.empty() || (own && !c->fields.empty()))) {
      w.Header(c->file);
      w.Register("// " + c->name);
      w.Register("const ::engine::ClassInfo& " + cls + " = " + c->Qualified() + "::StaticClass();");
    } else {
      w.Register("// " + c->name);
    }
    for (const MethodMark* m : methods) {
      if (m->reuses) {
        if (LayerOf(m->reuses->file) != layer) w.Declare(*m->reuses);
      } else {
        w.Wrapper(*m, c.get());
      }
      const std::string fn = "&::" + (m->reuses ? m->reuses->ns : m->ns) + "::" + m->wrapper;
      if (c->Globals())
        w.Register(std::string(kRuntime) + "Global(\"" + m->luaName + "\", " + fn + ");");
      else
        w.Register(std::string(kRuntime) + "Method(" + cls + ", \"" + m->luaName + "\", " + fn + ");");
    }
    if (!own) continue;
    w.Fields(*c);
    for (const FieldMark& f : c->fields) {
      const std::string base = "&::" + c->ns + "::luaglue_" + c->name;
      w.Register(std::string(kRuntime) + "Field(" + cls + ", \"" + f.luaName + "\", " + base + "_get_" + f.luaName +
                 ", " + (f.readonly ? "nullptr" : base + "_set_" + f.luaName) + ");");
    }
    if (!c->constructor.empty())
      w.Register("::engine::glue::Constructor<" + c->Qualified() + ">(\"" + c->constructor + "\");");
  }
  bool first = true;
  for (const auto& g : globals_) {
    if (g->left || LayerOf(g->file) != layer) continue;
    if (first) w.Register("// global functions");
    first = false;
    w.Wrapper(*g, nullptr);
    w.Register(std::string(kRuntime) + "Global(\"" + g->luaName + "\", &::" + g->ns + "::" + g->wrapper + ");");
  }
  return w.Text();
}

std::string Interface::Table(const std::vector<std::string>& layers) const {
  std::ostringstream o;
  o << "// Generated by tools/luaglue: the script interface of every layer, registered lowest layer first; do not "
       "edit.\n\nnamespace "
    << table_ << " {\n";
  for (const std::string& l : layers) o << "void Register_" << l << "();\n";
  o << "\nvoid RegisterAll() {\n";
  for (const std::string& l : layers) o << "  Register_" << l << "();\n";
  o << "}\n}  // namespace " << table_ << "\n";
  return o.str();
}

}  // namespace luaglue
