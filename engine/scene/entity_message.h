// TEntityMessage: one message queued for delivery to an entity at a later
// application time. It stands in its receiver's world's `queuedmessages`
// list from the moment it is sent until it is delivered or dropped, and
// holds its receiver (so a freed receiver's object stays allocated until
// the next processing drops the message).
#pragma once

#include <string>

#include "engine/scene/list.h"

namespace engine {

class TEntity;
class TWorld;

class TEntityMessage : public Object {
  ENGINE_CLASS(TEntityMessage)
 public:
  LinkRef link;           // in the world's queuedmessages
  Ref<TEntity> entity;    // the receiver
  std::string name;       // the message text
  Ref<Object> extra;      // passed along with the text
  int time = 0;           // due time in application milliseconds

  // A message for the receiver; the caller queues it.
  static Ref<TEntityMessage> Create(TEntity* entity, const std::string& name, Object* extra, int time);

  // Processes a world's queued messages, newest first: a message whose
  // receiver was freed is dropped; one not yet due stays; any other is
  // delivered (the receiver's SendMessage_ with delay 0) and then freed.
  // Messages queued meanwhile wait for the next processing.
  static void Update(TWorld& world);

  // Lets go of the receiver and leaves the list.
  virtual void Free();
};

}  // namespace engine
