// Vegetation through a camera: the camera's vegetation pass draws the level
// batches near by and the billboards far away, into a small two-target
// framebuffer, and nothing while the render mask leaves vegetation out.
#include <GL/glew.h>

#include <vector>

#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/render_startup.h"
#include "vegetation_fixture.h"

namespace terrain_test {
namespace {

constexpr int kSize = 64;

class Drawn : public VegetationTest {
 protected:
  void SetUp() override {
    VegetationTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(render::RenderStarted());
    target_ = TBuffer::Create(kSize, kSize, kBufferDepth | kBufferColor0 | kBufferColor1);
    ASSERT_TRUE(target_) << LastBufferError();
    SetBuffer(target_.get());
    t_ = Make(128);
    ASSERT_TRUE(t_);
    // A 2 x 2 x 2 box at the origin, seen from 40 units along -z.
    ASSERT_EQ(SetVegetationModel(*t_, WriteBoxModel("shrub.gmf"), 0), 1);
    ASSERT_EQ(AddVegetationInstance(*t_, At(0, 0, 0), 0, 0), 1);
    camera_ = CreateCamera(nullptr);
    camera_->SetPosition({0, 1, -40}, 1);
    camera_->SetViewRange(0.1f, 1000);
    camera_->clscolor = {0, 0, 0, 1};
  }
  void TearDown() override {
    SetBuffer(BackBuffer());
    target_.reset();
    camera_.reset();
    VegetationTest::TearDown();
  }
  // One frame with the render mask; the opaque pixels of colour target 0.
  int Frame(int mask) {
    world_->renderelements = mask;
    ++world_->renderticks;
    camera_->Render();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_->framebuffer));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    target_->SetColorAttachments();
    int ink = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) ink += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0 ? 1 : 0;
    return ink;
  }
  TVegetationLayer& Layer() { return *GetVegetationLayer(*t_, 0); }

  Ref<TBuffer> target_;
  Ref<TTerrain> t_;
  Ref<TCamera> camera_;
};

TEST_F(Drawn, ModelsNearAndBillboardsFar) {
  struct Case {
    const char* what;
    int mask, billboards;
    float lodDistance;
    bool ink;
  };
  for (const Case& c : {Case{"the model within its range", 0x8000, 0, 50, true},
                        Case{"no vegetation in the mask", 0x1, 0, 50, false},
                        Case{"beyond the model range, no billboards", 0x8000, 0, 20, true},
                        Case{"beyond the model range, billboards", 0x8000, 1, 20, true}}) {
    SCOPED_TRACE(c.what);
    Layer().usebillboards = c.billboards;
    Layer().lodDistance = c.lodDistance;
    Layer().viewrange = 500;
    t_->quadtree->root->InvalidateViewDistance();
    const int ink = Frame(c.mask);
    EXPECT_EQ(ink > 0, c.ink) << ink;
    // Every batch and billboard queued was drawn and emptied.
    for (const Ref<TBatch>& b : Layer().batch) EXPECT_TRUE(!b || b->instance_count == 0);
    EXPECT_EQ(Layer().billboarddrawqueuecount, 0);
  }
  EXPECT_TRUE(Layer().billboardtexture[0]) << "made by the billboard case";
}

TEST_F(Drawn, NothingBeyondTheViewRange) {
  Layer().viewrange = 30;
  t_->quadtree->root->InvalidateViewDistance();
  EXPECT_EQ(Frame(0x8000), 0);
  Layer().viewrange = 50;
  t_->quadtree->root->InvalidateViewDistance();
  EXPECT_GT(Frame(0x8000), 0);
}

}  // namespace
}  // namespace terrain_test
