// Exports of the entity family: keys, targets, messages and callbacks;
// colour, order, collision type, shadow, view-range and occlusion settings;
// hiding and showing; sounds at entities and the listener.
#include "engine/audio/sound.h"
#include "engine/audio/source.h"
#include "engine/core/export_frame.h"
#include "engine/material/material.h"
#include "engine/scene/entity.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/export_args.h"
#include "engine/scene/listener.h"

using namespace engine;

namespace {

using exports::Entity;

}  // namespace

// ---- keys, targets, messages, callbacks -----------------------------------

ENGINE_EXPORT int SetEntityKey(void* entity, const char* key, const char* value) {
  // SetKey lower-cases the key in the Windows-1252 code page and erases the key when the value is
  // empty, so an empty value removes the key rather than storing it.
  return exports::Do([&] { Entity(entity).SetKey(exports::Str(key), exports::Str(value)); });
}

ENGINE_EXPORT const char* GetEntityKey(void* entity, const char* key, const char* defaultValue) {
  return exports::Guard([&] {
    // GetKey returns the default both when the key is absent and when its stored value is empty.
    // Lookup is case-insensitive because keys are stored lower-cased.
    return exports::ReturnString(Entity(entity).GetKey(exports::Str(key), exports::Str(defaultValue)));
  });
}

ENGINE_EXPORT int CopyEntityKeys(void* source, void* destination) {
  return exports::Do([&] {
    // Both handles are required. The helper copies the key map before assigning it, so passing one
    // entity twice is allowed. The destination keeps its own "class" key.
    scene::CopyEntityKeys(exports::Arg<TEntity>(source, "source"), exports::Arg<TEntity>(destination, "destination"));
  });
}

ENGINE_EXPORT int SetEntityTarget(void* entity, void* target, int index) {
  // The target goes through OptArg, unlike the required arguments elsewhere. The index is passed
  // to SetTarget unchecked.
  return exports::Do([&] { Entity(entity).SetTarget(exports::OptArg<TEntity>(target, "target"), index); });
}

ENGINE_EXPORT void* GetEntityTarget(void* entity, int index) {
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).GetTarget(index)); });
}

ENGINE_EXPORT int SendEntityMessage(void* entity, const char* message, void* extra, int delay) {
  // A delay of 0 calls the host's message callback at once. Any other delay, negative included,
  // queues the message in the entity's world, due at apptime plus delay, clamped to the int range.
  // For example, a delay of 500 at time 1000 gives a due time of 1500, and the first
  // TEntityMessage::Update at or after 1500 delivers it. An entity with no world drops delayed
  // messages silently.
  return exports::Do([&] { Entity(entity).SendMessage_(exports::Str(message), exports::ToObject(extra), delay); });
}

ENGINE_EXPORT int SetEntityCallback(void* entity, void* function, int id) {
  return exports::Do([&] { Entity(entity).SetCallback(function, id); });
}

// ---- appearance ----------------------------------------------------------------

ENGINE_EXPORT int EntityColor(void* entity, const float* color, int recursive) {
  // The four floats are read into a TVec4, and SetColor receives a pointer to its first component.
  return exports::Do([&] {
    TEntity& e = Entity(entity);
    const TVec4 c = exports::VecArg<TVec4>(color, "color");
    e.SetColor(&c.x, recursive);
  });
}

ENGINE_EXPORT int GetEntityColor(void* entity, float* color) {
  // This writes the entity's stored color field as it stands, without applying any recursion over
  // children.
  return exports::Do([&] { exports::VecOut(Entity(entity).color, color, "color"); });
}

ENGINE_EXPORT int EntityOrder(void* entity, int order, int recursive) {
  return exports::Do([&] { Entity(entity).SetOrder(order, recursive); });
}

ENGINE_EXPORT int EntityType(void* entity, int type, int recursive) {
  return exports::Do([&] { Entity(entity).SetCollisionType(type, recursive); });
}

ENGINE_EXPORT int GetEntityType(void* entity) {
  // The collision type is truncated toward zero: 3.7 gives 3 and -2.5 gives -2. NaN and values
  // outside the int range, such as 3e9, give 0.
  return exports::Guard([&] { return scene::GetEntityType(Entity(entity)); });
}

ENGINE_EXPORT int EntityOcclusionMode(void* entity, int mode, int recursive) {
  return exports::Do([&] { Entity(entity).SetOcclusionMode(mode, recursive); });
}

ENGINE_EXPORT int EntityShadowMode(void* entity, int mode, int recursive) {
  return exports::Do([&] { Entity(entity).SetShadowMode(mode, recursive); });
}

ENGINE_EXPORT int EntityShadowRange(void* entity, float range, int recursive) {
  return exports::Do([&] { Entity(entity).SetShadowRange(range, recursive); });
}

ENGINE_EXPORT int EntityViewRange(void* entity, int viewRangeClass, int recursive) {
  return exports::Do([&] { Entity(entity).SetViewDistance(viewRangeClass, recursive); });
}

// ---- hiding, showing, sound ------------------------------------------------------

ENGINE_EXPORT int HideEntity(void* entity) {
  return exports::Do([&] { Entity(entity).Hide(); });
}

ENGINE_EXPORT int ShowEntity(void* entity) {
  return exports::Do([&] { Entity(entity).Show(); });
}

ENGINE_EXPORT int EntityHidden(void* entity) {
  return exports::Guard([&] { return Entity(entity).Hidden(); });
}

ENGINE_EXPORT int EmitSound(void* entity, void* sound, float range, float volume, int loop) {
  // The source stays with the entity; the host does not get it.
  return exports::Do([&] { Entity(entity).EmitSound(exports::OptArg<TSound>(sound, "sound"), range, volume, loop); });
}

// ---- materials ------------------------------------------------------------

ENGINE_EXPORT int PaintEntity(void* entity, void* material, int recursive) {
  // The material goes through OptArg, so this call can pass no material.
  return exports::Do([&] { Entity(entity).Paint(exports::OptArg<TMaterial>(material, "material"), recursive); });
}

ENGINE_EXPORT void* GetEntityMaterial(void* entity) {
  // This returns the handle of the raw pointer taken from the entity's material reference.
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).material.get()); });
}

// The world owns its entities: the listener is not pinned.
ENGINE_EXPORT void* CreateListener(void* parent) {
  return exports::Guard([&] {
    // The parent is optional. The handle comes from the raw pointer of the returned reference.
    return exports::ToHandle(engine::CreateListener(exports::OptArg<TEntity>(parent, "parent")).get());
  });
}
