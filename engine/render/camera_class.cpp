// TCamera's class descriptor: the fields and operations scripts see. The
// entity's own operations (Free, Copy, GetClass, UpdateAABB, ...) reach the
// camera's overrides through the entity's descriptor; the camera adds its
// own here.
#include "engine/render/camera.h"

namespace engine {

namespace {

// Every method lambda below gets its receiver as an untyped pointer, and this turns it back into
// the TCamera through ClassBuilder<TCamera>::Self.
TCamera* Self(void* self) { return ClassBuilder<TCamera>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// Argument i as a view (a camera or a light): ArgumentError for anything
// else.
RenderView& ViewArg(MethodCall& c, int i) {
  // The dynamic_cast yields null when the entity argument is not a RenderView, and that raises an
  // ArgumentError. The message counts from 1, so a bad argument 0 reads "Argument 1 is not a
  // camera".
  auto* view = dynamic_cast<RenderView*>(&c.ObjectArgOf<TEntity>(i));
  if (!view) throw ArgumentError("Argument " + std::to_string(i + 1) + " is not a camera");
  return *view;
}

// Each Field call registers a pointer to a TCamera member under the name that scripts read and
// write. The script names match the member names exactly, including their case.
void DescribeFields(ClassBuilder<TCamera>& b) {
  b.Field<&TCamera::aspect>("aspect");
  b.Field<&TCamera::zoom>("zoom");
  b.Field<&TCamera::islight>("islight");
  b.Field<&TCamera::theta>("theta");
  b.Field<&TCamera::projMode>("projMode");
  b.Field<&TCamera::nearRange>("nearRange");
  b.Field<&TCamera::farRange>("farRange");
  b.Field<&TCamera::clscolor>("clscolor");
  b.Field<&TCamera::clsmode>("clsmode");
  b.Field<&TCamera::viewport>("viewport");
  b.Field<&TCamera::localfrustumpoints>("localfrustumpoints");
  b.Field<&TCamera::frustumpoints>("frustumpoints");
  b.Field<&TCamera::frustum>("frustum");
  b.Field<&TCamera::viewportSpecified>("viewportSpecified");
  b.Field<&TCamera::projectionmatrix>("projectionmatrix");
  b.Field<&TCamera::modelviewmatrix>("modelviewmatrix");
  b.Field<&TCamera::modelviewprojectionmatrix>("modelviewprojectionmatrix");
  b.Field<&TCamera::glInverseMatrix>("glInverseMatrix");
  b.Field<&TCamera::zsortpass>("zsortpass");
  b.Field<&TCamera::flippedaxes>("flippedaxes");
  b.Field<&TCamera::rendermode>("rendermode");
  b.Field<&TCamera::entitydrawtime>("entitydrawtime");
  b.Field<&TCamera::entityculltime>("entityculltime");
  b.Field<&TCamera::terrainculltime>("terrainculltime");
  b.Field<&TCamera::drawtime>("drawtime");
  b.Field<&TCamera::vegetationdrawtime>("vegetationdrawtime");
  b.Field<&TCamera::OcclusionUpdateEntityCount>("OcclusionUpdateEntityCount");
  b.Field<&TCamera::OcclusionUpdateSpecialEntityCount>("OcclusionUpdateSpecialEntityCount");
  b.Field<&TCamera::OcclusionUpdateGroupCount>("OcclusionUpdateGroupCount");
  b.Field<&TCamera::LODUpdateModelCount>("LODUpdateModelCount");
  b.Field<&TCamera::groupdrawcount>("groupdrawcount");
}

// Each Method call binds a script name to a lambda that takes its arguments by position and
// forwards them to the native method. Results come back only through ReturnNumber or
// ReturnValueOf, so wrappers that call neither return nothing to the script.
void DescribeMethods(ClassBuilder<TCamera>& b) {
  // Argument 0 must be an entity object and argument 1 is truncated to int before both go to
  // TCamera::CopyTo.
  b.Method("CopyTo", [](void* s, MethodCall& c) { Self(s)->CopyTo(c.ObjectArgOf<TEntity>(0), I(c, 1)); });
  b.Method("CullsPoint", [](void* s, MethodCall& c) {
    // The point is taken by value as a TVec3, and the radius is narrowed to float. The 0 or 1 from
    // CullsPoint comes back as a number.
    c.ReturnNumber(Self(s)->CullsPoint(c.ValueArgOf<TVec3>(0), F(c, 1)));
  });
  b.Method("CullsAABB", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CullsAABB(c.ValueArgOf<TAABB>(0))); });
  b.Method("CountAABBPointsInFrustum", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->CountAABBPointsInFrustum(c.ValueArgOf<TAABB>(0)));
  });
  b.Method("UpdateFrustum", [](void* s, MethodCall&) { Self(s)->UpdateFrustum(); });
  b.Method("SetViewport", [](void* s, MethodCall& c) { Self(s)->SetViewport(I(c, 0), I(c, 1), I(c, 2), I(c, 3)); });
  b.Method("UpdateViewport", [](void* s, MethodCall&) { Self(s)->UpdateViewport(); });
  b.Method("SetZoom", [](void* s, MethodCall& c) { Self(s)->SetZoom(F(c, 0)); });
  b.Method("SetViewRange", [](void* s, MethodCall& c) { Self(s)->SetViewRange(F(c, 0), F(c, 1)); });
  b.Method("FromWorld", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->FromWorld(c.ValueArgOf<TVec3>(0))); });
  b.Method("ToWorld", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->ToWorld(c.ValueArgOf<TVec3>(0))); });
  // ViewArg accepts any RenderView, so either a camera or a light can be passed as the view to
  // test against.
  b.Method("Culled", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Culled(ViewArg(c, 0))); });
  b.Method("ClearBuffer", [](void* s, MethodCall&) { Self(s)->ClearBuffer(); });
  b.Method("DrawBegin", [](void* s, MethodCall&) { Self(s)->DrawBegin(); });
  b.Method("DoMatrix", [](void* s, MethodCall&) { Self(s)->DoMatrix(); });
  b.Method("EnableClipPlanes", [](void* s, MethodCall&) { Self(s)->EnableClipPlanes(); });
  b.Method("DisableClipPlanes", [](void* s, MethodCall&) { Self(s)->DisableClipPlanes(); });
  // A missing or nil plane empties the slot.
  b.Method("SetClipPlane", [](void* s, MethodCall& c) {
    // When the call has only one argument, p stays null. Otherwise ValueArg asks for a TPlane
    // value at position 1.
    const auto* p = c.ArgCount() > 1 ? static_cast<const TPlane*>(c.ValueArg(1, TPlane::StaticClass())) : nullptr;
    Self(s)->SetClipPlane(I(c, 0), p);
  });
  b.Method("DrawEnd", [](void* s, MethodCall&) { Self(s)->DrawEnd(); });
  b.Method("ClearDrawQueues", [](void* s, MethodCall&) { Self(s)->ClearDrawQueues(); });
  // The frame road and its stages.
  b.Method("Render", [](void* s, MethodCall&) { Self(s)->Render(); });
  b.Method("DrawMid", [](void* s, MethodCall&) { Self(s)->DrawMid(); });
  b.Method("DetermineVisibleObjects", [](void* s, MethodCall& c) { Self(s)->DetermineVisibleObjects(I(c, 0)); });
  b.Method("DetermineVisibleLights", [](void* s, MethodCall&) { Self(s)->DetermineVisibleLights(); });
  b.Method("DrawShadows", [](void* s, MethodCall&) { Self(s)->DrawShadows(); });
  b.Method("DrawZSortObjects", [](void* s, MethodCall&) { Self(s)->DrawZSortObjects(); });
  b.Method("DrawVegetation", [](void* s, MethodCall&) { Self(s)->DrawVegetation(); });
  b.Method("DrawPhysics", [](void* s, MethodCall&) { Self(s)->DrawPhysics(); });
  b.Method("DrawAABBs", [](void* s, MethodCall&) { Self(s)->DrawAABBs(); });
  b.Method("DrawLightHelpers", [](void* s, MethodCall&) { Self(s)->DrawLightHelpers(); });
  b.Method("DrawBones", [](void* s, MethodCall&) { Self(s)->DrawBones(); });
  b.Method("PerformQueries", [](void* s, MethodCall&) { Self(s)->PerformQueries(); });
  // DrawBatchQueries is the only stage in this group whose result goes back to the script.
  b.Method("DrawBatchQueries", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->DrawBatchQueries()); });
}

}  // namespace

// TEntity is passed as the base, so scripts see the entity's fields and operations as well as
// these. The builder lambda describes the fields first and then the methods.
const ClassInfo& TCamera::StaticClass() {
  return DescribeClass<TCamera, TEntity>("TCamera", [](ClassBuilder<TCamera>& b) {
    DescribeFields(b);
    DescribeMethods(b);
  });
}

}  // namespace engine
