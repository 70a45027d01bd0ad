// The test of the generator's marked classes (fixture/engine/probe/probe.h):
// a fresh script state per test with the classes' generated table
// registered once for the process.
#pragma once

#include "engine/probe/probe.h"
#include "glue/glue_fixture.h"

namespace luaglue_probe {
void RegisterAll();
}  // namespace luaglue_probe

namespace marks_test {

class MarksTest : public glue_test::GlueTest {
 protected:
  void SetUp() override {
    static const bool registered = (luaglue_probe::RegisterAll(), true);
    (void)registered;
    GlueTest::SetUp();
  }
};

}  // namespace marks_test
