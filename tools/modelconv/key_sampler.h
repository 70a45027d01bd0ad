// Animation keys at whole frames. The file keeps one transform per entity
// and frame, so the keys of an animation channel (positions, rotations and
// scales, each at its own times) are sampled at every frame from the first
// key of the animation to its last.
#pragma once

#include <assimp/anim.h>
#include <assimp/scene.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace modelconv {

// The most frames one animation may have; longer ones are refused.
constexpr int kMaxFrames = 100000;

struct SampledAnimation {
  std::string name;
  int frames = 0;
  // Frames per second of the samples.
  double rate = 0;
  // The transform of each animated node relative to its parent, per frame.
  std::unordered_map<const aiNode*, std::vector<aiMatrix4x4>> keys;
  // Channels whose node is not in the scene.
  std::vector<std::string> unmatched;
};

// Samples at the animation's own tick rate when it is a frame rate (as FBX
// files give it, 10 to 240 a second), else at 30 frames a second. Throws
// convert::Failure when the animation is longer than kMaxFrames.
SampledAnimation SampleAnimation(const aiScene& scene, const aiAnimation& animation);

// The transform of a channel at a time in ticks: positions and scales
// interpolated linearly, rotations spherically; before the first key and
// after the last the nearest key holds.
aiMatrix4x4 ChannelTransform(const aiNodeAnim& channel, double time);

}  // namespace modelconv
