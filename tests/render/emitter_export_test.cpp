// Emitters from the host: a particle count no emitter can hold, and an
// update that runs out of memory, are engine errors that end the process
// with their message, as every bad argument of an export is.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/render/emitter.h"
#include "engine/scene/world.h"
#include "include/engine.h"
#include "support/test_world.h"

namespace emitter_test {
namespace {

using namespace engine;

// The host's CreateEmitter refuses such a count as it refuses every bad
// argument: an engine error naming it, which ends the process.
TEST(EmitterExport, ACountItCannotHoldIsAnEngineError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Ref<TWorld> world = test_support::OpenWorld();
        if (!world) std::exit(2);
        ::CreateEmitter(2147483647, 1000, nullptr, ENGINE_EMITTER_CONTINUOUS, nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(255), "An emitter cannot hold 2147483647 particles \\(at most 4194304\\)");
}

// An allocation that fails in an update (here the largest emitter's
// particles under an address-space limit) is an engine error with its own
// message, not an escaping std::bad_alloc.
TEST(EmitterExport, AnAllocationThatFailsInTheUpdateIsAnEngineError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's reserved shadow memory counts against the limit";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Ref<TWorld> world = test_support::OpenWorld();
        if (!world || !::CreateEmitter(TEmitter::kMaxParticles, 1000, nullptr, ENGINE_EMITTER_CONTINUOUS, nullptr))
          std::exit(2);
        // Room for what the process holds and a little more, not for the
        // particles (about 800 MB).
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = room;
        if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
        ::UpdateWorld(1);
        std::exit(0);
      },
      testing::ExitedWithCode(255), "Out of memory in the world update");
}

}  // namespace
}  // namespace emitter_test
