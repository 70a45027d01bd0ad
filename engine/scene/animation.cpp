/*
 * Stores key frames per sequence and answers range-checked lookups over them. TSequence appends
 * frames as seven floats each. TAnimation keeps sequences and their lengths in two vectors indexed
 * by number; Clear and SetFirstSequence reset them to a single entry. A file-scope flag, on while
 * an AnimationOnlyScope lives, tells file reading to skip surfaces. AnimationOf creates an
 * entity's record on demand.
 */
#include "engine/scene/animation.h"

#include "engine/scene/entity.h"

namespace engine {

const ClassInfo& TSequence::StaticClass() {
  return DescribeClass<TSequence, Object>("TSequence");
}

const ClassInfo& TAnimation::StaticClass() {
  return DescribeClass<TAnimation, Object>("TAnimation");
}

void TSequence::AddKey(float tx, float ty, float tz, float qx, float qy, float qz, float qw) {
  // Example: two calls leave 14 floats and CountFrames 2.
  animkeys.insert(animkeys.end(), {tx, ty, tz, qx, qy, qz, qw});
}

TSequence* TAnimation::Keys(int sequence) const {
  // A negative or past-the-end number, a null entry, or a sequence with no frames all give null.
  if (sequence < 0 || sequence >= static_cast<int>(sequences.size())) return nullptr;
  TSequence* s = sequences[sequence].get();
  return s && s->CountFrames() > 0 ? s : nullptr;
}

int TAnimation::Length(int sequence) const {
  if (sequence < 0 || sequence >= static_cast<int>(sequencelength.size())) return 0;
  return sequencelength[sequence];
}

void TAnimation::Clear() {
  sequenceiterator = 1;
  sequences.clear();
  // sequencelength keeps one 0 entry, so Length(0) still answers. With sequences emptied, Keys(0)
  // gives null.
  sequencelength.assign(1, 0);
}

void TAnimation::SetFirstSequence(TSequence* keys) {
  // A null `keys` leaves a single null entry and a length of 0.
  sequences.assign(1, Ref<TSequence>(keys));
  SetFirstLength(keys ? keys->CountFrames() : 0);
}

void TAnimation::SetFirstLength(int frames) {
  if (sequencelength.empty())
    sequencelength.push_back(frames);
  else
    sequencelength[0] = frames;
}

namespace {
bool animationOnly = false;
}  // namespace

bool AnimationOnlyLoading() { return animationOnly; }
AnimationOnlyScope::AnimationOnlyScope() { animationOnly = true; }
AnimationOnlyScope::~AnimationOnlyScope() { animationOnly = false; }

TAnimation& AnimationOf(TEntity& entity) {
  if (!entity.animation) entity.animation = New<TAnimation>();
  return *entity.animation;
}

}  // namespace engine
