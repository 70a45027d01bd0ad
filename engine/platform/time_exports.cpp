// Exports of application time.
#include "engine/core/export_frame.h"
#include "engine/platform/apptime.h"

using namespace engine;

// Each export wraps its apptime call: commands that return nothing go through exports::Do and
// return its int, while the three readings return whatever exports::Guard yields for the float.
ENGINE_EXPORT int UpdateAppTime(void) {
  return exports::Do([] { apptime::Update(); });
}
// AppTime, AppSpeed and UPS only read apptime's values; the time moves on only when UpdateAppTime
// is called.
ENGINE_EXPORT float AppTime(void) { return exports::Guard([] { return apptime::Time(); }); }
ENGINE_EXPORT float AppSpeed(void) { return exports::Guard([] { return apptime::Speed(); }); }
ENGINE_EXPORT float UPS(void) { return exports::Guard([] { return apptime::Ups(); }); }
ENGINE_EXPORT int PauseApp(void) {
  return exports::Do([] { apptime::Pause(); });
}
ENGINE_EXPORT int ResumeApp(void) {
  return exports::Do([] { apptime::Resume(); });
}
