// What the physics library's source files share: the objects behind the
// handles and the helpers that convert between the C interface and Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "physics/jointlibrary.h"
#include "physics/physics.h"
#include "physics/src/handles.h"

namespace physics {

class HeightFieldShape;
class DynamicsWorld;
class Dispatcher;
struct Body;
struct Joint;
struct World;

// ---------------------------------------------------------------- conversion

// A matrix of the interface (rows x, y, z, t) as a rigid transform; the axes
// are made orthonormal (scale and shear dropped).
btTransform ToTransform(const float* m);
void FromTransform(const btTransform& t, float* m);
inline btVector3 ToVector(const float* v) { return btVector3(v[0], v[1], v[2]); }
inline btVector3 Min(const btVector3& a, const btVector3& b) {
  btVector3 r = a;
  r.setMin(b);
  return r;
}
inline btVector3 Max(const btVector3& a, const btVector3& b) {
  btVector3 r = a;
  r.setMax(b);
  return r;
}
inline void FromVector(const btVector3& v, float* out) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
}

// ---------------------------------------------------------------- collisions

// A convex polyhedron with outward faces (vertex loops counter-clockwise seen
// from outside) and its mass properties at unit density.
struct Polyhedron {
  std::vector<btVector3> vertices;
  std::vector<std::vector<int>> faces;
  float volume = 0;
  btVector3 centroid{0, 0, 0};
  btMatrix3x3 inertia;  // about the centroid, unit density
};

// Builds the hull of the points; null when it has no volume.
std::unique_ptr<Polyhedron> BuildPolyhedron(const std::vector<btVector3>& points);

struct TreeData {
  std::vector<float> vertices;  // x, y, z per welded vertex
  std::vector<int> indices;     // 3 per triangle
  std::vector<int> attributes;  // 1 per triangle
  bool building = false;
  std::unordered_multimap<uint64_t, int> weld;  // vertex lookup while building
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
};

struct SceneProxy {
  struct Collision* scene = nullptr;
  struct Collision* member = nullptr;
  btTransform matrix;
  int index = -1;  // child index in the scene's compound
  void* handle = nullptr;
};

struct SceneData {
  std::vector<SceneProxy*> proxies;  // by child index
};

struct MassProperties {
  btVector3 inertia{0, 0, 0};  // principal moments per unit mass
  btVector3 origin{0, 0, 0};   // centre of mass in the collision's space
  float volume = 0;
};

struct Collision {
  int kind = NEWTON_COLLISION_NULL;
  unsigned userId = 0;
  int refs = 1;
  void* handle = nullptr;

  bool hasOffset = false;
  btTransform offset = btTransform::getIdentity();
  float dims[3] = {0, 0, 0};  // box sizes, sphere radii, or radius and height

  std::unique_ptr<btCollisionShape> core;    // in the collision's own frame
  std::unique_ptr<btCompoundShape> placed;   // core at offset, when there is one
  btCollisionShape* shape = nullptr;         // what bodies and parents use

  std::vector<btVector3> hullPoints;         // convex hull: its vertices
  float tolerance = 0;
  std::vector<Collision*> children;          // compound members (referenced)
  std::unique_ptr<TreeData> tree;
  HeightFieldShape* heightField = nullptr;   // == core for height fields
  std::unique_ptr<SceneData> scene;

  std::vector<Body*> users;                  // bodies built on it
  Collision* scaledFrom = nullptr;           // held: the collision this one stretches

  // Convex kinds, in the core's frame; primitives of one kind and size share
  // theirs.
  mutable std::shared_ptr<const Polyhedron> polyhedron;
  mutable std::unique_ptr<MassProperties> mass;

  bool IsConvex() const { return kind >= NEWTON_COLLISION_BOX && kind <= NEWTON_COLLISION_CONVEX_HULL; }
  bool IsConcave() const { return kind == NEWTON_COLLISION_TREE || kind == NEWTON_COLLISION_HEIGHT_FIELD; }
  const btConvexShape* Convex() const { return static_cast<const btConvexShape*>(core.get()); }
  ~Collision();
};

Collision* GetCollision(const void* handle, const char* fn);
// Sets core (and the placed wrapper when there is an offset) and registers
// the handle.
NewtonCollision* Publish(Collision* c);
void Retain(Collision* c);
void Release(Collision* c);
const Polyhedron* PolyhedronOf(const Collision* c);
const MassProperties& MassOf(const Collision* c);
// Attribute of the triangle index that Bullet reports for a face of c.
int FaceAttribute(const Collision* c, int triangleIndex);

