// Exports of the camera family, and EntityCulled, which needs a camera. A
// camera lives in its world like every entity: it is not pinned and goes
// with FreeEntity. Screen points are x, y in pixels from the top left of
// the camera's viewport and z the depth in front of the camera.
#include "engine/core/export_frame.h"
#include "engine/render/camera.h"
#include "engine/scene/entity_commands.h"

using namespace engine;

namespace {

TCamera& Camera(void* handle) { return exports::Arg<TCamera>(handle, "camera"); }

}  // namespace

ENGINE_EXPORT void* CreateCamera(void* parent) {
  return exports::Guard([&]() -> void* {
    return exports::ToHandle(engine::CreateCamera(exports::OptArg<TEntity>(parent, "parent")).get());
  });
}

ENGINE_EXPORT int CameraRange(void* camera, float nearRange, float farRange) {
  return exports::Do([&] { Camera(camera).SetViewRange(nearRange, farRange); });
}

ENGINE_EXPORT int GetCameraRange(void* camera, float* range) {
  return exports::Do([&] {
    const TCamera& c = Camera(camera);
    exports::VecOut(TVec2{c.nearRange, c.farRange}, range, "range");
  });
}

ENGINE_EXPORT int CameraProjMode(void* camera, int mode) {
  return exports::Do([&] { Camera(camera).projMode = mode; });
}

ENGINE_EXPORT int CameraClearColor(void* camera, const float* color) {
  return exports::Do([&] {
    TCamera& c = Camera(camera);
    c.clscolor = exports::VecArg<TVec4>(color, "color");
  });
}

ENGINE_EXPORT int CameraClearMode(void* camera, int mode) {
  return exports::Do([&] { Camera(camera).clsmode = mode; });
}

ENGINE_EXPORT int CameraZoom(void* camera, float zoom) {
  return exports::Do([&] { Camera(camera).SetZoom(zoom); });
}

ENGINE_EXPORT int CameraProject(void* camera, float* point) {
  return exports::Do([&] {
    TCamera& c = Camera(camera);
    const TVec3 screen = exports::VecArg<TVec3>(point, "point");
    exports::VecOut(c.ToWorld(screen), point, "point");
  });
}

ENGINE_EXPORT int CameraUnproject(void* camera, float* point) {
  return exports::Do([&] {
    TCamera& c = Camera(camera);
    const TVec3 p = exports::VecArg<TVec3>(point, "point");
    exports::VecOut(c.FromWorld(p), point, "point");
  });
}

ENGINE_EXPORT int SetCameraClipPlane(void* camera, int index, const float* plane) {
  return exports::Do([&] {
    TCamera& c = Camera(camera);
    const std::optional<TPlane> p = exports::OptVecArg<TPlane>(plane, "plane");
    c.SetClipPlane(index, p ? &*p : nullptr);
  });
}

ENGINE_EXPORT int EntityCulled(void* entity, void* camera) {
  return exports::Guard([&] {
    TEntity& e = exports::Arg<TEntity>(entity, "entity");
    return scene::EntityCulled(e, Camera(camera));
  });
}
