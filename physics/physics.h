/*
 * The physics library: rigid bodies, collisions, contacts, queries and user
 * joints behind a flat C interface. The engine loads libphysics.so by name at
 * its first world creation and binds every function of PHYSICS_FUNCTIONS by
 * name; tests and tools may also link it directly.
 *
 * Conventions:
 *  - handles (worlds, bodies, collisions, joints, scene proxies) are opaque;
 *    a handle that was destroyed, or one of the wrong kind, is never
 *    dereferenced: the call writes a line to stderr and does nothing (getters
 *    return 0 and leave their outputs alone);
 *  - contact and material handles handed to a callback are valid only inside
 *    that callback;
 *  - a matrix is 16 floats in the row order of the engine's TMat4: rows x, y,
 *    z (the axes) and t (the translation), points are row vectors on the left;
 *    the rotation part is made orthonormal on the way in;
 *  - angles and angular velocities are radians; vectors are 3 floats, planes
 *    4 floats (nx, ny, nz, d with n·p + d = 0);
 *  - one call of NewtonUpdate advances exactly one step of the given length;
 *    worlds have no gravity: forces come from the bodies' force callbacks;
 *  - callbacks run on the calling thread during NewtonUpdate or the query
 *    that asks for them; thread indices are always 0;
 *  - destroying a body or joint, creating one, or changing a body's mass,
 *    centre of mass or collision from inside a callback of NewtonUpdate takes
 *    effect at the end of the step (a destroyed handle is stale at once);
 *  - the library is single-threaded.
 * Where the behaviour approximates the original library, physics/approximations.h
 * says how.
 */
#ifndef THORNBEAM_PHYSICS_H
#define THORNBEAM_PHYSICS_H

