// Entity keys, object keys, targets, host callbacks and delayed messages.
#include <string>
#include <vector>

#include "engine/platform/apptime.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/entity_message.h"
#include "include/engine.h"
#include "scene_fixture.h"

using namespace engine;
using scene_test::SceneTest;

namespace {

using EntityLinks = SceneTest;

// Key lookup ignores case by folding each byte on its own in Windows-1252, so a capital that would
// need two letters, like ß to SS, does not match.
TEST_F(EntityLinks, KeysFoldCaseByteByByteInWindows1252) {
  // One row: the spelling used to store the key, the spelling used to read it, and whether that
  // read should find the stored value.
  struct Case {
    const char* set;
    const char* get;
    bool same;
  };
  const Case cases[] = {
      {"Name", "NAME", true},
      {"\xC9T\xC9", "\xE9t\xE9", true},  // ÉTÉ, été
      {"\xDE", "\xFE", true},            // Þ, þ
      {"\x8A", "\x9A", true},            // Š, š
      {"\x8C", "\x9C", true},            // Œ, œ
      {"\x8E", "\x9E", true},            // Ž, ž
      {"\x9F", "\xFF", true},            // Ÿ, ÿ
      {"\xD7", "\xF7", false},           // × and ÷ are no pair
      {"\xDF", "SS", false},             // ß has no capital here
  };
  // Each row gets a fresh pivot, so a key stored by an earlier row cannot answer a later row's
  // lookup.
  for (const Case& c : cases) {
    Ref<TPivot> e = Pivot();
    e->SetKey(c.set, "Value");
    // A miss returns the default "x", so a pair that does not fold together shows up as "x"
    // instead of "Value".
    EXPECT_EQ(e->GetKey(c.get, "x"), c.same ? "Value" : "x") << c.set;
    // Reading back with the exact stored spelling must always hit, which shows the row's key was
    // stored at all.
    EXPECT_EQ(e->GetKey(c.set, "x"), "Value") << c.set;
  }
  // LowerKey maps byte for byte: A and Z fold, the letter bytes fold to their partners, and \xD7
  // passes through untouched, so the six output bytes keep their order.
  EXPECT_EQ(LowerKey("A\xC0\xD7\x8A\x9FZ"), "a\xE0\xD7\x9A\xFFz");
}

TEST_F(EntityLinks, AnEmptyValueDeletesAKeyAndValuesKeepTheirCase) {
  Ref<TPivot> e = Pivot();
  e->SetKey("Name", "Door");
  EXPECT_EQ(e->GetKey("NAME", "x"), "Door");
  // The map is keyed by the folded name, so "Name" is held as "name".
  EXPECT_EQ(e->keys.count("name"), 1u);
  // An empty value under any spelling erases the entry, and the read falls back to its default.
  e->SetKey("name", "");
  EXPECT_EQ(e->GetKey("name", "x"), "x");
  EXPECT_EQ(e->keys.count("name"), 0u);
  // An empty value for a key that never existed creates no entry.
  e->SetKey("Empty", "");
  EXPECT_EQ(e->keys.count("empty"), 0u);

  // Object keys: stored under the lower-case key; none removes it.
  EXPECT_EQ(e->GetObject("thing", nullptr), nullptr);
  Ref<TPivot> thing = Pivot();
  e->SetObject("Thing", thing.get());
  EXPECT_EQ(e->GetObject("THING", nullptr), thing.get());
  e->SetObject("thing", nullptr);
  // The default passed here is e itself, so getting e back shows the entry is gone and was not
  // stored as null.
  EXPECT_EQ(e->GetObject("thing", e.get()), e.get());
}

// Copying keys replaces the destination's keys with the source's but keeps the destination's own
// "class" value, and object keys are not copied.
TEST_F(EntityLinks, CopyEntityKeysKeepsTheDestinationsClass) {
  Ref<TPivot> src = Pivot();
  src->SetKey("name", "Crate");
  src->SetKey("mass", "5");
  src->SetObject("thing", src.get());

  Ref<TPivot> mesh = Pivot();
  mesh->SetKey("class", "Mesh");
  mesh->SetKey("old", "gone");
  scene::CopyEntityKeys(*src, *mesh);
  // The destination's "old" key is dropped and its "class" of Mesh survives; the source's own
  // class key does not replace it.
  EXPECT_EQ(mesh->keys, (std::map<std::string, std::string>{{"class", "Mesh"}, {"mass", "5"}, {"name", "Crate"}}));
  // The source's object key "thing" is not carried over, so the destination has no object map at
  // all.
  EXPECT_FALSE(mesh->objects);

  Ref<TEntity> plain = New<TEntity>();  // no class key of its own
  ::CopyEntityKeys(src.get(), plain.get());
  // The source pivot has a class key of its own, yet the plain entity ends with none: class is
  // kept from the destination, never taken from the source.
  EXPECT_EQ(plain->GetKey("class", "none"), "none");
  EXPECT_EQ(plain->GetKey("name", ""), "Crate");
}

// Target slots run from 0 to 15, and set, get and clear all raise for any other index.
TEST_F(EntityLinks, TargetIndexesOutsideTheSlotsAreErrors) {
  Ref<TPivot> a = Pivot(), b = Pivot();
  // Slot 15 is the highest valid index; it is filled first so the calls below can be seen to leave
  // it untouched.
  a->SetTarget(b.get(), 15);
  // -1 and 16 sit just past either end, and 1000 lies far outside.
  for (int index : {-1, 16, 1000}) {
    EXPECT_THROW(a->SetTarget(b.get(), index), EngineError) << index;
    EXPECT_THROW(a->GetTarget(index), EngineError) << index;
    EXPECT_THROW(a->ClearTarget(index), EngineError) << index;
  }
  EXPECT_EQ(a->GetTarget(15), b.get());
  // Setting a target also records a back-link in the target's targetingentities list.
  EXPECT_EQ(b->targetingentities->Count(), 1);
  EXPECT_EQ(GetEntityTarget(a.get(), 15), b.get());
  // The exported setter with nullptr clears the slot and removes the back-link.
  SetEntityTarget(a.get(), nullptr, 15);
  EXPECT_EQ(a->GetTarget(15), nullptr);
  EXPECT_TRUE(b->targetingentities->IsEmpty());
}

// Empty callback, used only for its address.
void Noop(void*) {}

// Setting an update or physics callback twice lists the entity once, and clearing it takes the
// entity off the list.
TEST_F(EntityLinks, UpdateAndPhysicsCallbacksKeepOneListEntry) {
  struct Case {
    int id;
    // Member pointer to the TWorld list that this callback id should fill.
    Ref<TList> TWorld::*list;
  };
  for (const Case& c : {Case{kCallbackUpdate, &TWorld::updateentities},
                        Case{kCallbackUpdatePhysics, &TWorld::updatephysicsentities}}) {
    Ref<TPivot> e = Pivot();
    // Resolve the member pointer on the fixture's world to get the list this case watches.
    TList& list = *(world_.get()->*c.list);
    SetEntityCallback(e.get(), reinterpret_cast<void*>(&Noop), c.id);
    // The second call with the same function must not add a duplicate entry.
    SetEntityCallback(e.get(), reinterpret_cast<void*>(&Noop), c.id);
    EXPECT_EQ(list.Count(), 1) << c.id;
    EXPECT_EQ(list.First(), e.get()) << c.id;
    // A null callback unlists the entity, which leaves the list empty because no other entity was
    // registered.
    e->SetCallback(nullptr, c.id);
    EXPECT_TRUE(list.IsEmpty()) << c.id;
  }
  // Unknown ids change nothing.
  Ref<TPivot> e = Pivot();
  // Afterwards only the collision filter and the generic Callback field are checked, and both must
  // still be null.
  for (int id : {0, 4, 7, 13, 101}) e->SetCallback(reinterpret_cast<void*>(&Noop), id);
  EXPECT_EQ(e->collisionfilter, nullptr);
  EXPECT_EQ(e->Callback, nullptr);
}

// Messages as the host receives them.
struct Received {
  TEntity* entity;
  std::string text;
  void* extra;
  // True when the collector was holding off reclamation while the message was delivered.
  bool held;
};
// Filled by OnMessage and cleared in SetUp, so each test starts with nothing received.
std::vector<Received> g_received;
// A message "again" is answered with a delayed "later" to the same entity.
void OnMessage(void* entity, char* text, void* extra) {
  g_received.push_back({static_cast<TEntity*>(entity), text, extra, Collector::HoldCount() > 0});
  // The reply has delay 1, so it is queued and cannot arrive in the same update that delivered
  // "again".
  if (std::string(text) == "again") static_cast<TEntity*>(entity)->SendMessage_("later", nullptr, 1);
}

// Saves the app clock before each test and restores it afterwards, because these tests set the
// time by hand.
class Messages : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    savedTime_ = apptime::Time();
    g_received.clear();
  }
  void TearDown() override {
    apptime::SetTime(savedTime_);
    SceneTest::TearDown();
  }
  // Sets the clock, then runs one delivery pass over the world's queued messages.
  void UpdateAt(float t) {
    apptime::SetTime(t);
    TEntityMessage::Update(*world_);
  }
  // The texts of the received messages, in the order they arrived.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (auto& r : g_received) out.push_back(r.text);
    return out;
  }
  float savedTime_ = 0;
};

