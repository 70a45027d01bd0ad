// Materials and the contact stage: after collision detection every touching
// pair of bodies gets one contact joint with all its contacts, its material
// values start from the group pair's defaults, the contacts callback may
// change or remove them, and the result goes into Bullet's contact points
// before the solver runs.
#include <algorithm>
#include <cmath>

#include "physics/src/world.h"

namespace physics {
namespace {

// Finds every touching body pair after collision detection and either writes the pair material's
// defaults straight into Bullet's contact points or, when a contacts callback is set, builds one
// record per point for that callback to edit. Manifolds are keyed by the two body serials and
// sorted, so all manifolds of one pair sit next to each other and form one group. During the
// callback the world's contactJoint spans that group's records, and inContacts is set. Contact,
// material and joint handles are plain addresses, checked against that span and flag. The exported
// C functions set per-group-pair defaults or edit single records, and Store applies the edits once
// the callback returns.
constexpr float kStaticSpeed = 0.1f;  // below this sliding speed static friction applies

// The key holds the smaller serial in the high 32 bits, so serials 7 and 3 give (3<<32)|7 either
// way round; ties fall back to the dispatcher index, which keeps the sort deterministic.
struct ManifoldEntry {
  uint64_t key;
  int index;
  btPersistentManifold* manifold;
  bool operator<(const ManifoldEntry& o) const { return key != o.key ? key < o.key : index < o.index; }
};

// Scratch space of the contact pass, freed with the library like the handle
// table.
std::vector<ManifoldEntry>* g_entries = nullptr;

std::vector<ManifoldEntry>& Entries() {
  // Allocated on first use; clear() in ProcessContacts keeps the capacity between steps.
  if (!g_entries) g_entries = new std::vector<ManifoldEntry>;
  return *g_entries;
}

__attribute__((destructor)) void FreeEntries() {
  delete g_entries;
  g_entries = nullptr;
}

btVector3 VelocityAt(const Body* b, const btVector3& p) {
  // Bullet wants the point relative to the centre of mass, not the world origin.
  return b->rb->getVelocityInLocalPoint(p - b->rb->getCenterOfMassPosition());
}

// Friction by the sliding speed: static below kStaticSpeed, kinetic above.
float Friction(const ContactRecord& r, const btManifoldPoint& p, const Body* a, const Body* b) {
  float f[2];
  bool still = true;
  // The sliding speed only matters when static and kinetic differ in some direction; otherwise
  // still stays true and both choices give the same values.
  if (r.staticFriction[0] != r.kineticFriction[0] || r.staticFriction[1] != r.kineticFriction[1]) {
    btVector3 at = p.getPositionWorldOnB();
    btVector3 rel = VelocityAt(a, at) - VelocityAt(b, at);
    // Removing the normal part leaves the tangential slip; comparing squared lengths avoids a
    // square root, and the sign of rel does not matter, so body order is irrelevant.
    still = (rel - p.m_normalWorldOnB * rel.dot(p.m_normalWorldOnB)).length2() < kStaticSpeed * kStaticSpeed;
  }
  for (int i = 0; i < 2; ++i) f[i] = still ? r.staticFriction[i] : r.kineticFriction[i];
  // Bullet has one friction value per point, so the two directions are averaged, e.g. 0.9 and 0.5
  // give 0.7; a negative mean becomes 0.
  return std::max(0.5f * (f[0] + f[1]), 0.0f);
}

void Write(const ContactRecord& r, btManifoldPoint& p, const Body* a, const Body* b) {
  p.m_combinedFriction = Friction(r, p, a, b);
  // Elasticity outside 0..1 is clamped here, not when it is set.
  p.m_combinedRestitution = std::clamp(r.elasticity, 0.0f, 1.0f);
  // The engine's usual softness (0.5 × 0.5) gives Bullet's own contact ERP.
  p.m_contactERP = std::clamp(0.2f * (1.0f - r.softness) / 0.75f, 0.02f, 0.4f);
  // Without this flag the solver ignores m_contactERP and uses its global value; softness 0 gives
  // about 0.267, softness 1 falls to the 0.02 floor.
  p.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
}

void Defaults(ContactRecord& r, MaterialPair* m) {
  // Keeping the pair lets the material user data be found from a contact record.
  r.view.pair = m;
  r.elasticity = m->elasticity;
  r.softness = m->softness;
  r.staticFriction[0] = r.staticFriction[1] = m->staticFriction;
  r.kineticFriction[0] = r.kineticFriction[1] = m->kineticFriction;
}

void Fill(World* w, MaterialPair* m, Body* b0, btPersistentManifold* manifold) {
  // Manifolds of one pair may list the bodies in either order; flip marks those whose body0 is not
  // the group's b0, so normals, forces and face indices can be reported from b0's side.
  bool flip = BodyOf(manifold->getBody0()) != b0;
  for (int i = 0; i < manifold->getNumContacts(); ++i) {
    // emplace_back may reallocate, which is why view.contact is set only after every Fill of the
    // group.
    ContactRecord& r = w->records.emplace_back();
    Defaults(r, m);
    r.manifold = manifold;
    r.point = i;
    r.flip = flip;
  }
}

void Store(World* w) {
  // Backwards, so that removing a point never moves one still to be visited.
  for (size_t k = w->records.size(); k-- > 0;) {
    ContactRecord& r = w->records[k];
    if (r.removed) {
      // Points of a manifold appear in rising index order, so going backwards removes higher
      // indices first.
      r.manifold->removeContactPoint(r.point);
      continue;
    }
    Write(r, r.manifold->getContactPoint(r.point), BodyOf(r.manifold->getBody0()), BodyOf(r.manifold->getBody1()));
  }
}

ContactRecord* Record(const void* handle, const char* fn) {
  World* w = g_stepping;
  if (w && w->inContacts) {
    auto base = reinterpret_cast<uintptr_t>(w->contactJoint.begin);
    auto h = reinterpret_cast<uintptr_t>(handle);
    // Only an exact record address inside the current joint's span passes, so pointers kept from
    // an earlier callback or step are rejected once inContacts is cleared.
    if (h >= base && h < reinterpret_cast<uintptr_t>(w->contactJoint.end) && (h - base) % sizeof(ContactRecord) == 0)
      return reinterpret_cast<ContactRecord*>(h);
  }
  Log("%s: contact or material handle used outside its contacts callback", fn);
  return nullptr;
}

ContactJoint* GetContactJoint(const void* handle, const char* fn) {
  World* w = g_stepping;
  // The only valid joint handle is the address of the world's single contactJoint, and only while
  // its callback runs.
  if (w && w->inContacts && handle == &w->contactJoint) return &w->contactJoint;
  Log("%s: contact joint handle used outside its contacts callback", fn);
  return nullptr;
}

MaterialPair* PairOf(const NewtonMaterial* material, const char* fn) {
  World* w = SteppingWorld();
  // While the pair test runs, the material handle is the address of pairView; at other times it
  // must be a contact record.
  if (w && w->inPairTest && material == reinterpret_cast<const NewtonMaterial*>(&w->pairView))
    return w->pairView.pair;
  ContactRecord* r = Record(material, fn);
  return r ? r->view.pair : nullptr;
}

ContactRecord* Next(ContactRecord* r, ContactJoint* j) {
  // Returns the first record from r that is not marked removed, or null past the end.
  for (; r < j->end; ++r)
    if (!r->removed) return r;
  return nullptr;
}

MaterialPair* SetPair(const NewtonWorld* world, int id0, int id1, const char* fn) {
  World* w = GetWorld(world, fn);
  return w ? w->Pair(id0, id1) : nullptr;
}

}  // namespace

void ProcessContacts(World* w) {
  auto& entries = Entries();
  entries.clear();
  btCollisionDispatcher& d = *w->dispatcher;
  const int count = d.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    // Manifolds without points and objects that are not bodies take no part.
    if (m->getNumContacts() == 0) continue;
    Body* a = BodyOf(m->getBody0());
    Body* b = BodyOf(m->getBody1());
    if (!a || !b) continue;
    if (a->dying || b->dying) {
      // Points touching a dying body are dropped so the solver never uses them.
      m->clearManifold();
      continue;
    }
    // When both bodies sleep, their points keep whatever values were last written.
    if (!m->getBody0()->isActive() && !m->getBody1()->isActive()) continue;
    uint64_t lo = std::min(a->serial, b->serial), hi = std::max(a->serial, b->serial);
    entries.push_back({(lo << 32) | hi, i, m});
  }
  std::sort(entries.begin(), entries.end());

