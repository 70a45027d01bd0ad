// TEntityMessage and the entity's message sending.
#include "engine/scene/entity_message.h"

#include <algorithm>
#include <limits>

#include "engine/platform/apptime.h"
#include "engine/scene/entity.h"
#include "engine/scene/host_callbacks.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TEntityMessage::StaticClass() {
  return DescribeClass<TEntityMessage, Object>("TEntityMessage", [](auto&) {});
}

Ref<TEntityMessage> TEntityMessage::Create(TEntity* entity, const std::string& name, Object* extra, int time) {
  Ref<TEntityMessage> m = New<TEntityMessage>();
  m->entity = Ref<TEntity>(entity);
  m->name = name;
  m->extra = Ref<Object>(extra);
  m->time = time;
  return m;
}

void TEntityMessage::Free() {
  entity.reset();
  link.Remove();
}

void TEntityMessage::Update(TWorld& world) {
  Ref<TWorld> hold(&world);
  // The list as it stands now: what callbacks queue goes to the front and
  // waits for the next update.
  for (auto& m : world.queuedmessages->Items<TEntityMessage>()) {
    if (!m->link.Linked()) continue;  // dropped meanwhile (the world was cleared)
    if (!m->entity || !m->entity->valid) {
      m->Free();
      continue;
    }
    if (apptime::Time() < m->time) continue;
    Ref<TEntity> receiver = m->entity;
    const std::string text = m->name;
    Ref<Object> extra = m->extra;
    // Out of the list first: the message is delivered once, whatever the
    // callback does.
    m->Free();
    receiver->SendMessage_(text, extra.get(), 0);
  }
}

void TEntity::SendMessage_(const std::string& message, Object* extra, int delay) {
  if (delay != 0) {
    if (!world) return;  // a freed entity has no queue to wait in
    // Whole milliseconds, truncated; kept within what the field holds.
    const double sum = std::clamp(double(apptime::Time()) + delay, double(std::numeric_limits<int>::min()),
                                  double(std::numeric_limits<int>::max()));
    const int due = static_cast<int>(sum);
    Ref<TEntityMessage> m = TEntityMessage::Create(this, message, extra, due);
    m->link = world->queuedmessages->AddFirst(m.get());
    return;
  }
  host::CallMessage(MessageReceiveCallback, *this, message, extra);
}

}  // namespace engine
