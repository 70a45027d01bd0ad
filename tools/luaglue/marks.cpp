// Reading the //@lua marks of one header, and linking them (marks.h).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/luaglue/marks.h"

namespace luaglue {
namespace {

// Strips blanks from both ends and returns an empty string for an all-blank line. The cast to
// unsigned char keeps isspace defined for bytes above 127.
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// compare clamps its count to the length of s, so a string shorter than the prefix compares
// unequal instead of reading past its end.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Used only to test method names against the reserved set, so "New" and "new" are both caught.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits "word word key=value" into words; a value runs to the next blank.
// The text after a lone "=" is returned apart (the expression).
struct Words {
  // Bare words, in the order they appear.
  std::vector<std::string> words;
  // Holds only the keys the caller lists; a repeated key keeps its last value.
  std::map<std::string, std::string> options;
  std::string expression;
  // Tells "=" followed by nothing apart from no "=" at all, so ReadSignature can reject an empty
  // expression.
  bool hasExpression = false;
};

// Scans left to right. Example: "rename=foo bool = a + b" gives options {rename: foo}, words
// {bool} and expression "a + b". A key that is not in the list is pushed as a word, and its "="
// then starts the expression, so "x=1" gives the word x and the expression "1".
Words ReadWords(const std::string& text, const std::set<std::string>& keys) {
  Words w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    if (text[i] == '=') {
      w.hasExpression = true;
      w.expression = Trim(text.substr(i + 1));
      break;
    }
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '=') ++j;
    std::string word = text.substr(i, j - i);
    if (j < text.size() && text[j] == '=' && keys.count(word)) {
      // key=value; a value of the expression keys (ready, get) runs to the end.
      if (word == "ready" || word == "get") {
        w.options[word] = Trim(text.substr(j + 1));
        break;
      }
      std::size_t k = j + 1;
      while (k < text.size() && !std::isspace(static_cast<unsigned char>(text[k]))) ++k;
      w.options[word] = text.substr(j + 1, k - j - 1);
      i = k;
      continue;
    }
    w.words.push_back(word);
    i = j;
  }
  return w;
}

// The result flag decides which forms are allowed. source, "&" and "*" are allowed only as
// parameters, and void, bool and a bare class name only as results. The raw test runs first, so
// "void*" and "Mesh**" become kRaw before the pointer branch can see them.
Type ReadType(std::string t, bool result) {
  t = Trim(t);
  Type type;
  type.text = t;
  // Sets type.kind as a side effect; the comma expression then returns true.
  auto scalar = [&](const std::string& s) -> bool {
    if (s == "int") return type.kind = TypeKind::kInt, true;
    if (s == "float") return type.kind = TypeKind::kFloat, true;
    if (s == "double") return type.kind = TypeKind::kDouble, true;
    if (s == "string") return type.kind = TypeKind::kText, true;
    return false;
  };
  if (t == "ptr" || t.find("void*") != std::string::npos || t.find("**") != std::string::npos) {
    type.kind = TypeKind::kRaw;
  } else if (t == "source" && !result) {
    type.kind = TypeKind::kSource;
  } else if (t == "void" && result) {
    type.kind = TypeKind::kVoid;
  } else if (t == "bool" && result) {
    type.kind = TypeKind::kBool;
  } else if (t.size() > 2 && t.compare(t.size() - 2, 2, "[]") == 0) {
    const std::string e = t.substr(0, t.size() - 2);
    if (e == "int")
      type.kind = TypeKind::kIntArray;
    else if (e == "float")
      type.kind = TypeKind::kFloatArray;
    else if (e == "string")
      type.kind = TypeKind::kTextArray;
    else
      type.kind = TypeKind::kObjectArray, type.cls = e;
  } else if (scalar(t)) {
  } else if (!result && t.back() == '&') {
    // "Mesh&" as a parameter becomes kRef with cls "Mesh". As a result it falls through to the
    // identifier test, fails and throws.
    type.kind = TypeKind::kRef, type.cls = Trim(t.substr(0, t.size() - 1));
  } else if (!result && t.back() == '*') {
    type.kind = TypeKind::kPtr, type.cls = Trim(t.substr(0, t.size() - 1));
  } else if (result && std::all_of(t.begin(), t.end(), [](char c) { return IsIdent(c) || c == ':'; })) {
    type.kind = TypeKind::kValue, type.cls = t;
  } else {
    throw MarkError("unknown type \"" + t + "\"");
  }
  return type;
}

