#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/class_registry.h"
#include "engine/platform/apptime.h"

using namespace engine;

namespace {

double gNow = 0;
double FakeClock() { return gNow; }

class AppTime : public testing::Test {
 protected:
  void SetUp() override {
    apptime::SetClock(&FakeClock);
    apptime::Reset();
    gNow = 0;  // a reading of 0 is an ordinary time, not "not started"
  }
  void TearDown() override {
    apptime::SetClock(nullptr);
    apptime::Reset();
  }
  static void Frames(int n, double ms) {
    for (int i = 0; i < n; ++i) {
      gNow += ms;
      apptime::Update();
    }
  }
};

constexpr double kFrame = 1000.0 / 60.0;

}  // namespace

TEST_F(AppTime, FirstUpdateGivesSpeedOneAndTheClockTime) {
  apptime::Update();
  EXPECT_FLOAT_EQ(apptime::Speed(), 1.0f);
  EXPECT_FLOAT_EQ(apptime::Time(), 0.0f);
  gNow = kFrame;
  apptime::Update();
  EXPECT_NEAR(apptime::Speed(), 1.0, 1e-6) << "the clock started at 0 must still count as started";
}

TEST_F(AppTime, SmoothedSpeedTable) {
  struct Case {
    const char* name;
    std::vector<double> frames;  // frame lengths in ms after the first update
    double speed;
  };
  const Case cases[] = {
      {"steady 60 Hz", std::vector<double>(120, kFrame), 1.0},
      {"one slow frame", {kFrame, kFrame, 2 * kFrame}, 1.1},
      {"slow then steady", {2 * kFrame, kFrame}, 1.09},
      {"steady 30 Hz approaches 2", std::vector<double>(400, 2 * kFrame), 2.0},
  };
  for (const Case& c : cases) {
    SetUp();
    apptime::Update();
    for (double ms : c.frames) Frames(1, ms);
    EXPECT_NEAR(apptime::Speed(), c.speed, 1e-4) << c.name;
  }
}

TEST_F(AppTime, PauseAndResumeSkipThePause) {
  apptime::Update();
  Frames(10, kFrame);
  const float before = apptime::Time();

  apptime::Pause();
  gNow += 5000;
  apptime::Pause();  // a second pause keeps the first pause time
  apptime::Update();
  EXPECT_EQ(apptime::Time(), before) << "updates do nothing while paused";
  EXPECT_NE(apptime::Paused(), 0);
  gNow += 5000;
  apptime::Resume();
  EXPECT_EQ(apptime::Paused(), 0);

  Frames(1, kFrame);
  EXPECT_NEAR(apptime::Speed(), 1.0, 1e-6) << "the pause must not count as elapsed time";
  EXPECT_FLOAT_EQ(apptime::Time(), static_cast<float>(gNow));

  apptime::Resume();  // resume without pause does nothing
  Frames(1, kFrame);
  EXPECT_NEAR(apptime::Speed(), 1.0, 1e-6);
}

TEST_F(AppTime, UpsAfterTheFirstFullSecond) {
  apptime::Update();
  Frames(59, kFrame);
  EXPECT_EQ(apptime::Ups(), 0.0f) << "no full second yet";
  gNow = 1000;  // the 61st update, one full second after the first
  apptime::Update();
  EXPECT_NEAR(apptime::Ups(), 61.0, 1e-3);
}

TEST_F(AppTime, LongUptimeKeepsMillisecondPrecision) {
  gNow = 30.0 * 24 * 3600 * 1000;  // a month after load
  apptime::Update();
  Frames(60, kFrame);
  EXPECT_NEAR(apptime::Speed(), 1.0, 1e-6);
}

TEST_F(AppTime, SetTimeResetsSpeed) {
  apptime::Update();
  Frames(3, 3 * kFrame);
  apptime::SetTime(1234);
  EXPECT_FLOAT_EQ(apptime::Time(), 1234);
  EXPECT_FLOAT_EQ(apptime::Speed(), 1);
}

// A script may set any time: one that is no number is refused and changes
// nothing; one past int reads as int's end in whole milliseconds.
TEST_F(AppTime, SetTimeTakesFiniteTimesOnly) {
  apptime::SetTime(1234.75f);
  EXPECT_EQ(apptime::WholeTime(), 1234);
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    EXPECT_THROW(apptime::SetTime(bad), ArgumentError) << bad;
  EXPECT_FLOAT_EQ(apptime::Time(), 1234.75f);
  apptime::SetTime(1e30f);
  EXPECT_EQ(apptime::WholeTime(), std::numeric_limits<int>::max());
  apptime::SetTime(-1e30f);
  EXPECT_EQ(apptime::WholeTime(), std::numeric_limits<int>::min());
}
