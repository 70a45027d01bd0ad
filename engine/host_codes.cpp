// The codes of the host's contract (include/engine.h) are the numbers the
// engine's own constants use: a host passes ENGINE_ constants straight
// through, so the two sets must not drift apart. The engine folders keep their
// own names for these numbers; this file, which sees every folder, holds each
// of them to the contract's value.
#include "engine/audio/source.h"
#include "engine/core/log.h"
#include "engine/material/material.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/render/draw2d.h"
#include "engine/render/light.h"
#include "engine/render/triangle_counters.h"
#include "engine/scene/entity.h"
#include "engine/scene/octree_node.h"
#include "include/engine.h"

namespace engine {
namespace {

// AppLog flags.
static_assert(log::kWarning == ENGINE_LOG_WARNING);
static_assert(log::kError == ENGINE_LOG_ERROR);

// Graphics flags.
static_assert(platform::kBackBuffer == ENGINE_GRAPHICS_BACK_BUFFER);
static_assert(platform::kAlphaBuffer == ENGINE_GRAPHICS_ALPHA_BUFFER);
static_assert(platform::kDepthBuffer == ENGINE_GRAPHICS_DEPTH_BUFFER);
static_assert(platform::kStencilBuffer == ENGINE_GRAPHICS_STENCIL_BUFFER);

// TrisRendered modes.
static_assert(render::triangles::kView == ENGINE_TRIS_VIEW);
static_assert(render::triangles::kShadow == ENGINE_TRIS_SHADOW);

// GetGraphicsVendor classes.
static_assert(glcaps::kNvidia == ENGINE_VENDOR_NVIDIA);
static_assert(glcaps::kAti == ENGINE_VENDOR_ATI);
static_assert(glcaps::kOtherVendor == ENGINE_VENDOR_OTHER);

// GetSourceState answers.
static_assert(TSource::kStopped == ENGINE_SOURCE_STOPPED);
static_assert(TSource::kPlaying == ENGINE_SOURCE_PLAYING);
static_assert(TSource::kPaused == ENGINE_SOURCE_PAUSED);

// Entity class ids.
static_assert(kClassMesh == ENGINE_CLASS_MESH);
static_assert(kClassEmitter == ENGINE_CLASS_EMITTER);
static_assert(kClassModel == ENGINE_CLASS_MODEL);
static_assert(kClassBody == ENGINE_CLASS_BODY);
static_assert(kClassTerrain == ENGINE_CLASS_TERRAIN);
static_assert(kClassBone == ENGINE_CLASS_BONE);
static_assert(kClassCamera == ENGINE_CLASS_CAMERA);
static_assert(kClassCorona == ENGINE_CLASS_CORONA);
static_assert(kClassSpotLight == ENGINE_CLASS_SPOT_LIGHT);
static_assert(kClassListener == ENGINE_CLASS_LISTENER);
static_assert(kClassPivot == ENGINE_CLASS_PIVOT);
static_assert(kClassPointLight == ENGINE_CLASS_POINT_LIGHT);
static_assert(kClassDirectionalLight == ENGINE_CLASS_DIRECTIONAL_LIGHT);
static_assert(kClassController == ENGINE_CLASS_CONTROLLER);

// SetEntityCallback ids (the body's collision filter uses the contract's
// constant itself).
static_assert(kCallbackFree == ENGINE_CALLBACK_FREE);
static_assert(kCallbackUpdateMatrix == ENGINE_CALLBACK_UPDATE_MATRIX);
static_assert(kCallbackCollision == ENGINE_CALLBACK_COLLISION);
static_assert(kCallbackUpdate == ENGINE_CALLBACK_UPDATE);
static_assert(kCallbackMessageReceive == ENGINE_CALLBACK_MESSAGE_RECEIVE);
static_assert(kCallbackUpdatePhysics == ENGINE_CALLBACK_UPDATE_PHYSICS);
static_assert(kCallbackDraw == ENGINE_CALLBACK_DRAW);
static_assert(kCallbackDrawEach == ENGINE_CALLBACK_DRAW_EACH);
static_assert(TLight::kIntensityCallback == ENGINE_CALLBACK_INTENSITY);

// View-range classes: the camera and box walks of the octree visit the
// classes from near to max.
static_assert(TOctreeNode::kVisibleClasses == ENGINE_VIEW_RANGE_MAX + 1);

// SetMaterialCallback ids.
static_assert(kMaterialCallbackEnable == ENGINE_MATERIAL_CALLBACK_ENABLE);
static_assert(kMaterialCallbackDraw == ENGINE_MATERIAL_CALLBACK_DRAW);
static_assert(kMaterialCallbackDisable == ENGINE_MATERIAL_CALLBACK_DISABLE);

// CreateBuffer flags, CopyBuffer components and ClearBuffer flags.
static_assert(kBufferDepth == ENGINE_BUFFER_DEPTH);
static_assert(kBufferColor == ENGINE_BUFFER_COLOR);
static_assert(kBufferColor0 == ENGINE_BUFFER_COLOR0);
static_assert(kBufferColor1 == ENGINE_BUFFER_COLOR1);
static_assert(kBufferColor2 == ENGINE_BUFFER_COLOR2);
static_assert(kBufferColor3 == ENGINE_BUFFER_COLOR3);
static_assert(kBufferDepthCompare == ENGINE_BUFFER_DEPTH_COMPARE);

// SetBlend modes.
static_assert(draw2d::kBlendNone == ENGINE_BLEND_NONE);
static_assert(draw2d::kBlendAlpha == ENGINE_BLEND_ALPHA);
static_assert(draw2d::kBlendAdd == ENGINE_BLEND_ADD);
static_assert(draw2d::kBlendMultiply == ENGINE_BLEND_MULTIPLY);
static_assert(draw2d::kBlendModulate2 == ENGINE_BLEND_MODULATE2);
static_assert(draw2d::kBlendAlphaTest == ENGINE_BLEND_ALPHA_TEST);

}  // namespace
}  // namespace engine