  for (size_t g = 0; g < entries.size();) {
    size_t end = g + 1;
    while (end < entries.size() && entries[end].key == entries[g].key) ++end;
    // The first manifold's body order fixes the joint's body0 and body1 for the whole group.
    Body* b0 = BodyOf(entries[g].manifold->getBody0());
    Body* b1 = BodyOf(entries[g].manifold->getBody1());
    MaterialPair* m = w->Pair(b0->group, b1->group);
    if (!m->contactsProcess) {
      // Nothing to ask: the pair's defaults go straight into the points.
      ContactRecord r;
      Defaults(r, m);
      for (size_t e = g; e < end; ++e) {
        btPersistentManifold* manifold = entries[e].manifold;
        const Body* a = BodyOf(manifold->getBody0());
        const Body* b = BodyOf(manifold->getBody1());
        for (int i = 0; i < manifold->getNumContacts(); ++i) Write(r, manifold->getContactPoint(i), a, b);
      }
      g = end;
      continue;
    }
    // Records are rebuilt for each group; Record checks handles against this one group's span.
    w->records.clear();
    for (size_t e = g; e < end; ++e) Fill(w, m, b0, entries[e].manifold);
    for (ContactRecord& r : w->records) r.view.contact = &r;
    w->contactJoint = ContactJoint{b0, b1, w->records.data(), w->records.data() + w->records.size()};
    // Handles are accepted only while inContacts is set, so it is cleared straight after the
    // callback.
    w->inContacts = true;
    m->contactsProcess(reinterpret_cast<const NewtonJoint*>(&w->contactJoint), w->timestep, 0);
    w->inContacts = false;
    // If either body became dying during the callback, its points are cleared instead of being
    // stored.
    if (b0->dying || b1->dying) {
      for (size_t e = g; e < end; ++e) entries[e].manifold->clearManifold();
    } else {
      Store(w);
    }
    g = end;
  }
  // Leaves no records that a later handle could point at.
  w->records.clear();
}

}  // namespace physics

