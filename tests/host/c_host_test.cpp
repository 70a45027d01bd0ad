// The contract as a host written in C sees it (tests/host/c_host.c).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/engine.h"

extern "C" {
// Defined in c_host.c with C linkage; the names keep the export list's order.
extern const char* const engine_c_export_names[];
extern const int engine_c_export_count;
extern const int engine_c_table_size;
extern const int engine_c_light_mask;
}

namespace {

TEST(CHost, ExpandsTheSameListIntoOnePointerPerExport) {
  std::vector<std::string> cpp;
#define X(ret, name, params) cpp.push_back(#name);
  ENGINE_EXPORTS(X)
#undef X
  const std::vector<std::string> c(engine_c_export_names, engine_c_export_names + engine_c_export_count);
  EXPECT_EQ(c, cpp);
  // The C struct holds one function pointer per export, with no padding between them.
  EXPECT_EQ(static_cast<size_t>(engine_c_table_size), cpp.size() * sizeof(void (*)()));
  // The mask is pinned to these literal bits exactly as the C side computes it.
  EXPECT_EQ(engine_c_light_mask, 0x2000 | 0x200);
}

}  // namespace
