// Runs one disabled test of this program in a child process with extra
// environment variables (settings that must be in place before the engine or
// the GL context start).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/process.h"

namespace platform_test {

inline engine::platform::ProcessResult RunChildTest(const std::string& test, std::vector<std::string> environment) {
  environment.push_back("THORNBEAM_TEST_CHILD=1");
  // The parent may run as one shard of its program: the child's filter names
  // one test, which must not be left to another shard.
  environment.push_back("GTEST_TOTAL_SHARDS=1");
  environment.push_back("GTEST_SHARD_INDEX=0");
  engine::platform::ProcessOptions options;
  options.environment = std::move(environment);
  options.timeoutMs = 60000;
  return engine::platform::RunProcess("/proc/self/exe",
                                      {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test}, options);
}

// True when the child ran exactly the one test and it passed (a filter that
// matches nothing would also end with status 0).
inline bool ChildPassed(const engine::platform::ProcessResult& r) {
  if (!r.started || r.exitCode != 0) return false;
  for (const auto& l : r.output)
    if (l.find("[  PASSED  ] 1 test.") != std::string::npos) return true;
  return false;
}

// The child's output, for failure messages.
inline std::string Transcript(const engine::platform::ProcessResult& r) {
  std::string t = r.failure;
  for (const auto& l : r.output) t += "\n" + l;
  for (const auto& l : r.errors) t += "\n[stderr] " + l;
  return t;
}

}  // namespace platform_test