using namespace physics;

extern "C" {

PHYSICS_API int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world) {
  // The default group is 0 for every world; GetWorld is called only for its check and message.
  GetWorld(world, __func__);
  return 0;
}

PHYSICS_API int NewtonMaterialCreateGroupID(const NewtonWorld* world) {
  World* w = GetWorld(world, __func__);
  // Group ids rise by one per call; an invalid world gets 0, the default group.
  return w ? w->nextGroup++ : 0;
}

PHYSICS_API void NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                                    NewtonOnAABBOverlapFunc aabbOverlap,
                                                    NewtonContactsProcessFunc contactsProcess) {
  if (MaterialPair* m = SetPair(world, id0, id1, __func__)) {
    m->userData = userData;
    m->aabbOverlap = aabbOverlap;
    // A null contactsProcess sends the pair down the path that writes defaults without a callback.
    m->contactsProcess = contactsProcess;
  }
}

PHYSICS_API void NewtonMaterialSetDefaultCollidable(const NewtonWorld* world, int id0, int id1, int state) {
  if (MaterialPair* m = SetPair(world, id0, id1, __func__)) m->collidable = state;
}

PHYSICS_API void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1, float elasticity) {
  if (MaterialPair* m = SetPair(world, id0, id1, __func__)) m->elasticity = elasticity;
}

PHYSICS_API void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1, float softness) {
  if (MaterialPair* m = SetPair(world, id0, id1, __func__)) m->softness = softness;
}

PHYSICS_API void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1, float staticFriction,
                                                  float kineticFriction) {
  if (MaterialPair* m = SetPair(world, id0, id1, __func__)) {
    m->staticFriction = staticFriction;
    m->kineticFriction = kineticFriction;
  }
}

PHYSICS_API void* NewtonMaterialGetMaterialPairUserData(const NewtonMaterial* material) {
  MaterialPair* m = PairOf(material, __func__);
  return m ? m->userData : nullptr;
}

PHYSICS_API NewtonContact* NewtonContactJointGetFirstContact(const NewtonJoint* contactJoint) {
  ContactJoint* j = GetContactJoint(contactJoint, __func__);
  // Skips records already removed during this callback.
  return j ? reinterpret_cast<NewtonContact*>(Next(j->begin, j)) : nullptr;
}

PHYSICS_API NewtonContact* NewtonContactJointGetNextContact(const NewtonJoint* contactJoint, NewtonContact* contact) {
  ContactJoint* j = GetContactJoint(contactJoint, __func__);
  ContactRecord* r = j ? Record(contact, __func__) : nullptr;
  // The given contact must be a live record of this joint; the search starts just after it.
  return r ? reinterpret_cast<NewtonContact*>(Next(r + 1, j)) : nullptr;
}