// "<result> <Name>(<params>) <flags> [= expression]"
void ReadSignature(const std::string& text, MethodMark& m) {
  const std::size_t open = text.find('(');
  // The search for ')' starts at '(', so a ')' that stands earlier is never paired with it.
  const std::size_t close = text.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) throw MarkError("a method mark needs (parameters)");
  const std::string head = Trim(text.substr(0, open));
  // The last blank before '(' divides the result type from the name. Example: "int Count(string
  // key) bool rename=count" gives result int, cppName Count and one kText parameter named key.
  const std::size_t blank = head.find_last_of(" \t");
  if (blank == std::string::npos) throw MarkError("a method mark needs a result type and a name");
  m.result = ReadType(head.substr(0, blank), true);
  m.cppName = Trim(head.substr(blank + 1));
  if (m.cppName.empty() || !std::all_of(m.cppName.begin(), m.cppName.end(), IsIdent))
    throw MarkError("bad method name \"" + m.cppName + "\"");
  const std::string params = Trim(text.substr(open + 1, close - open - 1));
  std::set<std::string> names;
  if (!params.empty()) {
    std::istringstream in(params);
    std::string p;
    while (std::getline(in, p, ',')) {
      p = Trim(p);
      const std::size_t sp = p.find_last_of(" \t");
      if (sp == std::string::npos) throw MarkError("parameter \"" + p + "\" needs a type and a name");
      Param param{ReadType(p.substr(0, sp), false), Trim(p.substr(sp + 1))};
      // Parameter names L and self are refused, and so is a name used twice in one signature.
      if (param.name == "L" || param.name == "self" || !names.insert(param.name).second)
        throw MarkError("bad parameter name \"" + param.name + "\"");
      m.params.push_back(param);
    }
  }
  // Only "bool" and rename= may follow ')'. In the example, bool sets asBool and luaName becomes
  // "count".
  const Words w = ReadWords(text.substr(close + 1), {"rename"});
  for (const std::string& flag : w.words) {
    if (flag == "bool")
      m.asBool = true;
    else
      throw MarkError("unknown method flag \"" + flag + "\"");
  }
  m.luaName = w.options.count("rename") ? w.options.at("rename") : m.cppName;
  if (w.hasExpression) {
    if (w.expression.empty()) throw MarkError("an empty expression");
    m.expression = w.expression;
  }
  // asBool is accepted only when the result is int.
  if (m.asBool && m.result.kind != TypeKind::kInt) throw MarkError("bool needs an int result");
  static const std::set<std::string> reserved = {"new", "delete", "tostring", "compare"};
  // Reserved names and any raw type mark the method as left. Resolve then gives it no wrapper and
  // skips it in its duplicate checks.
  if (reserved.count(Lower(m.cppName)) || m.result.kind == TypeKind::kRaw) m.left = true;
  for (const Param& p : m.params)
    if (p.type.kind == TypeKind::kRaw) m.left = true;
}

// The name declared by a data member line: "TVec3 scale{1, 1, 1};" is scale.
std::string MemberName(const std::string& line) {
  // Example: "float w[4][2] = {};" is cut at '=' to "float w[4][2]". The loop strips "[2]" and
  // then "[4]", and the trailing identifier run gives "w". A line with none of "={;" gives an
  // empty name.
  std::string s = line;
  const std::size_t cut = s.find_first_of("={;");
  if (cut == std::string::npos) return {};
  s = Trim(s.substr(0, cut));
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == ']') e = s.rfind('[', e - 1);
  s = Trim(s.substr(0, e));
  std::size_t b = s.size();
  while (b > 0 && IsIdent(s[b - 1])) --b;
  return s.substr(b);
}

}  // namespace

