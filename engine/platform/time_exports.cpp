// Exports of application time.
#include "engine/platform/apptime.h"
#include "engine/core/export_frame.h"

using namespace engine;

ENGINE_EXPORT int UpdateAppTime(void) {
  return exports::Guard([] {
    apptime::Update();
    return 0;
  });
}
ENGINE_EXPORT float AppTime(void) { return exports::Guard([] { return apptime::Time(); }); }
ENGINE_EXPORT float AppSpeed(void) { return exports::Guard([] { return apptime::Speed(); }); }
ENGINE_EXPORT float UPS(void) { return exports::Guard([] { return apptime::Ups(); }); }
ENGINE_EXPORT int PauseApp(void) {
  return exports::Guard([] {
    apptime::Pause();
    return 0;
  });
}
ENGINE_EXPORT int ResumeApp(void) {
  return exports::Guard([] {
    apptime::Resume();
    return 0;
  });
}
