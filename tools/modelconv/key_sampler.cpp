/*
 * Resamples an assimp animation into one transform per node and frame. SampleAnimation first
 * widens a time range over the keys of every channel with Widen, then picks a frame step from the
 * tick rate. It then resolves each channel's node by name and calls ChannelTransform at every
 * frame time. ChannelTransform interpolates each key list through ValueAt.
 */
#include "tools/modelconv/key_sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/convert_support/convert_support.h"

namespace modelconv {

namespace {

// A key list's value at a time; `blend` mixes two neighbouring values.
template <class Key, class Blend>
auto ValueAt(const Key* keys, unsigned count, double time, Blend blend) -> decltype(keys->mValue) {
  // Needs count of at least 1, which every caller checks first. Times outside the keys clamp to
  // the end values.
  if (time <= keys[0].mTime) return keys[0].mValue;
  if (time >= keys[count - 1].mTime) return keys[count - 1].mValue;
  // Here keys[0] < time < the last key, so the first key later than time lies in 1..count-1 and
  // prev is valid. Example: key times 0, 10 and 20 at time 15 give prev 10, next 20 and t = 0.5.
  const Key* next = std::upper_bound(keys, keys + count, time, [](double t, const Key& k) { return t < k.mTime; });
  const Key* prev = next - 1;
  const double span = next->mTime - prev->mTime;
  // Two keys at the same time would divide by zero, so t falls back to 0 and the earlier value is
  // used.
  const float t = span > 0 ? static_cast<float>((time - prev->mTime) / span) : 0.f;
  return blend(prev->mValue, next->mValue, t);
}

template <class Key>
void Widen(const Key* keys, unsigned count, double& first, double& last) {
  if (count == 0) return;
  first = std::min(first, keys[0].mTime);
  last = std::max(last, keys[count - 1].mTime);
}

}  // namespace

aiMatrix4x4 ChannelTransform(const aiNodeAnim& c, double time) {
  // A key kind with no keys leaves zero translation, unit scale or the identity quaternion in
  // place.
  aiVector3D position(0, 0, 0), scale(1, 1, 1);
  aiQuaternion rotation;
  auto lerp = [](const aiVector3D& a, const aiVector3D& b, float t) { return a + (b - a) * t; };
  if (c.mNumPositionKeys) position = ValueAt(c.mPositionKeys, c.mNumPositionKeys, time, lerp);
  if (c.mNumScalingKeys) scale = ValueAt(c.mScalingKeys, c.mNumScalingKeys, time, lerp);
  if (c.mNumRotationKeys)
    rotation =
        ValueAt(c.mRotationKeys, c.mNumRotationKeys, time, [](const aiQuaternion& a, const aiQuaternion& b, float t) {
          aiQuaternion out;
          aiQuaternion::Interpolate(out, a, b, t);
          return out.Normalize();
        });
  // The matrix scales first, then rotates, then translates.
  return aiMatrix4x4(scale, rotation, position);
}

SampledAnimation SampleAnimation(const aiScene& scene, const aiAnimation& animation) {
  SampledAnimation out;
  out.name = animation.mName.C_Str();
  double first = std::numeric_limits<double>::infinity(), last = -first;
  for (unsigned i = 0; i < animation.mNumChannels; ++i) {
    const aiNodeAnim& c = *animation.mChannels[i];
    Widen(c.mPositionKeys, c.mNumPositionKeys, first, last);
    Widen(c.mRotationKeys, c.mNumRotationKeys, first, last);
    Widen(c.mScalingKeys, c.mNumScalingKeys, first, last);
  }
  // When no channel has a key, first stays at +infinity, the test fails and the result keeps zero
  // frames.
  if (!(first <= last)) return out;  // no keys at all

  // A tick rate of 0 falls back to 25. A rate of 1000 is not a frame rate, so the step becomes
  // 1000/30 ticks; a span of 0..1000 ticks then gives round(30) + 1 = 31 frames.
  const double ticksPerSecond = animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 25.0;
  const bool frameRate = ticksPerSecond >= 10 && ticksPerSecond <= 240;
  out.rate = frameRate ? ticksPerSecond : 30.0;
  const double step = frameRate ? 1.0 : ticksPerSecond / out.rate;  // ticks per frame
  const double span = std::round((last - first) / step);
  // This is checked on the double, before the cast to int could overflow.
  if (span + 1 > kMaxFrames)
    throw convert::Failure("the animation " + convert::Quoted(out.name) + " would take " +
                           std::to_string(static_cast<long long>(span + 1)) + " frames; at most " +
                           std::to_string(kMaxFrames) + " are supported");
  out.frames = static_cast<int>(span) + 1;

  for (unsigned i = 0; i < animation.mNumChannels; ++i) {
    const aiNodeAnim& c = *animation.mChannels[i];
    const aiNode* node = scene.mRootNode->FindNode(c.mNodeName);
    if (!node) {
      out.unmatched.push_back(c.mNodeName.C_Str());
      continue;
    }
    std::vector<aiMatrix4x4>& keys = out.keys[node];
    // The map's operator[] created an empty list, so a non-empty one means an earlier channel
    // already filled this node.
    if (!keys.empty()) continue;  // a second channel of the same node: the first wins
    keys.reserve(static_cast<std::size_t>(out.frames));
    // Frame times run from first in equal steps; the last may fall short of or past the last key
    // because the span was rounded, and ChannelTransform clamps past the end.
    for (int f = 0; f < out.frames; ++f) keys.push_back(ChannelTransform(c, first + f * step));
  }
  return out;
}

}  // namespace modelconv