// Constructors shared by the interface and the deserializer. Offsets may be
// null. They return null for bad parameters.
Collision* MakeNull();
Collision* MakeBox(float dx, float dy, float dz, int id, const btTransform* offset);
Collision* MakeSphere(float rx, float ry, float rz, int id, const btTransform* offset);
Collision* MakeRound(int kind, float radius, float height, int id, const btTransform* offset);
Collision* MakeHull(const std::vector<btVector3>& points, float tolerance, int id, const btTransform* offset);
Collision* MakeCompound(const std::vector<Collision*>& members, int id);
Collision* MakeTree(int id);
void TreeBegin(Collision* tree);
void TreeAddTriangle(Collision* tree, const btVector3& a, const btVector3& b, const btVector3& c, int attribute);
void TreeEnd(Collision* tree);
Collision* MakeHeightField(int width, int height, int diagonals, const uint16_t* elevation, const uint8_t* attributes,
                           float horizontalScale, float verticalScale, int id);
Collision* MakeScene(int id);
SceneProxy* AddProxy(Collision* scene, Collision* member, const btTransform& matrix);
// Member i placed at matrices[i], for every i, with the scene's search tree
// built over them in one pass (see SceneCompound).
std::vector<SceneProxy*> AddProxies(Collision* scene, const std::vector<Collision*>& members,
                                    const std::vector<btTransform>& matrices);
void RemoveProxy(SceneProxy* proxy);
// Refreshes the broadphase boxes of the bodies built on a collision.
void RefreshUsers(Collision* c);
// A new collision: c stretched by s along the axes of its own space (its
// offset included), for a body whose matrix carries that scale. Convex
// kinds become hulls, compounds and trees keep their kind; null when c
// does not stretch (null, height field and scene collisions, a tree being
// built) or the result is degenerate.
Collision* ScaledCopy(Collision* c, const btVector3& s);

// ---------------------------------------------------------------- materials

struct MaterialPair {
  int collidable = 1;
  float elasticity = 0.4f;
  float softness = 0.1f;
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
  void* userData = nullptr;
  NewtonOnAABBOverlapFunc aabbOverlap = nullptr;
  NewtonContactsProcessFunc contactsProcess = nullptr;
};

struct ContactRecord;
// What a NewtonMaterial handle points at: a group pair during the pair test,
// or one contact during the contacts callback.
struct MaterialView {
  MaterialPair* pair = nullptr;
  ContactRecord* contact = nullptr;
};

struct ContactRecord {
  MaterialView view;  // first: the contact, its material and the record share an address
  btPersistentManifold* manifold = nullptr;
  int point = 0;
  bool flip = false;  // the manifold's body 0 is the joint's body 1
  bool removed = false;
  float elasticity = 0, softness = 0;
  float staticFriction[2] = {0, 0}, kineticFriction[2] = {0, 0};
  // Position, normal, speed, force and attribute are read from the manifold
  // point when asked for.
  const btManifoldPoint& Point() const { return manifold->getContactPoint(point); }
};

// The contact joint handed to a contacts callback.
struct ContactJoint {
  Body* body0 = nullptr;
  Body* body1 = nullptr;
  ContactRecord* begin = nullptr;
  ContactRecord* end = nullptr;
};

// ---------------------------------------------------------------- bodies

struct Body {
  World* world = nullptr;
  void* handle = nullptr;
  uint32_t serial = 0;
  // The collision the body was given (held), and the one it uses: the same,
  // or the body's own copy stretched by the scale of its matrix.
  Collision* source = nullptr;
  Collision* collision = nullptr;
  btVector3 scale{1, 1, 1};
  std::vector<Collision*> retired;  // replaced collisions the rigid body may still use
  void* userData = nullptr;
  NewtonSetTransformFunc transformCallback = nullptr;
  NewtonApplyForceAndTorqueFunc forceCallback = nullptr;
  int group = 0;

  float mass = 0;
  btVector3 inertia{0, 0, 0};
  btVector3 com{0, 0, 0};         // centre of mass asked for, body space
  btVector3 appliedCom{0, 0, 0};  // the one the rigid body's frame sits at
  btVector3 force{0, 0, 0}, torque{0, 0, 0};

  std::unique_ptr<btCompoundShape> wrapper;  // collision shifted by -appliedCom
  std::unique_ptr<btRigidBody> rb;

