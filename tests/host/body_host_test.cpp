// Rigid bodies as the host sees them through the loaded library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "tools/demohost/host_binding.h"

namespace {

// The exit status of a run in a fresh process: 0 when every step held.
int MassVelocityAndOmega() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  host::Engine e;
  if (!host::Bind(e, ENGINE_LIBRARY_PATH)) return 2;
  if (!e.CreateWorld()) return 3;
  void* b = e.CreateBodyBox(1, 1, 1, nullptr);
  if (!b || e.GetBodyMass(b) != 0) return 4;
  e.SetBodyMass(b, 2);
  if (e.GetBodyMass(b) != 2) return 5;
  const float omega[3] = {0, 90, 0}, velocity[3] = {1, 2, 3};
  e.SetBodyOmega(b, omega, 1);
  e.SetBodyVelocity(b, velocity, 1);
  float w[3], v[3];
  e.GetBodyOmega(b, w, 1);
  e.GetBodyVelocity(b, v, 1);
  if (std::fabs(w[1] - 90) > 1e-3f || std::fabs(v[2] - 3) > 1e-5f) return 6;
  if (e.LoadBody("no such body.phy", nullptr) != nullptr) return 7;
  return 0;
}

TEST(BodyHost, MassVelocityAndOmegaThroughTheExports) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(MassVelocityAndOmega()), testing::ExitedWithCode(0), "");
}

}  // namespace