#ifdef __cplusplus
extern "C" {
#endif

#define PHYSICS_API __attribute__((visibility("default")))

/* Opaque handles. */
typedef struct NewtonWorld NewtonWorld;
typedef struct NewtonBody NewtonBody;
typedef struct NewtonCollision NewtonCollision;
typedef struct NewtonJoint NewtonJoint;
typedef struct NewtonMaterial NewtonMaterial;
typedef struct NewtonContact NewtonContact;
typedef struct NewtonSceneProxy NewtonSceneProxy;

/* Collision kinds, as NewtonCollisionGetInfo reports them. */
enum {
  NEWTON_COLLISION_NULL = 0,
  NEWTON_COLLISION_BOX = 1,
  NEWTON_COLLISION_SPHERE = 2,
  NEWTON_COLLISION_CYLINDER = 3,
  NEWTON_COLLISION_CHAMFER_CYLINDER = 4,
  NEWTON_COLLISION_CAPSULE = 5,
  NEWTON_COLLISION_CONE = 6,
  NEWTON_COLLISION_CONVEX_HULL = 7,
  NEWTON_COLLISION_COMPOUND = 8,
  NEWTON_COLLISION_TREE = 9,
  NEWTON_COLLISION_HEIGHT_FIELD = 10,
  NEWTON_COLLISION_SCENE = 11
};

/* A height field: width × height unsigned 16-bit samples, row after row with
 * x fastest; sample (x, z) stands at (x·horizontalScale, s·verticalScale,
 * z·horizontalScale) in the collision's space, so the origin is the corner of
 * sample (0, 0). One attribute byte per sample names the face attribute of
 * the cell whose lowest corner it is. The two arrays belong to the collision
 * and may be written in place: collision and queries read them as they are. */
typedef struct NewtonHeightFieldCollisionParam {
  int width;
  int height;
  int gridsDiagonals; /* 0: cells split from (x, z) to (x+1, z+1); 1: the other diagonal */
  float horizontalScale;
  float verticalScale;
  unsigned short* elevation;
  unsigned char* attributes;
} NewtonHeightFieldCollisionParam;

typedef struct NewtonCollisionInfoRecord {
  float offsetMatrix[16]; /* the collision's placement in its own space */
  int collisionType;      /* NEWTON_COLLISION_* */
  int referenceCount;
  int collisionUserID; /* the shape id given at creation */
  union {
    struct { float x, y, z; } box;                 /* full sizes */
    struct { float r0, r1, r2; } sphere;           /* radii */
    struct { float radius, height; } cylinder;     /* cylinder, chamfer cylinder, capsule, cone */
    struct { int vertexCount, vertexStrideInBytes; const float* vertex; } convexHull;
    struct { int childrenCount; } compound;
    struct { int vertexCount, faceCount; } tree;
    NewtonHeightFieldCollisionParam heightField;
    struct { int proxyCount; } scene;
    float paramArray[32];
  } param;
} NewtonCollisionInfoRecord;

/* One contact of NewtonWorldConvexCast. */
typedef struct NewtonWorldConvexCastReturnInfo {
  float point[4];     /* contact point in world space at the time of impact (w = 1) */
  float normal[4];    /* unit normal pointing from the hit body towards the cast shape (w = 0) */
  float penetration;  /* 0 for a hit ahead; the overlap depth for a touch at hitParam 0 */
  float hitParam;     /* fraction of the sweep at which this contact is reached */
  int contactID;      /* face attribute of the hit face; the collision's user id for convex ones */
  const NewtonBody* hitBody;
} NewtonWorldConvexCastReturnInfo;

/* Parameters of a hinge or slider motor update; no call of this library
 * takes it, it is published for hosts that mirror the original's records. */
typedef struct NewtonHingeSliderUpdateDesc {
  float accel;
  float minFriction;
  float maxFriction;
  float timestep;
} NewtonHingeSliderUpdateDesc;

/* Callbacks. */
/* Called once per step for every awake body with mass: add forces and torques here. */
typedef void (*NewtonApplyForceAndTorqueFunc)(const NewtonBody* body, float timestep, int threadIndex);
/* Called after a step for every body that moved in it, with its new matrix. */
typedef void (*NewtonSetTransformFunc)(const NewtonBody* body, const float* matrix, int threadIndex);
/* Buoyancy: write the fluid plane for one convex piece; return 0 for no fluid. */
typedef int (*NewtonGetBuoyancyPlaneFunc)(int collisionID, void* context, const float* globalSpaceMatrix,
                                          float* globalSpacePlane);
/* Pair test, asked every step for every pair whose boxes touch: 0 means no contact this step. */
typedef int (*NewtonOnAABBOverlapFunc)(const NewtonMaterial* material, const NewtonBody* body0,
                                       const NewtonBody* body1, int threadIndex);
/* All contacts of one touching pair, between collision detection and solving; the result is ignored. */
typedef int (*NewtonContactsProcessFunc)(const NewtonJoint* contactJoint, float timestep, int threadIndex);
typedef void (*NewtonBodyIteratorFunc)(const NewtonBody* body, void* userData);
/* One face of a collision: vertexCount points of 3 floats each, in world space. */
typedef void (*NewtonCollisionIteratorFunc)(void* userData, int vertexCount, const float* faceArray, int faceId);
/* World ray cast hit, nearest first: return the new end of the ray as a fraction (1 keeps all). */
typedef float (*NewtonWorldRayFilterFunc)(const NewtonBody* body, const float* hitNormal, int collisionID,
                                          void* userData, float intersectParam);
/* Ray and convex cast prefilter: 0 skips the body. */
typedef unsigned (*NewtonWorldRayPrefilterFunc)(const NewtonBody* body, const NewtonCollision* collision,
                                                void* userData);
/* Serialisation output: called with consecutive pieces of the record. */
typedef void (*NewtonSerializeFunc)(void* serializeHandle, const void* buffer, int size);
/* Serialisation input: fill buffer with exactly size bytes and return how many were read. */
typedef int (*NewtonDeserializeFunc)(void* serializeHandle, void* buffer, int size);
/* User joint: submit this step's rows. */
typedef void (*NewtonUserBilateralFunc)(const NewtonJoint* userJoint, float timestep, int threadIndex);
typedef void (*NewtonUserBilateralGetInfoFunc)(const NewtonJoint* userJoint, void* info);

/*
 * Every function of the library, once: X(result, name, (parameters)).
 * The engine binds these names at run time (see engine/scene/physics_binding.h).
 */
#define PHYSICS_FUNCTIONS_WORLD(X)                                                                                 \
  X(NewtonWorld*, NewtonCreate, (void))                             /* new world: no gravity, one thread */      \
  X(void, NewtonDestroy, (const NewtonWorld* world))                /* destroys its bodies and joints too */     \
  X(void, NewtonSetWorldSize, (const NewtonWorld* world, const float* minPoint, const float* maxPoint)) /* bodies leaving it freeze */ \
  X(void, NewtonSetSolverModel, (const NewtonWorld* world, int model)) /* 0 exact, 1 adaptive, n: n passes */ \
  X(void, NewtonSetFrictionModel, (const NewtonWorld* world, int model)) /* accepted, no effect */               \
  X(void, NewtonSetPlatformArchitecture, (const NewtonWorld* world, int mode)) /* accepted, no effect */         \
  X(void, NewtonSetThreadsCount, (const NewtonWorld* world, int threads)) /* accepted; always one thread */     \
  X(int, NewtonGetThreadsCount, (const NewtonWorld* world))         /* 1 */                                      \
  X(void, NewtonUpdate, (const NewtonWorld* world, float timestep)) /* exactly one step of timestep seconds */  \
  X(void, NewtonInvalidateCache, (const NewtonWorld* world))        /* forget every cached contact */           \
  X(void, NewtonWorldCriticalSectionLock, (const NewtonWorld* world))   /* recursive world lock */              \
  X(void, NewtonWorldCriticalSectionUnlock, (const NewtonWorld* world)) /* releases one lock */                  \
  X(void, NewtonWorldSetUserData, (const NewtonWorld* world, void* userData)) /* host pointer */                \
  X(void*, NewtonWorldGetUserData, (const NewtonWorld* world))      /* host pointer */                           \
  X(int, NewtonWorldGetBodyCount, (const NewtonWorld* world))       /* bodies alive in the world */             \
  X(NewtonBody*, NewtonWorldGetFirstBody, (const NewtonWorld* world)) /* in creation order, 0 at the end */    \
  X(NewtonBody*, NewtonWorldGetNextBody, (const NewtonWorld* world, const NewtonBody* body)) /* next or 0 */     \
  X(void, NewtonWorldForEachBodyInAABBDo, (const NewtonWorld* world, const float* p0, const float* p1, NewtonBodyIteratorFunc callback, void* userData)) /* bodies whose box meets p0..p1 */

#define PHYSICS_FUNCTIONS_MATERIAL(X)                                                                              \
  X(int, NewtonMaterialGetDefaultGroupID, (const NewtonWorld* world)) /* group of new bodies (0) */             \
  X(int, NewtonMaterialCreateGroupID, (const NewtonWorld* world))   /* a new material group */                   \
  X(void, NewtonMaterialSetCollisionCallback, (const NewtonWorld* world, int id0, int id1, void* userData, NewtonOnAABBOverlapFunc aabbOverlap, NewtonContactsProcessFunc contactsProcess)) /* pair test and contacts callback of a group pair */ \
  X(void, NewtonMaterialSetDefaultCollidable, (const NewtonWorld* world, int id0, int id1, int state)) /* 0: the groups never collide */ \
  X(void, NewtonMaterialSetDefaultElasticity, (const NewtonWorld* world, int id0, int id1, float elasticity)) /* initial contact elasticity */ \
  X(void, NewtonMaterialSetDefaultSoftness, (const NewtonWorld* world, int id0, int id1, float softness)) /* initial contact softness */ \
  X(void, NewtonMaterialSetDefaultFriction, (const NewtonWorld* world, int id0, int id1, float staticFriction, float kineticFriction)) /* initial friction */ \
  X(void*, NewtonMaterialGetMaterialPairUserData, (const NewtonMaterial* material)) /* userData of the group pair */ \
  X(NewtonContact*, NewtonContactJointGetFirstContact, (const NewtonJoint* contactJoint)) /* 0 when none */     \
  X(NewtonContact*, NewtonContactJointGetNextContact, (const NewtonJoint* contactJoint, NewtonContact* contact)) /* 0 after the last */ \
  X(int, NewtonContactJointGetContactCount, (const NewtonJoint* contactJoint)) /* contacts not removed */       \
  X(void, NewtonContactJointRemoveContact, (const NewtonJoint* contactJoint, NewtonContact* contact)) /* drops it from this step */ \
  X(NewtonMaterial*, NewtonContactGetMaterial, (const NewtonContact* contact)) /* the contact's material */    \
  X(void, NewtonMaterialSetContactElasticity, (const NewtonMaterial* material, float elasticity)) /* restitution 0..1 */ \
  X(void, NewtonMaterialSetContactSoftness, (const NewtonMaterial* material, float softness)) /* 0 stiff .. 1 soft */ \
  X(void, NewtonMaterialSetContactFrictionCoef, (const NewtonMaterial* material, float staticFriction, float kineticFriction, int index)) /* friction of direction index (0, 1) */ \
  X(void, NewtonMaterialGetContactPositionAndNormal, (const NewtonMaterial* material, float* position, float* normal)) /* world space; normal from body 1 to body 0 */ \
  X(float, NewtonMaterialGetContactNormalSpeed, (const NewtonMaterial* material)) /* closing speed, > 0 approaching */ \
  X(void, NewtonMaterialGetContactForce, (const NewtonMaterial* material, float* force)) /* on body 0, from the last solved step */ \
  X(int, NewtonMaterialGetContactFaceAttribute, (const NewtonMaterial* material)) /* face attribute of the tree or height field face */

#define PHYSICS_FUNCTIONS_BODY(X)                                                                                  \
  X(NewtonBody*, NewtonCreateBody, (const NewtonWorld* world, const NewtonCollision* collision, const float* matrix)) /* static (mass 0); matrix may be 0 */ \
  X(void, NewtonDestroyBody, (const NewtonWorld* world, const NewtonBody* body)) /* and the joints on it */       \
  X(NewtonWorld*, NewtonBodyGetWorld, (const NewtonBody* body))     /* the body's world */                       \
  X(void, NewtonBodySetUserData, (const NewtonBody* body, void* userData)) /* host pointer */                    \
  X(void*, NewtonBodyGetUserData, (const NewtonBody* body))         /* host pointer */                           \
  X(void, NewtonBodySetTransformCallback, (const NewtonBody* body, NewtonSetTransformFunc callback)) /* after each step it moved */ \
  X(void, NewtonBodySetForceAndTorqueCallback, (const NewtonBody* body, NewtonApplyForceAndTorqueFunc callback)) /* before each step it is awake */ \
  X(void, NewtonBodySetMaterialGroupID, (const NewtonBody* body, int id)) /* material group */                  \
  X(int, NewtonBodyGetMaterialGroupID, (const NewtonBody* body))    /* material group */                         \
  X(void, NewtonBodySetMatrix, (const NewtonBody* body, const float* matrix)) /* teleport; wakes it */          \
  X(void, NewtonBodyGetMatrix, (const NewtonBody* body, float* matrix)) /* the body's origin, not its centre of mass */ \
  X(void, NewtonBodySetMassMatrix, (const NewtonBody* body, float mass, float Ixx, float Iyy, float Izz)) /* mass 0: static */ \
  X(void, NewtonBodyGetMassMatrix, (const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz)) /* as set */ \
  X(void, NewtonBodySetCentreOfMass, (const NewtonBody* body, const float* com)) /* in the body's space */        \
  X(void, NewtonBodyGetCentreOfMass, (const NewtonBody* body, float* com)) /* in the body's space */             \
  X(void, NewtonBodySetCollision, (const NewtonBody* body, const NewtonCollision* collision)) /* replaces the shape */ \
  X(NewtonCollision*, NewtonBodyGetCollision, (const NewtonBody* body)) /* no reference added */                \
  X(void, NewtonBodyAddForce, (const NewtonBody* body, const float* force)) /* at the centre of mass, this step */ \
  X(void, NewtonBodyAddTorque, (const NewtonBody* body, const float* torque)) /* world space, this step */       \
  X(void, NewtonBodySetForce, (const NewtonBody* body, const float* force)) /* replaces this step's force */     \
  X(void, NewtonBodySetTorque, (const NewtonBody* body, const float* torque)) /* replaces this step's torque */   \
  X(void, NewtonBodySetVelocity, (const NewtonBody* body, const float* velocity)) /* of the centre of mass */     \
  X(void, NewtonBodyGetVelocity, (const NewtonBody* body, float* velocity)) /* of the centre of mass */          \
  X(void, NewtonBodySetOmega, (const NewtonBody* body, const float* omega)) /* world space, rad/s */             \
  X(void, NewtonBodyGetOmega, (const NewtonBody* body, float* omega)) /* world space, rad/s */                   \
  X(void, NewtonBodySetLinearDamping, (const NewtonBody* body, float damping)) /* fraction lost per second */    \
  X(float, NewtonBodyGetLinearDamping, (const NewtonBody* body))    /* fraction lost per second */               \
  X(void, NewtonBodySetAngularDamping, (const NewtonBody* body, const float* damping)) /* 3 values, averaged */    \
  X(void, NewtonBodySetAutoSleep, (const NewtonBody* body, int state)) /* 0: never falls asleep by itself */     \
  X(int, NewtonBodyGetAutoSleep, (const NewtonBody* body))          /* auto-sleep state */                        \
  X(void, NewtonBodySetFreezeState, (const NewtonBody* body, int state)) /* 1 puts it to sleep, 0 wakes it */   \
  X(int, NewtonBodyGetFreezeState, (const NewtonBody* body))        /* 1 while asleep or static */                \
  X(int, NewtonBodyGetSleepState, (const NewtonBody* body))         /* 1 while asleep or static */                \
  X(void, NewtonBodySetContinuousCollisionMode, (const NewtonBody* body, unsigned state)) /* 1: swept against tunnelling */ \
  X(int, NewtonBodyGetContinuousCollisionMode, (const NewtonBody* body)) /* continuous collision state */         \
  X(void, NewtonBodyGetAABB, (const NewtonBody* body, float* p0, float* p1)) /* world box of its collision */     \
  X(void, NewtonBodyAddBuoyancyForce, (const NewtonBody* body, float fluidDensity, float fluidLinearViscosity, float fluidAngularViscosity, const float* gravityVector, NewtonGetBuoyancyPlaneFunc buoyancyPlane, void* context)) /* from the submerged volume; call in the force callback */

#define PHYSICS_FUNCTIONS_COLLISION(X)                                                                             \
  X(NewtonCollision*, NewtonCreateNull, (const NewtonWorld* world)) /* touches nothing */                        \
  X(NewtonCollision*, NewtonCreateBox, (const NewtonWorld* world, float dx, float dy, float dz, int shapeID, const float* offsetMatrix)) /* full sizes; offset may be 0 */ \
  X(NewtonCollision*, NewtonCreateSphere, (const NewtonWorld* world, float radiusX, float radiusY, float radiusZ, int shapeID, const float* offsetMatrix)) /* sphere or ellipsoid */ \
  X(NewtonCollision*, NewtonCreateCylinder, (const NewtonWorld* world, float radius, float height, int shapeID, const float* offsetMatrix)) /* along local x */ \
  X(NewtonCollision*, NewtonCreateChamferCylinder, (const NewtonWorld* world, float radius, float height, int shapeID, const float* offsetMatrix)) /* disc with rounded rim, along x */ \
  X(NewtonCollision*, NewtonCreateCapsule, (const NewtonWorld* world, float radius, float height, int shapeID, const float* offsetMatrix)) /* along x, height includes the caps */ \
  X(NewtonCollision*, NewtonCreateCone, (const NewtonWorld* world, float radius, float height, int shapeID, const float* offsetMatrix)) /* along x, apex at +height/2 */ \
  X(NewtonCollision*, NewtonCreateConvexHull, (const NewtonWorld* world, int count, const float* vertexCloud, int strideInBytes, float tolerance, int shapeID, const float* offsetMatrix)) /* 0 when flat or too few points */ \
  X(NewtonCollision*, NewtonCreateCompoundCollision, (const NewtonWorld* world, int count, NewtonCollision* const* collisionArray, int shapeID)) /* of convex members; 0 on a bad member */ \
  X(NewtonCollision*, NewtonCreateTreeCollision, (const NewtonWorld* world, int shapeID)) /* empty triangle mesh, static only */ \
  X(void, NewtonTreeCollisionBeginBuild, (const NewtonCollision* tree)) /* starts (over) a face list */          \
  X(void, NewtonTreeCollisionAddFace, (const NewtonCollision* tree, int vertexCount, const float* vertexPtr, int strideInBytes, int faceAttribute)) /* one convex face */ \
  X(void, NewtonTreeCollisionEndBuild, (const NewtonCollision* tree, int optimize)) /* builds the search tree */  \
  X(int, NewtonTreeCollisionGetVertexListIndexListInAABB, (const NewtonCollision* tree, const float* p0, const float* p1, const float** vertexArray, int* vertexCount, int* vertexStrideInBytes, int* indexList, int maxFaceCount, int* faceAttribute)) /* triangles meeting the box; indexList holds 3 per face */ \
  X(NewtonCollision*, NewtonCreateHeightFieldCollision, (const NewtonWorld* world, int width, int height, int gridsDiagonals, const unsigned short* elevationMap, const unsigned char* attributeMap, float horizontalScale, float verticalScale, int shapeID)) /* copies both arrays */ \
  X(NewtonCollision*, NewtonCreateSceneCollision, (const NewtonWorld* world, int shapeID)) /* static set of placed collisions */ \
  X(NewtonSceneProxy*, NewtonSceneCollisionCreateProxy, (NewtonCollision* scene, NewtonCollision* collision, const float* matrix)) /* places a collision */ \
  X(int, NewtonSceneCollisionCreateProxies, (NewtonCollision* scene, NewtonCollision* collision, int count, const float* matrices, NewtonSceneProxy** proxies)) /* places count copies at once (16 floats of matrix each, proxies written to proxies when given), the scene's search tree built over them in one pass; the number placed */ \
  X(void, NewtonSceneCollisionDestroyProxy, (NewtonCollision* scene, NewtonSceneProxy* proxy)) /* removes it */  \
  X(void, NewtonSceneProxySetMatrix, (NewtonSceneProxy* proxy, const float* matrix)) /* moves it */              \
  X(void, NewtonSceneProxyGetMatrix, (NewtonSceneProxy* proxy, float* matrix)) /* its placement */               \
  X(void, NewtonSceneCollisionOptimize, (NewtonCollision* scene)) /* refits the scene and its bodies' boxes */   \
  X(void, NewtonCollisionMakeUnique, (const NewtonWorld* world, const NewtonCollision* collision)) /* collisions are never shared; no effect */ \
  X(void, NewtonAddCollisionReference, (const NewtonCollision* collision)) /* one more owner */                  \
  X(void, NewtonReleaseCollision, (const NewtonWorld* world, const NewtonCollision* collision)) /* one owner less; freed at 0 */ \
  X(void, NewtonCollisionSerialize, (const NewtonWorld* world, const NewtonCollision* collision, NewtonSerializeFunc serializeFunction, void* serializeHandle)) /* writes one versioned record */ \
  X(NewtonCollision*, NewtonCreateCollisionFromSerialization, (const NewtonWorld* world, NewtonDeserializeFunc deserializeFunction, void* serializeHandle)) /* reads one record; 0 on anything else */ \
  X(void, NewtonCollisionGetInfo, (const NewtonCollision* collision, NewtonCollisionInfoRecord* info)) /* kind and parameters */ \
  X(void, NewtonCollisionSetUserID, (const NewtonCollision* collision, unsigned id)) /* the shape id */            \
  X(unsigned, NewtonCollisionGetUserID, (const NewtonCollision* collision)) /* the shape id */                    \
  X(void, NewtonCollisionCalculateAABB, (const NewtonCollision* collision, const float* matrix, float* p0, float* p1)) /* box when placed at matrix */ \
  X(void, NewtonCollisionForEachPolygonDo, (const NewtonCollision* collision, const float* matrix, NewtonCollisionIteratorFunc callback, void* userData)) /* every face, placed at matrix */ \
  X(void, NewtonConvexCollisionCalculateInertialMatrix, (const NewtonCollision* collision, float* inertia, float* origin)) /* principal inertia per unit mass and centre of mass */ \
  X(float, NewtonConvexCollisionCalculateVolume, (const NewtonCollision* collision)) /* volume of a convex or compound collision */

#define PHYSICS_FUNCTIONS_QUERY(X)                                                                                 \
  X(float, NewtonCollisionRayCast, (const NewtonCollision* collision, const float* p0, const float* p1, float* normal, int* attribute)) /* fraction of the nearest hit in the collision's space; > 1 for none */ \
  X(int, NewtonCollisionCollide, (const NewtonWorld* world, int maxSize, const NewtonCollision* collisionA, const float* matrixA, const NewtonCollision* collisionB, const float* matrixB, float* contacts, float* normals, float* penetration, int threadIndex)) /* contact count; normals from B to A */ \
  X(void, NewtonWorldRayCast, (const NewtonWorld* world, const float* p0, const float* p1, NewtonWorldRayFilterFunc filter, void* userData, NewtonWorldRayPrefilterFunc prefilter)) /* hits nearest first */ \
  X(int, NewtonWorldConvexCast, (const NewtonWorld* world, const float* matrix, const float* target, const NewtonCollision* shape, float* hitParam, void* userData, NewtonWorldRayPrefilterFunc prefilter, NewtonWorldConvexCastReturnInfo* info, int maxContactsCount, int threadIndex)) /* contacts sorted by hitParam */

#define PHYSICS_FUNCTIONS_JOINT(X)                                                                                 \
  X(NewtonJoint*, NewtonConstraintCreateUserJoint, (const NewtonWorld* world, int maxDOF, NewtonUserBilateralFunc submitConstraint, NewtonUserBilateralGetInfoFunc getInfo, const NewtonBody* childBody, const NewtonBody* parentBody)) /* rows submitted every step; parent 0 is the world */ \
  X(void, NewtonUserJointAddLinearRow, (const NewtonJoint* joint, const float* pivot0, const float* pivot1, const float* dir)) /* keeps (pivot0 - pivot1)·dir at 0; world space */ \
  X(void, NewtonUserJointSetRowStiffness, (const NewtonJoint* joint, float stiffness)) /* of the next rows: 1 hard .. 0 loose */ \
  X(void, NewtonJointSetUserData, (const NewtonJoint* joint, void* userData)) /* host pointer */                   \
  X(void*, NewtonJointGetUserData, (const NewtonJoint* joint))      /* host pointer */                            \
  X(NewtonBody*, NewtonJointGetBody0, (const NewtonJoint* joint))   /* child, or body 0 of a contact joint */     \
  X(NewtonBody*, NewtonJointGetBody1, (const NewtonJoint* joint))   /* parent (0 for the world), or body 1 */      \
  X(void, NewtonJointSetCollisionState, (const NewtonJoint* joint, int state)) /* 1: the two bodies still collide */ \
  X(int, NewtonJointGetCollisionState, (const NewtonJoint* joint))  /* default 0 */                               \
  X(void, NewtonDestroyJoint, (const NewtonWorld* world, const NewtonJoint* joint)) /* any joint kind */

#define PHYSICS_FUNCTIONS(X)         \
  PHYSICS_FUNCTIONS_WORLD(X)         \
  PHYSICS_FUNCTIONS_MATERIAL(X)      \
  PHYSICS_FUNCTIONS_BODY(X)          \
  PHYSICS_FUNCTIONS_COLLISION(X)     \
  PHYSICS_FUNCTIONS_QUERY(X)         \
  PHYSICS_FUNCTIONS_JOINT(X)

/* A program that binds the names at run time defines PHYSICS_NO_PROTOTYPES
 * so that it cannot link to the library by accident. */
#ifndef PHYSICS_NO_PROTOTYPES
#define PHYSICS_DECLARE_FUNCTION(result, name, params) PHYSICS_API result name params;
PHYSICS_FUNCTIONS(PHYSICS_DECLARE_FUNCTION)
#undef PHYSICS_DECLARE_FUNCTION
#endif

#ifdef __cplusplus
}
#endif

#endif /* THORNBEAM_PHYSICS_H */