  bool inWorld = false;
  bool dying = false;
  bool structureDirty = false;
  bool autoSleep = true;
  bool ccd = false;
  bool wasActive = false;
  float linearDamping = 0.1f;
  float angularDamping = 0.1f;
  int dynamicIndex = -1;
  Body* prev = nullptr;
  Body* next = nullptr;
  std::vector<Joint*> joints;

  bool Dynamic() const { return mass > 0; }
  // The body's origin (not its centre of mass) in world space.
  btTransform Origin() const;
  void SetOrigin(const btTransform& t);
};

Body* GetBody(const void* handle, const char* fn);
Body* BodyOf(const btCollisionObject* o);
inline NewtonBody* HandleOf(const Body* b) { return b ? static_cast<NewtonBody*>(b->handle) : nullptr; }
// Rebuilds the rigid body after a change of mass, centre of mass or
// collision (deferred to the end of the step while the world steps).
void ApplyStructure(Body* b);
void RequestStructure(Body* b);
void DestroyBodyNow(Body* b);
void WakeUp(Body* b);

// ---------------------------------------------------------------- joints

enum class JointKind { kUser, kBall, kHinge, kSlider };

struct JointRow {
  btVector3 pivot0, pivot1, dir;
  float stiffness = 1;
};

struct Joint {
  JointKind kind = JointKind::kUser;
  World* world = nullptr;
  void* handle = nullptr;
  Body* child = nullptr;
  Body* parent = nullptr;
  void* userData = nullptr;
  int collisionState = 0;
  bool inWorld = false;
  bool dying = false;
  std::unique_ptr<btTypedConstraint> constraint;

  // User joint.
  NewtonUserBilateralFunc submit = nullptr;
  int maxDOF = 6;
  float rowStiffness = 1;
  std::vector<JointRow> rows;

  // Library joints: the pin-and-pivot frame in each body's centre-of-mass
  // frame at creation, and the limits.
  btTransform frameChild, frameParent;
  float cone = -1;  // < 0: free
  bool twistLimited = false;
  float limitMin = 0, limitMax = 0;
  bool limitsEnabled = false;
};

Joint* GetJoint(const void* handle, const char* fn);
Joint* NewJoint(World* w, JointKind kind, Body* child, Body* parent);
void AddJointToWorld(Joint* j);
void RemoveJointFromWorld(Joint* j);
void DestroyJointNow(Joint* j);
void DestroyJoint(Joint* j);
// Replaces a library joint's constraint (limits changed).
void RebuildConstraint(Joint* j);
btTypedConstraint* MakeUserConstraint(Joint* j);
bool JointBlocksCollision(const Body* a, const Body* b);

// ---------------------------------------------------------------- worlds

struct World {
  void* handle = nullptr;
  void* userData = nullptr;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> dynamics;
  std::recursive_mutex lock;
  int lockDepth = 0;

  btVector3 sizeMin{-1e6f, -1e6f, -1e6f}, sizeMax{1e6f, 1e6f, 1e6f};
  int solverModel = 1;
  int nextGroup = 1;
  std::map<uint64_t, MaterialPair> pairs;
  MaterialPair* defaultPair = nullptr;

  Body* first = nullptr;
  Body* last = nullptr;
  int bodyCount = 0;
  uint32_t nextSerial = 1;
  std::vector<Body*> dynamicBodies;
  std::vector<Joint*> joints;

  bool inUpdate = false;
  float timestep = 1.0f / 60.0f;
  std::vector<Body*> pendingAdd, pendingStructure, pendingDestroy;
  std::vector<Joint*> pendingJointAdd, pendingJointDestroy;

  // Callback scopes (valid while the flags are set).
  Joint* submitting = nullptr;  // user joint whose rows are being submitted
  bool inPairTest = false;
  bool inContacts = false;
  MaterialView pairView;
  ContactJoint contactJoint;
  std::vector<ContactRecord> records;

  MaterialPair* Pair(int a, int b);
};

World* GetWorld(const void* handle, const char* fn);
// The world whose step is running, or null.
extern World* g_stepping;
inline World* SteppingWorld() { return g_stepping; }
void AddToWorld(Body* b);
void RemoveFromWorld(Body* b);
// Contact stage and joint rows, between collision detection and solving.
void ProcessContacts(World* w);
void SubmitJoints(World* w);

}  // namespace physics
