// A small scene that asks for a terrain larger than the memory holds: in a
// child process whose address space is limited to a little more than it
// uses, the terrain block is refused with a warning, nothing of the terrain
// stays, and the model after it loads. The limit makes the allocations fail
// rather than succeed, so the test never takes much memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/child.h"
#include "scenefile_fixture.h"

namespace scenefile_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's address space now, in bytes.
std::uint64_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Run by AHugeTerrainIsRefusedUnderAMemoryLimit in a child process, with the
// resolution and the room above the address space in the environment.
class SceneMemoryChild : public SceneFileTest {};

TEST_F(SceneMemoryChild, DISABLED_LoadsTheSceneUnderTheLimit) {
  const char* resolution = std::getenv("SCENE_TEST_RESOLUTION");
  const char* room = std::getenv("SCENE_TEST_ROOM_MB");
  ASSERT_TRUE(resolution && room);
  WriteModel("crate.gmf");
  zne::Scene scene;
  scene.Add(zne::Terrain(std::atoi(resolution)).Key("meterspertile", "2").Key("altitude", "100"));
  scene.Add(zne::Model("crate.gmf").Id("after"));
  WriteScene("huge.zne", scene);
  // What a terrain needs besides its size (programs, patches, the model) is
  // made once before the limit, by a small one.
  zne::Scene small;
  small.Add(zne::Terrain(64));
  small.Add(zne::Model("crate.gmf"));
  WriteScene("small.zne", small);
  ASSERT_TRUE(Load("abstract::small.zne"));
  const int terrains = CountEntities(kClassTerrain);
  ASSERT_EQ(terrains, 1);

  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  limit.rlim_cur = AddressSpace() + std::strtoull(room, nullptr, 10) * 1024 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  Ref<TPivot> root = Load("abstract::huge.zne");
  ASSERT_TRUE(root);
  EXPECT_EQ(ChildModels(*root).size(), 1u) << "the model after the terrain";
  EXPECT_EQ(LogCount("terrain of resolution " + std::string(resolution)), 1) << "one warning: not made, or dropped";
  EXPECT_EQ(CountEntities(kClassTerrain), terrains) << "nothing half-made stays";
}

TEST(SceneMemory, AHugeTerrainIsRefusedUnderAMemoryLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
  struct Case {
    const char* resolution;
    const char* roomMb;
    const char* what;
  };
  // A 4096 terrain needs about 360 MB.
  for (const Case& c : {Case{"16384", "512", "the height field alone is more than the room"},
                        Case{"4096", "160", "the height and physics fields fit, the maps on the card do not"},
                        Case{"4096", "240", "the maps fit but for the last, or the height field moved to the "
                                            "file's scale does not"}}) {
    SCOPED_TRACE(std::string(c.resolution) + ": " + c.what);
    const auto r = platform_test::RunChildTest(
        "SceneMemoryChild.DISABLED_LoadsTheSceneUnderTheLimit",
        {std::string("SCENE_TEST_RESOLUTION=") + c.resolution, std::string("SCENE_TEST_ROOM_MB=") + c.roomMb});
    EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
  }
}

}  // namespace
}  // namespace scenefile_test
