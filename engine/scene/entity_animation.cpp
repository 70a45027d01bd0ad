// TEntity's animation operations: key frames, blending, skinning matrices
// and the loading of further sequences from model files.
#include <algorithm>
#include <cmath>

#include "engine/scene/animation.h"
#include "engine/scene/entity.h"
#include "engine/scene/hooks.h"

namespace engine {

namespace {

// Calls fn on every child in list order. The walk follows the links
// directly: animating runs every frame and must not allocate.
template <class Fn>
void ForEachKid(const TEntity& e, Fn&& fn) {
  if (!e.kids) return;
  for (TLink* l = e.kids->FirstLink(); l; l = l->NextLink()) fn(*static_cast<TEntity*>(l->Value()));
}

// Puts the source tree's sequences into the target tree at sequence number
// `first` onwards. Every entity of the tree takes the new sequence under the
// same number as the entity the call started on, whatever it had before:
// an entity without keys of its own (a model with no animation of its
// own) gets null entries up to that number, so the new keys are not taken
// for sequence 0.
void CopyFramesAt(TEntity& target, TEntity& source, int first) {
  TAnimation& to = AnimationOf(target);
  TAnimation& from = AnimationOf(source);
  const int count = std::max(1, from.sequenceiterator);
  // Copied first: target and source may share one record.
  std::vector<Ref<TSequence>> keys(count);
  std::vector<int> lengths(count, 0);
  for (int i = 0; i < count; ++i) {
    keys[i] = from.Keys(i);
    lengths[i] = from.Length(i);
  }

  const std::size_t end = static_cast<std::size_t>(first) + count;
  if (to.sequences.size() < end) to.sequences.resize(end);
  if (to.sequencelength.size() < end) to.sequencelength.resize(end, 0);
  for (int i = 0; i < count; ++i) {
    to.sequences[first + i] = keys[i];
    to.sequencelength[first + i] = lengths[i];
  }
  to.sequenceiterator = std::max(to.sequenceiterator, static_cast<int>(end));

  // Children by position, as far as both lists go.
  TLink* t = target.kids ? target.kids->FirstLink() : nullptr;
  TLink* s = source.kids ? source.kids->FirstLink() : nullptr;
  for (; t && s; t = t->NextLink(), s = s->NextLink())
    CopyFramesAt(*static_cast<TEntity*>(t->Value()), *static_cast<TEntity*>(s->Value()), first);
}

}  // namespace

int TEntity::CopyFrames(TEntity& source) {
  Ref<TEntity> hold(this);
  Ref<TEntity> holdSource(&source);
  CopyFramesAt(*this, source, AnimationOf(*this).sequenceiterator);
  return 0;
}

int TEntity::AnimationLength(int sequence) { return AnimationOf(*this).Length(sequence); }

void TEntity::ClearAnimation() {
  AnimationOf(*this).Clear();
  for (auto& kid : kids->Items<TEntity>()) kid->ClearAnimation();
}

int TEntity::CountAnimations() { return AnimationOf(*this).sequenceiterator; }

void TEntity::Animate(float frame, float blend, int sequence, int recursive) {
  SetFrame(frame, blend, sequence, recursive, 1);
}

void TEntity::SetFrame(float frame, float blend, int sequence, int recursive, int update) {
  if (const TSequence* keys = animation ? animation->Keys(sequence) : nullptr) {
    const int frames = keys->CountFrames();
    int lower = 0, upper = 0;
    float t = 0;
    if (frames > 1) {
      const float span = static_cast<float>(frames - 1);
      if (!std::isfinite(frame)) frame = 0;
      frame = std::fmod(frame, span);
      // Frames before the first key wrap around from the end.
      if (frame < 0) frame += span;
      lower = std::clamp(static_cast<int>(std::floor(frame)), 0, frames - 1);
      upper = static_cast<int>(std::ceil(frame)) % frames;
      t = frame - static_cast<float>(lower);
    }
    const float* a = keys->animkeys.data() + static_cast<std::size_t>(lower) * kFloatsPerKey;
    const float* b = keys->animkeys.data() + static_cast<std::size_t>(upper) * kFloatsPerKey;
    TVec3 p{(1 - t) * a[0] + t * b[0], (1 - t) * a[1] + t * b[1], (1 - t) * a[2] + t * b[2]};
    TQuat q = TQuat{a[3], a[4], a[5], a[6]}.Slerp(TQuat{b[3], b[4], b[5], b[6]}, t);
    if (blend < 1) {
      // A blend below 0 would push the pose away from the key: it stays.
      const float w = std::max(blend, 0.0f);
      p = TVec3{(1 - w) * position.x + w * p.x, (1 - w) * position.y + w * p.y, (1 - w) * position.z + w * p.z};
      q = quaternion.Slerp(q, w);
    }
    position = p;
    quaternion = q;
    // Keys that came with a later sequence (an animation loaded onto a
    // model without one of its own, or onto another copy sharing this
    // record) find the mesh they skin on first use.
    if (!animMesh) animMesh = FindAnimMesh();
  }

  if (recursive)
    ForEachKid(*this, [&](TEntity& kid) {
      if (!kid._hidden) kid.SetFrame(frame, blend, sequence, 1, 0);
    });

  if (update) {
    Ref<TEntity> hold(this);
    UpdateMatrix(1);
    UpdateAnimationMatrix(1);
  }
}

void TEntity::UpdateAnimationMatrix(int recursive) {
  if (auto* mesh = static_cast<TEntity*>(animMesh.get())) {
    // The bind pose's inverse, then the current global matrix: a vertex in
    // the bind pose goes where the entity now puts it.
    TMat4 skin = mat;
    // An entity never given a bind pose (all zero) counts as bound at the
    // origin.
    if (hasoriginalmatinverse || !(originalmatinverse == TMat4{})) Mat4MulAffine(mat, originalmatinverse, skin);
    skin.iw = skin.jw = skin.kw = 0;
    skin.tw = 1;
    mesh->SetSkinMatrix(animMatrixIndex, skin);
  }
  if (recursive) ForEachKid(*this, [](TEntity& kid) { kid.UpdateAnimationMatrix(1); });
}

TEntity* TEntity::FindAnimMesh() {
  for (TEntity* e = parent.get(); e; e = e->parent.get())
    if (TEntity* mesh = e->AsSkinnedMesh()) return mesh;
  return nullptr;
}

void TEntity::FixAnimMesh() {
  Ref<TEntity> hold(this);
  if (animation && !animation->sequences.empty()) {
    animMesh = FindAnimMesh();
    UpdateMatrix(0);
  }
  for (auto& kid : kids->Items<TEntity>()) kid->FixAnimMesh();
}

int TEntity::LoadAnimation(const std::string& path) {
  Ref<TEntity> hold(this);
  // A fresh tree in the current world, surfaces skipped; FBX and COLLADA
  // files are converted to GMF on the way, as for any mesh.
  auto load = scene::Hooks().animation.loadAnimationFile;
  Ref<TEntity> loaded = load ? load(path) : nullptr;
  if (!loaded) return -1;
  CopyFrames(*loaded);
  loaded->Free();
  return AnimationOf(*this).sequenceiterator - 1;
}

}  // namespace engine
