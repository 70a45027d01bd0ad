/*
 * Checks that the audio library's single listener follows the engine's listeners: a new listener
 * takes over, a visible one that moves pushes its position, a hidden one neither moves nor holds
 * it, and freeing leaves the last values in place. Each check reads the library's state back
 * through Read rather than the engine object, and the tests skip when no audio device runs.
 */
#include <gtest/gtest.h>

#include "engine/audio/openal.h"
#include "engine/scene/listener.h"
#include "scene/scene_fixture.h"

using namespace engine;

namespace {

struct LibraryListener {
  float pos[3];
  float orient[6];  // at, up
};

// Reads what the library holds now, so each check sees what the engine last pushed.
LibraryListener Read() {
  LibraryListener l{};
  audio::alGetListenerfv(AL_POSITION, l.pos);
  audio::alGetListenerfv(AL_ORIENTATION, l.orient);
  return l;
}

class Listener : public scene_test::SceneTest {};

}  // namespace

TEST_F(Listener, FollowsTheLastVisibleListenerThatMovedOrWasMade) {
  Ref<TListener> first = CreateListener(nullptr);
  if (!audio::Running()) GTEST_SKIP() << "no audio device";
  LibraryListener l = Read();
  EXPECT_EQ(std::vector<float>(l.pos, l.pos + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(l.orient, l.orient + 6), (std::vector<float>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(first->GetKey("class", ""), "Listener");

  first->SetPositionf(1, 2, 3, 1);
  EXPECT_FLOAT_EQ(Read().pos[0], 1);

  Ref<TListener> second = CreateListener(nullptr);
  EXPECT_FLOAT_EQ(Read().pos[0], 0) << "a new listener takes over";
  EXPECT_EQ(TListener::GetFirst(), second.get());

  second->Hide();
  EXPECT_FLOAT_EQ(Read().pos[2], 3) << "hiding hands over to the visible one";
  second->SetPositionf(9, 9, 9, 1);
  EXPECT_FLOAT_EQ(Read().pos[2], 3) << "a hidden listener that moves changes nothing";

  first->Free();
  EXPECT_FLOAT_EQ(Read().pos[2], 3) << "freeing leaves the library listener where it was";
  EXPECT_EQ(TListener::GetFirst(), nullptr);
}

TEST_F(Listener, ParentedListenerTurnsWithItsParent) {
  Ref<TPivot> camera = Pivot();
  // The listener's library position and vectors should come from the camera's world matrix, here
  // at x = 5.
  camera->SetRotationf(0, 90, 0, 1);
  camera->SetPositionf(5, 0, 0, 1);
  Ref<TListener> l = CreateListener(camera.get());
  if (!audio::Running()) GTEST_SKIP() << "no audio device";
  LibraryListener got = Read();
  EXPECT_NEAR(got.pos[0], 5, 1e-5);
  TMat4 m = camera->mat;
  EXPECT_NEAR(got.orient[0], m.jx, 1e-5);
  EXPECT_NEAR(got.orient[4], m.ky, 1e-5);
}
