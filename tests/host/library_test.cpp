// The engine as a host sees it: loaded by name, bound by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tools/demohost/host_binding.h"

namespace {

// A set, so the comparison with nm's output ignores order.
std::set<std::string> ListedExports() {
  std::set<std::string> names;
#define X(ret, name, params) names.insert(#name);
  ENGINE_EXPORTS(X)
#undef X
  return names;
}

// Keeps the third field of each nm line; a failed popen gives an empty set, which then fails the
// comparison.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  std::string cmd = "nm -D --defined-only '" + library + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return names;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[900];
    if (sscanf(line, "%63s %7s %899s", addr, type, name) == 3) names.insert(name);
  }
  pclose(p);
  return names;
}

// Bound once per process; a failed bind aborts rather than leaving later tests an unbound engine.
host::Engine& Engine() {
  static host::Engine* e = [] {
    auto* eng = new host::Engine;
    if (!host::Bind(*eng, ENGINE_LIBRARY_PATH)) std::abort();
    return eng;
  }();
  return *e;
}

}  // namespace

TEST(Library, ExportsExactlyTheListedNames) {
  EXPECT_EQ(DefinedDynamicSymbols(ENGINE_LIBRARY_PATH), ListedExports());
}

// Status 255 is an exit status of -1 seen as one byte.
TEST(Library, AnEscapingEngineErrorEndsTheProcessWithStatusMinusOne) {
  host::Engine& e = Engine();
  EXPECT_EXIT(e.AppLog("the reactor melted", 3), testing::ExitedWithCode(255),
              "Error: Warning: the reactor melted");
}

// The second EndRender and the Print between them print nothing, so only the first shutdown's line
// is captured.
TEST(Library, EndRenderTwice) {
  host::Engine& e = Engine();
  testing::internal::CaptureStdout();
  EXPECT_EQ(e.EndRender(), 0);
  e.Print("after the end");  // the log is off now
  EXPECT_EQ(e.EndRender(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Terminate function\n");
}