TEST_F(Messages, DelayedMessagesWaitForTheirDueTimeAndArriveNewestFirst) {
  Ref<TPivot> e = Pivot(), extra = Pivot();
  e->SetCallback(reinterpret_cast<void*>(&OnMessage), kCallbackMessageReceive);

  // Delay 0 is delivered at once and never queued.
  SendEntityMessage(e.get(), "now", extra.get(), 0);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].entity, e.get());
  EXPECT_EQ(g_received[0].extra, extra.get());
  // Even immediate delivery happens while reclamation is held off.
  EXPECT_TRUE(g_received[0].held);
  EXPECT_TRUE(world_->queuedmessages->IsEmpty());
  g_received.clear();

  // The due time is stored as a whole number: 500.7 plus 100 gives 600, not 600.7.
  apptime::SetTime(500.7f);
  e->SendMessage_("due", nullptr, 100);
  ASSERT_EQ(world_->queuedmessages->Count(), 1);
  EXPECT_EQ(static_cast<TEntityMessage*>(world_->queuedmessages->First())->time, 600);
  // Just before the due time nothing arrives.
  UpdateAt(599.9f);
  EXPECT_TRUE(g_received.empty());
  // At exactly the due time the message is delivered and taken off the queue.
  UpdateAt(600);
  EXPECT_EQ(Texts(), std::vector<std::string>{"due"});
  EXPECT_TRUE(world_->queuedmessages->IsEmpty());
  UpdateAt(700);
  EXPECT_EQ(g_received.size(), 1u);  // never twice
  g_received.clear();

  // Due together: the most recently queued first. A delayed message sent
  // from the callback waits for a later update.
  e->SendMessage_("first", nullptr, 1);
  // All three are queued at time 700 with delay 1, so all are due by the update at 800.
  e->SendMessage_("again", nullptr, 1);
  e->SendMessage_("third", nullptr, 1);
  UpdateAt(800);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"third", "again", "first"}));
  // Only the "later" reply is left, queued during the update at 800 and due at 801.
  EXPECT_EQ(world_->queuedmessages->Count(), 1);
  UpdateAt(801);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"third", "again", "first", "later"}));

  // Without a callback a message is simply used up.
  Ref<TPivot> mute = Pivot();
  // mute has no message callback.
  mute->SendMessage_("lost", nullptr, 1);
  UpdateAt(900);
  // The message still leaves the queue once it is due, even though nothing received it.
  EXPECT_TRUE(world_->queuedmessages->IsEmpty());
}

// A message to a freed receiver is dropped on the next update, whether or not it is due.
TEST_F(Messages, AMessageToAFreedReceiverIsDropped) {
  apptime::SetTime(1000);
  Ref<TPivot> e = Pivot();
  e->SetCallback(reinterpret_cast<void*>(&OnMessage), kCallbackMessageReceive);
  e->SendMessage_("late", nullptr, 10);
  // Keep a reference to the queued message so it can still be inspected after the update removes
  // it.
  Ref<TEntityMessage> m(static_cast<TEntityMessage*>(world_->queuedmessages->First()));
  e->Free();
  // Freeing the entity does not take its message off the queue right away.
  EXPECT_EQ(m->entity.get(), e.get());  // still held by the message

  UpdateAt(1005);  // not due yet, but the receiver is gone
  EXPECT_TRUE(g_received.empty());
  EXPECT_TRUE(world_->queuedmessages->IsEmpty());
  // After the update the message has released its entity reference.
  EXPECT_FALSE(m->entity);

  // A freed entity queues nothing more.
  e->SendMessage_("after", nullptr, 10);
  EXPECT_TRUE(world_->queuedmessages->IsEmpty());
}

}  // namespace