PHYSICS_API int NewtonContactJointGetContactCount(const NewtonJoint* contactJoint) {
  ContactJoint* j = GetContactJoint(contactJoint, __func__);
  if (!j) return 0;
  int n = 0;
  for (ContactRecord* r = j->begin; r < j->end; ++r) n += r->removed ? 0 : 1;
  return n;
}

PHYSICS_API void NewtonContactJointRemoveContact(const NewtonJoint* contactJoint, NewtonContact* contact) {
  ContactJoint* j = GetContactJoint(contactJoint, __func__);
  ContactRecord* r = j ? Record(contact, __func__) : nullptr;
  // Only marks the record; Store removes the Bullet point after the callback returns.
  if (r) r->removed = true;
}

PHYSICS_API NewtonMaterial* NewtonContactGetMaterial(const NewtonContact* contact) {
  ContactRecord* r = Record(contact, __func__);
  // A contact and its material share one address, the record itself.
  return r ? reinterpret_cast<NewtonMaterial*>(r) : nullptr;
}

PHYSICS_API void NewtonMaterialSetContactElasticity(const NewtonMaterial* material, float elasticity) {
  ContactRecord* r = Record(material, __func__);
  // Non-finite values are ignored; range clamping happens in Write.
  if (r && std::isfinite(elasticity)) r->elasticity = elasticity;
}

PHYSICS_API void NewtonMaterialSetContactSoftness(const NewtonMaterial* material, float softness) {
  ContactRecord* r = Record(material, __func__);
  if (r && std::isfinite(softness)) r->softness = softness;
}

PHYSICS_API void NewtonMaterialSetContactFrictionCoef(const NewtonMaterial* material, float staticFriction,
                                                      float kineticFriction, int index) {
  ContactRecord* r = Record(material, __func__);
  // index chooses one of the two friction directions; Friction later averages both.
  if (!r || index < 0 || index > 1 || !std::isfinite(staticFriction) || !std::isfinite(kineticFriction)) return;
  r->staticFriction[index] = staticFriction;
  r->kineticFriction[index] = kineticFriction;
}

PHYSICS_API void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, float* position,
                                                           float* normal) {
  ContactRecord* r = Record(material, __func__);
  if (!r) return;
  const btManifoldPoint& p = r->Point();
  // The midpoint between the witness points on A and B is reported as the contact position.
  if (position) FromVector((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f, position);
  if (normal) FromVector(r->flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB, normal);
}

PHYSICS_API float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material) {
  ContactRecord* r = Record(material, __func__);
  if (!r) return 0.0f;
  const btManifoldPoint& p = r->Point();
  // g_stepping is non-null here because Record has just succeeded.
  const ContactJoint& j = g_stepping->contactJoint;
  btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
  btVector3 n = r->flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
  // Positive when body1 moves away from body0 along the normal oriented for this joint.
  return (VelocityAt(j.body1, at) - VelocityAt(j.body0, at)).dot(n);
}

PHYSICS_API void NewtonMaterialGetContactForce(const NewtonMaterial* material, float* force) {
  ContactRecord* r = Record(material, __func__);
  if (!r || !force) return;
  // The impulses of the last solved step, as a force on body 0.
  const btManifoldPoint& p = r->Point();
  btVector3 f = (p.m_normalWorldOnB * p.m_appliedImpulse + p.m_lateralFrictionDir1 * p.m_appliedImpulseLateral1 +
                 p.m_lateralFrictionDir2 * p.m_appliedImpulseLateral2) /
                g_stepping->timestep;
  // The force is flipped like the normal, so it stays on the joint's body0 whatever the manifold
  // order.
  FromVector(r->flip ? -f : f, force);
}

PHYSICS_API int NewtonMaterialGetContactFaceAttribute(const NewtonMaterial* material) {
  ContactRecord* r = Record(material, __func__);
  if (!r) return 0;
  const btManifoldPoint& p = r->Point();
  const ContactJoint& j = g_stepping->contactJoint;
  int index0 = r->flip ? p.m_index1 : p.m_index0;
  int index1 = r->flip ? p.m_index0 : p.m_index1;
  // body1 is checked before body0; if neither shape is concave, body1's shape userId is returned.
  if (j.body1->collision->IsConcave()) return FaceAttribute(j.body1->collision, index1);
  if (j.body0->collision->IsConcave()) return FaceAttribute(j.body0->collision, index0);
  return int(j.body1->collision->userId);
}

}  // extern "C"
