/*
 * Sets the audio library's listener position and orientation from an engine matrix, starting audio
 * first.
 */
#include "engine/audio/listener_matrix.h"

#include "engine/audio/openal.h"

namespace engine::audio {

void SetListenerMatrix(const float* m) {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (!m) m = kIdentity;
  StartAudio();
  // When audio is not running, nothing is set.
  if (!Running()) return;
  alListener3f(AL_POSITION, m[12], m[13], m[14]);
  const float orientation[6] = {m[4], m[5], m[6], m[8], m[9], m[10]};
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace engine::audio