// A line scanner, not a C++ parser. It depends on layout: namespace and class lines start at
// column 0, a namespace closes with "}  // namespace" and a class closes with "};" at column 0. A
// file without "//@lua" returns at once and is not recorded in headers_.
void Interface::ReadHeader(const std::string& layer, const std::string& path, const std::string& text) {
  if (text.find("//@lua") == std::string::npos) return;
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
  }
  std::vector<std::string> ns;  // namespace stack
  std::string scope;            // the class or struct the line stands in (any, marked or not)
  ClassMark* exposed = nullptr;  // the exposed class the line stands in
  // A class mark waits here until the next class line. Any other code line in between is an error.
  std::unique_ptr<ClassMark> pendingClass;
  int pendingField = -1;  // index of a field mark that waits for its member line
  bool any = false;
  // Empty names from anonymous namespaces are skipped, so "namespace engine {" followed by
  // "namespace {" yields "engine".
  auto nsText = [&] {
    std::string s;
    for (const std::string& n : ns) {
      if (n.empty()) continue;
      s += s.empty() ? n : "::" + n;
    }
    return s;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string& raw = lines[i];
    const std::string line = Trim(raw);
    // Errors name path and line. lineNo is fixed before continuation lines are read, so an error
    // reports the mark's first line.
    auto fail = [&](const std::string& why) { throw MarkError(path + ":" + std::to_string(lineNo) + ": " + why); };
    try {
      if (StartsWith(line, "//@lua")) {
        std::string mark = Trim(line.substr(6));
        // "//@+" lines are joined to the mark with a blank. Advancing i keeps them from being read
        // again as lines of their own.
        while (i + 1 < lines.size() && StartsWith(Trim(lines[i + 1]), "//@+"))
          mark += " " + Trim(Trim(lines[++i]).substr(4));
        any = true;
        // Hidden marks only count toward any, so the header is still recorded.
        if (StartsWith(mark, "hidden")) continue;
        if (StartsWith(mark, "include ")) {
          includes_[layer].push_back(Trim(mark.substr(8)));
          continue;
        }
        if (StartsWith(mark, "class")) {
          if (pendingClass) fail("two class marks in a row");
          pendingClass = std::make_unique<ClassMark>();
          pendingClass->file = path;
          pendingClass->layer = layer;
          pendingClass->line = lineNo;
          // Flags are applied before options, so constructor= overrides nonew. The "-" that nonew
          // sets is cleared in Resolve.
          const Words w = ReadWords(mark.substr(5), {"rename", "constructor", "ready"});
          for (const std::string& f : w.words) {
            if (f == "nonew")
              pendingClass->constructor = "-";
            else if (f == "static")
              pendingClass->isStatic = true;
            else if (f == "noclass")
              pendingClass->noclass = true;
            else if (f == "hidefields")
              pendingClass->hidefields = true;
            else
              fail("unknown class flag \"" + f + "\"");
          }
          if (w.hasExpression) fail("a class mark takes no expression");
          if (w.options.count("rename")) pendingClass->luaName = w.options.at("rename");
          if (w.options.count("constructor")) pendingClass->constructor = w.options.at("constructor");
          if (w.options.count("ready")) pendingClass->ready = w.options.at("ready");
          continue;
        }
        if (StartsWith(mark, "field")) {
          if (!exposed) fail("a field mark outside an exposed class");
          const Words w = ReadWords(mark.substr(5), {"rename", "get"});
          FieldMark f;
          f.file = path;
          f.line = lineNo;
          // The first bare identifier is taken as the member name; a second one fails as an
          // unknown flag.
          for (const std::string& flag : w.words) {
            if (flag == "readonly")
              f.readonly = true;
            else if (flag == "bool")
              f.asBool = true;
            else if (f.member.empty() && std::all_of(flag.begin(), flag.end(), IsIdent))
              f.member = flag;
            else
              fail("unknown field flag \"" + flag + "\"");
          }
          // A computed field has no member line to name it, so it must name itself, and it is
          // always readonly.
          if (w.options.count("get")) {
            f.getter = w.options.at("get");
            f.readonly = true;
            if (f.member.empty()) fail("a computed field needs its name");
          }
          f.luaName = w.options.count("rename") ? w.options.at("rename") : f.member;
          exposed->fields.push_back(f);
          // An unnamed field waits for the next code line. Its luaName stays empty until then
          // unless rename set it.
          if (f.member.empty()) pendingField = static_cast<int>(exposed->fields.size()) - 1;
          continue;
        }
        // This is the method case. An anonymous namespace alone still counts as outside a
        // namespace, because nsText skips empty names.
        if (nsText().empty()) fail("a method mark outside a namespace");
        auto m = std::make_unique<MethodMark>();
        m->file = path;
        m->line = lineNo;
        m->ns = nsText();
        if (StartsWith(mark, "global ")) {
          m->global = true;
          mark = mark.substr(7);
        } else if (StartsWith(mark, "extend ")) {
          // For "extend Mesh int Count()" the first word is the class and the rest of the line is
          // the signature.
          std::istringstream in(mark.substr(7));
          in >> m->extends;
          std::getline(in, mark);
        }
        ReadSignature(mark, *m);
        if (!m->extends.empty()) {
          // Extensions wait for Resolve, since the class they extend may be read in a later header
          // or layer.
          extensions_.push_back(std::move(m));
          continue;
        }
        if (!m->global && !exposed) fail("a method mark outside an exposed class");
        if (m->global) {
          // A global inside any class scope, exposed or not, gets a default expression built from
          // that class name.
          if (m->expression.empty() && !scope.empty()) m->expression = scope + "::" + m->cppName + "(@)";
          globals_.push_back(std::move(m));
        } else {
          m->owner = exposed;
          exposed->methods.push_back(std::move(m));
        }
        continue;
      }
      // Blank and comment lines neither name a waiting field nor end a waiting class mark.
      if (line.empty() || StartsWith(line, "//")) continue;
      // The first code line after an unnamed field mark is taken as its member.
      if (pendingField >= 0) {
        FieldMark& f = exposed->fields[static_cast<std::size_t>(pendingField)];
        f.member = MemberName(line);
        if (f.member.empty()) fail("no data member after a field mark");
        if (f.luaName.empty()) f.luaName = f.member;
        pendingField = -1;
      }
      if (StartsWith(raw, "namespace ") && line.back() == '{') {
        // "namespace foo {" loses its first 10 and last characters, leaving "foo".
        ns.push_back(Trim(line.substr(10, line.size() - 11)));
        continue;
      }
      if (StartsWith(raw, "}  // namespace")) {
        // A namespace is popped only outside a class.
        if (!ns.empty() && scope.empty()) ns.pop_back();
        continue;
      }
      // Lines with ';' are forward declarations and are skipped. A trailing ':' is cut, as in
      // "class Mesh: public Base".
      if ((StartsWith(raw, "class ") || StartsWith(raw, "struct ")) && raw.find(';') == std::string::npos) {
        std::istringstream in(line);
        std::string kw, name;
        in >> kw >> name;
        if (!name.empty() && name.back() == ':') name.pop_back();
        scope = name;
        if (pendingClass) {
          pendingClass->ns = nsText();
          pendingClass->name = name;
          // Only the first base after public/virtual is used, without its qualifier: "class Mesh :
          // public gfx::Resource {" gives baseName "Resource". The search needs blanks around the
          // colon.
          const std::size_t colon = line.find(" : ");
          if (colon != std::string::npos) {
            std::istringstream b(line.substr(colon + 3));
            std::string word;
            while (b >> word && (word == "public" || word == "virtual")) {
            }
            while (!word.empty() && (word.back() == ',' || word.back() == '{')) word.pop_back();
            const std::size_t q = word.rfind("::");
            pendingClass->baseName = q == std::string::npos ? word : word.substr(q + 2);
          }
          if (pendingClass->luaName.empty()) pendingClass->luaName = name;
          exposed = pendingClass.get();
          classes_.push_back(std::move(pendingClass));
        }
        continue;
      }
      // Ends both the scope and the exposed class. A closing brace that is indented is not seen.
      if (raw == "};") {
        scope.clear();
        exposed = nullptr;
        continue;
      }
      if (pendingClass) fail("a class mark must stand before a class");
    } catch (const MarkError& e) {
      const std::string what = e.what();
      // Messages that already start with the path are passed on unchanged. Messages from ReadType
      // or ReadSignature get path and line added.
      if (what.rfind(path, 0) == 0) throw;
      fail(what);
    }
  }
  if (pendingClass) throw MarkError(path + ": a class mark at the end of the file");
  // Only headers that hold marks are recorded for their layer.
  if (any) headers_[layer].push_back(path);
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as they are, so WriteIfChanged's comparison is exact.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Interface::ReadLayers(const std::string& source, const std::vector<std::string>& layers) {
  namespace fs = std::filesystem;
  for (const std::string& layer : layers) {
    const fs::path dir = fs::path(source) / "engine" / layer;
    // A layer with no folder is skipped without an error.
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> headers;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".h") headers.push_back(e.path());
    // Sorting plus generic relative paths make the reading order and the recorded names the same
    // on every machine and checkout.
    std::sort(headers.begin(), headers.end());
    for (const fs::path& h : headers)
      ReadHeader(layer, fs::relative(h, source).generic_string(), ReadFile(h.string()));
  }
}

