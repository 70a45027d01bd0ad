// Render-target buffers as the host sees them through the loaded library:
// created buffers are pinned until FreeBuffer, the current buffer answers
// to both getters, custom buffers call the host's functions, and a null
// buffer for SetBuffer ends the process with the engine's message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demohost/host_binding.h"

namespace {

// Binds the library and opens a 64 x 48 window with a depth buffer; exits
// with 2 when either fails.
void OpenWindow(host::Engine& e) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (!host::Bind(e, ENGINE_LIBRARY_PATH) || e.Graphics(64, 48, 0, 0, ENGINE_GRAPHICS_BACK_BUFFER |
                                                                           ENGINE_GRAPHICS_DEPTH_BUFFER) != 1)
    _exit(2);
}

// Ends the child with the number of the first check that failed, 0 when
// all held.
#define CHECK_OR_EXIT(n, condition) \
  if (!(condition)) _exit(n)

TEST(BufferHost, CreatedBuffersArePinnedAndCurrentOnRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        OpenWindow(e);
        void* back = e.BackBuffer();
        CHECK_OR_EXIT(3, back && e.GetBuffer() == back && e.CurrentBuffer() == back);
        CHECK_OR_EXIT(4, e.BufferWidth(back) == 64 && e.BufferHeight(back) == 48);
        void* buffer = e.CreateBuffer(16, 8, ENGINE_BUFFER_COLOR0 | ENGINE_BUFFER_DEPTH);
        CHECK_OR_EXIT(5, buffer && e.ObjectValid(buffer) == 1);
        CHECK_OR_EXIT(6, e.BufferWidth(buffer) == 16 && e.BufferHeight(buffer) == 8);
        CHECK_OR_EXIT(7, e.GetColorBuffer(buffer, 0) && !e.GetColorBuffer(buffer, 1) && e.GetDepthBuffer(buffer));
        CHECK_OR_EXIT(8, e.MaxColorBuffers() >= 1);
        e.SetBuffer(buffer);
        CHECK_OR_EXIT(9, e.GetBuffer() == buffer && e.CurrentBuffer() == buffer);
        e.ClearBuffer(ENGINE_BUFFER_COLOR | ENGINE_BUFFER_DEPTH);
        const std::string path = testing::TempDir() + "buffer_host_" + std::to_string(getpid()) + ".png";
        CHECK_OR_EXIT(10, e.SaveBuffer(buffer, path.c_str(), 0) == 1);
        std::remove(path.c_str());
        CHECK_OR_EXIT(11, e.SaveBuffer(buffer, nullptr, 0) == 0);
        // A texture that the card cannot take: no buffer, nothing pinned.
        CHECK_OR_EXIT(12, e.CreateBuffer(1 << 20, 8, ENGINE_BUFFER_COLOR0) == nullptr);
        e.SetBuffer(back);
        e.CopyBuffer(buffer, back, ENGINE_BUFFER_COLOR0);
        CHECK_OR_EXIT(13, e.GetBuffer() == back);
        e.FreeBuffer(buffer);
        CHECK_OR_EXIT(14, e.ObjectValid(buffer) == 0);
        e.GCCollect();
        e.EndRender();
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

int restores = 0;
void HostSize(int* width, int* height) {
  *width = 40;
  *height = 30;
}
void HostRestore() { ++restores; }

TEST(BufferHost, CustomBuffersAskTheHost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        OpenWindow(e);
        void* custom = e.CreateCustomBuffer(&HostSize, &HostRestore);
        CHECK_OR_EXIT(3, custom && e.ObjectValid(custom) == 1);
        CHECK_OR_EXIT(4, e.BufferWidth(custom) == 40 && e.BufferHeight(custom) == 30);
        e.SetBuffer(custom);
        CHECK_OR_EXIT(5, restores == 1 && e.GetBuffer() == custom);
        void* silent = e.CreateCustomBuffer(nullptr, nullptr);
        CHECK_OR_EXIT(6, silent && e.BufferWidth(silent) == 0);
        e.SetBuffer(silent);
        e.SetBuffer(e.BackBuffer());
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(BufferHost, SetBufferWithNoBufferIsAnEngineError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        OpenWindow(e);
        e.SetBuffer(nullptr);
        _exit(0);
      },
      testing::ExitedWithCode(255), "Null buffer passed to SetBuffer\\(\\)\\.");
}

}  // namespace
