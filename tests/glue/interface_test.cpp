// The script interface against its written list (engine/glue/script_interface.txt):
// the global functions, the classes with their bases and constructor
// globals, and each class's own methods and fields, compared both ways.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_state.h"
#include "glue_fixture.h"

using namespace engine;

namespace {

struct ClassEntry {
  std::string base, constructor;
  int methodCount = 0, fieldCount = 0;
  std::set<std::string> methods, fields;
};

struct Manifest {
  int globalCount = 0, classCount = 0;
  std::vector<std::string> globals;
  std::map<std::string, ClassEntry> classes;
};

Manifest ReadManifest() {
  Manifest m;
  std::ifstream in(GLUE_MANIFEST);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    if (!(s >> kind) || kind[0] == '#') continue;
    if (kind == "globals") {
      s >> m.globalCount;
    } else if (kind == "classes") {
      s >> m.classCount;
    } else if (kind == "global") {
      std::string n;
      s >> n;
      m.globals.push_back(n);
    } else if (kind == "class") {
      std::string n;
      ClassEntry c;
      s >> n >> c.base >> c.constructor >> c.methodCount >> c.fieldCount;
      m.classes[n] = c;
    } else if (kind == "method" || kind == "field") {
      std::string c, n;
      s >> c >> n;
      (kind == "method" ? m.classes[c].methods : m.classes[c].fields).insert(n);
    }
  }
  return m;
}

// "missing: a, b; extra: c" for two sets.
std::string Difference(const std::set<std::string>& want, const std::set<std::string>& have) {
  std::string missing, extra;
  for (const std::string& n : want)
    if (!have.count(n)) missing += (missing.empty() ? "" : ", ") + n;
  for (const std::string& n : have)
    if (!want.count(n)) extra += (extra.empty() ? "" : ", ") + n;
  if (missing.empty() && extra.empty()) return {};
  return "missing: " + (missing.empty() ? "none" : missing) + "; extra: " + (extra.empty() ? "none" : extra);
}

// The names of the functions in a table at the top of the stack.
std::set<std::string> FunctionNames(lua_State* L, bool fields) {
  std::set<std::string> out;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && (fields ? lua_islightuserdata(L, -1) : lua_isfunction(L, -1)))
      out.insert(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  return out;
}

class InterfaceTest : public glue_test::GlueTest {
 protected:
  Manifest manifest = ReadManifest();
};

TEST_F(InterfaceTest, TheListHasTheCountsItStates) {
  EXPECT_EQ(manifest.globalCount, 423);
  EXPECT_EQ(static_cast<int>(manifest.globals.size()), manifest.globalCount);
  EXPECT_EQ(std::set<std::string>(manifest.globals.begin(), manifest.globals.end()).size(), manifest.globals.size());
  EXPECT_EQ(manifest.classCount, 46);
  EXPECT_EQ(static_cast<int>(manifest.classes.size()), manifest.classCount);
  int withMembers = 0;
  for (const auto& [name, c] : manifest.classes) {
    EXPECT_EQ(static_cast<int>(c.methods.size()), c.methodCount) << name;
    EXPECT_EQ(static_cast<int>(c.fields.size()), c.fieldCount) << name;
    withMembers += c.methodCount + c.fieldCount > 0;
  }
  EXPECT_EQ(withMembers, 45);
}

// From Lua: the functions a new state has beyond a plain LuaJIT state's
// standard ones (dofile and require replaced), less the constructors.
TEST_F(InterfaceTest, TheGlobalFunctionsAreExactlyTheListedOnes) {
  std::set<std::string> standard;
  {
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_pushvalue(plain, LUA_GLOBALSINDEX);
    standard = FunctionNames(plain, false);
    lua_close(plain);
  }
  lua_State* L = state->L;
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::set<std::string> engine = FunctionNames(L, false);
  lua_pop(L, 1);
  std::set<std::string> constructors;
  for (const auto& [name, c] : manifest.classes) constructors.insert(c.constructor);
  std::set<std::string> globals;
  for (const std::string& n : engine)
    if (!standard.count(n) && !constructors.count(n)) globals.insert(n);
  // The engine's own dofile and require answer 1 or 0 instead of raising.
  EXPECT_RUNS("assert(dofile('no such script') == 0)");
  EXPECT_RUNS("assert(require('no such script') == 0)");
  globals.insert("dofile");
  globals.insert("require");
  EXPECT_EQ(Difference({manifest.globals.begin(), manifest.globals.end()}, globals), "");
  EXPECT_EQ(globals.size(), 423u);
}

TEST_F(InterfaceTest, EveryClassHasItsConstructorBaseAndOwnMembers) {
  lua_State* L = state->L;
  int methods = 0, fields = 0;
  for (const auto& [name, c] : manifest.classes) {
    SCOPED_TRACE(name);
    const ClassInfo* cls = class_registry::Find(name);
    ASSERT_NE(cls, nullptr);
    // The constructor global makes an object (or value) of the class.
    EXPECT_RUNS("local o = " + c.constructor + "() assert(o ~= nil, 'nothing made')");
    // Value classes (vectors, matrices, boxes) stand alone; the binding
    // gives them the root's methods all the same.
    EXPECT_EQ(cls->base ? cls->base->name : std::string("Object"), c.base);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::set<std::string> haveMethods, haveFields;
    if (lua_istable(L, -1)) {
      haveMethods = FunctionNames(L, false);
      haveFields = FunctionNames(L, true);
    }
    lua_pop(L, 1);
    EXPECT_EQ(Difference(c.methods, haveMethods), "") << "methods";
    EXPECT_EQ(Difference(c.fields, haveFields), "") << "fields";
    EXPECT_EQ(static_cast<int>(haveMethods.size()), c.methodCount);
    EXPECT_EQ(static_cast<int>(haveFields.size()), c.fieldCount);
    methods += static_cast<int>(haveMethods.size());
    fields += static_cast<int>(haveFields.size());
  }
  EXPECT_EQ(methods, 610);
  EXPECT_EQ(fields, 358);
}

}  // namespace
