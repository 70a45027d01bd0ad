// TAnimation and TSequence: the key frames of one entity.
//
// Every entity carries a TAnimation (made with the entity; copies of an
// entity share it). It holds the entity's sequences by number: sequence 0
// comes from the model file itself, further ones are appended by
// LoadAnimation. A TSequence is a flat run of key frames, seven floats per
// frame: translation x, y, z and rotation quaternion x, y, z, w, relative
// to the entity's parent.
#pragma once

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/object.h"

namespace engine {

class TEntity;

// Floats per key frame: translation x, y, z, quaternion x, y, z, w.
inline constexpr int kFloatsPerKey = 7;

class TSequence : public Object {
  ENGINE_CLASS(TSequence)
 public:
  std::vector<float> animkeys;  // kFloatsPerKey floats per frame

  int CountFrames() const { return static_cast<int>(animkeys.size()) / kFloatsPerKey; }
  // Appends one key frame.
  void AddKey(float tx, float ty, float tz, float qx, float qy, float qz, float qw);
};

class TAnimation : public Object {
  ENGINE_CLASS(TAnimation)
 public:
  // Key data by sequence number; an entry may be null (no keys for this
  // entity in that sequence).
  std::vector<Ref<TSequence>> sequences;
  // Frames of each sequence, by sequence number.
  std::vector<int> sequencelength{0};
  // Number of sequences; sequence 0 counts even without keys.
  int sequenceiterator = 1;

  // The sequence with that number when it has at least one key, else null.
  TSequence* Keys(int sequence) const;
  // The frames of a sequence; 0 outside the list (negative numbers too).
  int Length(int sequence) const;
  // Back to one empty sequence 0.
  void Clear();
  // Makes `keys` the only sequence (sequence 0) and sets its length to its
  // frame count (the model file reader's ANIMATIONKEYS node).
  void SetFirstSequence(TSequence* keys);
  // Sets the frames of sequence 0 (the model file reader's frame count,
  // the same for every entity of the file).
  void SetFirstLength(int frames);
};

// The entity's animation record; made on the spot should an entity have
// none, so callers never see null.
TAnimation& AnimationOf(TEntity& entity);

// The switch that makes the model file reader skip surfaces: set only
// while LoadAnimation reads a file (through AnimationOnlyScope).
bool AnimationOnlyLoading();

class AnimationOnlyScope {
 public:
  AnimationOnlyScope();
  ~AnimationOnlyScope();
  AnimationOnlyScope(const AnimationOnlyScope&) = delete;
  AnimationOnlyScope& operator=(const AnimationOnlyScope&) = delete;
};

}  // namespace engine
