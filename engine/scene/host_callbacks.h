// Calls of the host's entity callbacks, one per form. Each runs with
// reclamation held off (so the host may call back into the engine, even
// collect, safely) and with the entity held for the length of the call. A
// null function is not called.
#pragma once

#include <string>

namespace engine {

class Object;
class TEntity;

namespace host {

using Callback = void*;

// (entity): free, update-matrix, update, update-physics, hide and show.
void Call(Callback fn, TEntity& entity);
// (entity, other, position, normal, force, speed): a collision event;
// position, normal and force are three floats each.
void CallCollision(Callback fn, TEntity& entity, TEntity* other, const float* position, const float* normal,
                   const float* force, float speed);
// (entity, text, extra): the text is a temporary zero-terminated copy, freed
// when the callback returns; extra is 0 for none.
void CallMessage(Callback fn, TEntity& entity, const std::string& text, Object* extra);
// (entity, camera): the draw and draw-each callbacks.
void CallDraw(Callback fn, TEntity& entity, TEntity& camera);

}  // namespace host
}  // namespace engine