// Order matters: classes are linked to their bases, extensions are attached, depths are counted
// and sorted, and then wrappers are named. Sorting first makes every base resolved before the
// classes derived from it.
void Interface::Resolve() {
  std::map<std::string, ClassMark*> byName;
  for (auto& c : classes_) {
    // Names must be unique across all layers, whatever the namespace.
    if (!byName.emplace(c->name, c.get()).second)
      throw MarkError(c->file + ":" + std::to_string(c->line) + ": class " + c->name + " is exposed twice");
    classLayer_[c->name] = c->layer;
  }
  for (auto& c : classes_) {
    auto b = byName.find(c->baseName);
    // A missing or unexposed base leaves base null, and the class counts as a root.
    c->base = b == byName.end() ? nullptr : b->second;
  }
  for (auto& m : extensions_) {
    auto c = byName.find(m->extends);
    if (c == byName.end())
      throw MarkError(m->file + ":" + std::to_string(m->line) + ": " + m->extends + " is not an exposed class");
    m->owner = c->second;
    // Extension methods follow the class's own methods.
    c->second->methods.push_back(std::move(m));
  }
  extensions_.clear();
  for (auto& c : classes_) {
    int d = 0;
    for (ClassMark* b = c->base; b; b = b->base)
      if (++d > 64) throw MarkError(c->file + ": class " + c->name + " derives from itself");
    c->depth = d;
    if (c->constructor.empty() && !c->isStatic) {
      std::string n = c->luaName;
      // Example: luaName "mesh" gives the constructor "NewMesh".
      n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
      c->constructor = "New" + n;
    }
    if (c->constructor == "-" || c->isStatic) c->constructor.clear();
    // Field marks are dropped only after reading, so their member lines were still consumed.
    if (c->hidefields) c->fields.clear();
  }
  // Bases first, then in the order read; the order is the table's.
  std::stable_sort(classes_.begin(), classes_.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });

  std::set<std::string> globalNames;
  // Free globals and methods of Globals() classes share one name set, so a clash between them is
  // caught as well.
  auto addGlobal = [&](const MethodMark& m) {
    if (m.left) return;
    if (!globalNames.insert(m.luaName).second)
      throw MarkError(m.file + ":" + std::to_string(m.line) + ": global " + m.luaName + " is marked twice");
  };
  for (auto& c : classes_) {
    std::set<std::string> names;
    for (auto& m : c->methods) {
      if (m->left) continue;
      if (c->Globals()) {
        m->global = true;
        addGlobal(*m);
        m->wrapper = "luaglue_g_" + m->luaName;
        continue;
      }
      if (!names.insert(m->luaName).second)
        throw MarkError(m->file + ":" + std::to_string(m->line) + ": " + c->name + "#" + m->luaName +
                        " is marked twice");
      // Example: class Mesh with luaName count gives luaglue_Mesh_count.
      m->wrapper = "luaglue_" + c->name + "_" + m->luaName;
      // A method with its own expression always keeps its own wrapper.
      if (!m->expression.empty()) continue;
      for (ClassMark* b = c->base; b && !m->reuses; b = b->base) {
        // A class on the way with a ready test of its own needs a wrapper
        // that tests it.
        bool guarded = false;
        // Checks every class from this one up to, but not including, b.
        for (ClassMark* k = c.get(); k != b; k = k->base) guarded = guarded || !k->ready.empty();
        if (guarded) break;
        for (auto& bm : b->methods) {
          if (bm->left || bm->luaName != m->luaName) continue;
          auto same = [&] {
            // Signatures are compared by their spelled type text.
            if (bm->params.size() != m->params.size() || bm->result.text != m->result.text) return false;
            for (std::size_t i = 0; i < m->params.size(); ++i)
              if (bm->params[i].type.text != m->params[i].type.text) return false;
            return true;
          };
          if (!same())
            throw MarkError(m->file + ":" + std::to_string(m->line) + ": " + c->name + "#" + m->luaName +
                            " overrides " + b->name + "#" + m->luaName + " with another signature");
          // With C deriving from B and B from A, B already reuses A's method, so C also points
          // straight at A and takes A's wrapper name.
          m->reuses = bm->reuses ? bm->reuses : bm.get();
          m->wrapper = m->reuses->wrapper;
          break;
        }
      }
    }
    std::set<std::string> fields;
    for (const FieldMark& f : c->fields)
      if (!fields.insert(f.luaName).second || names.count(f.luaName))
        throw MarkError(f.file + ":" + std::to_string(f.line) + ": " + c->name + "." + f.luaName + " is marked twice");
  }
  // Free globals are checked after the class globals, so a clash is reported at the free global.
  for (auto& g : globals_) {
    addGlobal(*g);
    g->wrapper = "luaglue_g_" + g->luaName;
  }
}

}  // namespace luaglue
