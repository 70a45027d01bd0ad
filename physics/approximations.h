/*
 * Where the physics library behaves like the original only approximately.
 * It runs on Bullet; this lists every place where its answers differ from
 * what the original library would give, and how. Nothing here is code.
 *
 * Stepping
 *  - One NewtonUpdate is one step of Bullet's discrete dynamics world of the
 *    given length: no sub-steps, no interpolation. The solver model sets
 *    Bullet's iteration count: 0 gives 30, 1 gives 10, n >= 2 gives n (at most
 *    64). The friction model, the platform architecture and the thread count
 *    are accepted and have no effect (one thread).
 *  - A body whose box leaves the world size is frozen where it is (velocities
 *    zeroed); no callback reports it.
 *
 * Pairs and contacts
 *  - The pair test is asked on every step for every pair whose broadphase
 *    boxes overlap, as long as one of the two bodies is awake (pairs at rest
 *    keep their cached contacts unasked). Bullet pads those boxes by its
 *    contact margin, so the test starts slightly before the shapes touch.
 *  - Contact points are Bullet's persistent manifold points (up to four per
 *    pair of convex pieces, gathered over steps). All manifolds of a pair of
 *    bodies form one contact joint. The contact position is the midpoint of
 *    the two surface points.
 *  - Contact forces (NewtonMaterialGetContactForce) are the impulses of the
 *    last solved step divided by the step: zero for a point new this step,
 *    never a prediction of the coming step.
 *  - Static versus kinetic friction: Bullet has one Coulomb coefficient per
 *    point. The static coefficient is used while the point slides slower
 *    than 0.1 units per second, the kinetic one above. The coefficients of
 *    the two friction directions are averaged into that one.
 *  - Elasticity is Bullet's restitution, which gives no bounce below a
 *    closing speed of 0.2 units per second.
 *  - Softness only slows the recovery from penetration: the point's error
 *    reduction is 0.2 × (1 − softness) / 0.75, clamped to 0.02..0.4, so the
 *    engine's usual softness (0.5 × 0.5) gets Bullet's own value. Contacts
 *    have no compliance of their own.
 *  - Group pairs without a contacts callback use the pair's defaults:
 *    elasticity 0.4, softness 0.1, static friction 0.9, kinetic friction 0.5.
 *  - The face attribute of a contact is that of the tree or height-field face
 *    touched; between convex collisions it is the user id of body 1's.
 *  - Height-field samples are written in place: before each step's collision
 *    pass, cached contact points that no longer lie on the surface (off by
 *    more than 0.01 units plus 1e-4 of the height) are dropped, so the next
 *    pass finds the surface as it is. A write does not wake a sleeping body.
 *
 * Sleep and freezing
 *  - Sleep is Bullet's island deactivation: a body becomes a candidate below
 *    0.2 units per second and 0.25 radians per second, and its whole island
 *    falls asleep after about two seconds of that. Freezing is putting a
 *    body to sleep at once (velocities zeroed); a frozen or sleeping body
 *    wakes when an awake body touches it or when it is unfrozen. Setting a
 *    velocity does not wake a body by itself.
 *  - Damping is Bullet's: a fraction of the velocity lost per second. The
 *    three angular damping values are averaged into one. New bodies have
 *    linear and angular damping 0.1.
 *
 * Shapes and mass
 *  - Convex shapes carry Bullet's collision margin (at most 0.04 units):
 *    inside the surface for boxes, cylinders and hulls (their corners are
 *    rounded by it), around cones (at most 0.01).
 *  - The chamfer cylinder is the hull of a rounded disc (32 × 9 points); an
 *    ellipsoid (unequal radii) is the hull of 162 points on it.
 *  - Inertia and centre of mass come from the shape's polyhedron: exact for
 *    boxes and hulls, from 32-sided tessellations for cylinders, cones and
 *    capsules, analytic for spheres. Only the principal moments along the
 *    collision's own axes are reported; products of inertia are dropped.
 *    Trees, height fields and scenes report the inertia of their bounding
 *    box, the null collision that of a unit sphere.
 *  - Hull tolerance welds hull vertices closer than it; it does not simplify
 *    the hull otherwise.
 *  - Tree faces are split into triangles; all of them keep the face's
 *    attribute. Triangles are two-sided for ray casts and collisions.
 *  - A body takes the scale of the matrix it is made or moved with (the
 *    lengths of its x, y and z rows): it collides with its collision
 *    stretched along the collision's own axes, which NewtonBodyGetCollision
 *    returns; handed to NewtonCreateBody or NewtonBodySetCollision, that
 *    stretched collision stands for the one it stretches. Stretched convex
 *    shapes are hulls (round ones of their tessellation above); height
 *    fields and scenes are not stretched. The body's own matrix, as
 *    NewtonBodyGetMatrix and the transform callback give it, has no scale.
 *  - Collisions belong to no world; the world arguments of the collision
 *    functions are checked or ignored. NewtonCollisionMakeUnique does nothing
 *    (collisions are never shared behind the caller's back).
 *  - NewtonSceneCollisionCreateProxies is this library's own, not one of the
 *    original's: it places many copies of one collision in a scene in one
 *    call, with the scene's search tree built over them in one balanced pass
 *    (placing them one at a time, children with equal boxes would make the
 *    tree a chain). Queries answer as for the same proxies placed one by one.
 *  - A height field that the memory cannot hold is a null collision with a
 *    line on stderr, not an exception.
 *
 * Queries
 *  - Ray casts report the nearest hit; a hit at the very end of the ray
 *    counts; normals face the ray's start. A miss returns 1.2.
 *  - NewtonCollisionCollide gives one contact per overlapping pair of convex
 *    pieces (GJK and EPA), so a convex against a tree or height field gives
 *    one per touched triangle.
 *  - NewtonWorldConvexCast reports one contact per convex piece or triangle
 *    reached, each at its own time of impact, sorted by it. A piece already
 *    touching at the start counts (at 0) only when the sweep moves into it.
 *
 * Buoyancy
 *  - For each convex piece, the part of its polyhedron below the fluid plane
 *    (n·p + d < 0) is cut out exactly. The lift −gravity × density ×
 *    submerged volume acts at the centroid of the submerged volume. Drag:
 *    −linear viscosity × mass × (submerged / total volume) × velocity, and
 *    −angular viscosity × (submerged / total volume) × inertia × omega.
 *
 * Joints
 *  - User joint rows: a row of stiffness s corrects s times Bullet's error
 *    reduction per step and adds a softness of (1 − s) × 0.5.
 *  - The ball joint is Bullet's cone-twist constraint (a circular cone of
 *    the given half angle); an uneven twist range is centred by turning the
 *    parent's frame. Hinge and slider limits are Bullet's soft limits.
 *  - New joints keep their two bodies from colliding (collision state 0).
 *
 * Continuous collision
 *  - Bullet's swept-sphere motion clamping, with a sphere of 0.4 times the
 *    body's smallest extent, active once a step moves the body more than half
 *    its smallest extent.
 */
