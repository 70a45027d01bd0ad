// TSource: one voice playing a sound. A source whose last owner lets go
// while it plays is kept (with its sound) until it finishes, so a sound can
// be started and forgotten.
//
// The voice is the library's source in the open context. A source made while
// audio is off, or one whose voice went with an earlier context, gets a new
// voice (with the settings kept here) the next time it is played.
#pragma once

#include <cstdint>

#include "engine/audio/sound.h"

namespace engine {

class TSource : public Object {
  ENGINE_CLASS(TSource)
 public:
  // Runs CollectGarbage, starts audio and counts the source as live.
  TSource();
  // Reclamation: a playing voice is left to finish; any other is deleted.
  ~TSource() override;

  Ref<TSound> sound;  // what it plays; holding it keeps the sound alive
  int id = 0;         // the library's source name; 0 without a voice
  float range = 0;    // distance at which it falls silent; 0 until set

  // Releases every voice left to finish that has stopped (or paused: no one
  // can resume it any more) and forgets those of a closed context.
  static void CollectGarbage();

  // States as the engine reports them.
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

  // Plays unless playing: a paused or stopped voice continues or restarts.
  virtual void Resume();
  // Plays from the beginning.
  virtual void Play();
  virtual void Pause();
  virtual void Stop();
  virtual int GetState();
  virtual void SetVolume(float v);
  virtual void SetPitch(float p);
  virtual void SetPositionf(float x, float y, float z);
  // Null follows the listener (relative, at the origin); else a fixed world
  // position.
  virtual void SetPosition(const float* position);
  // Gain falls linearly from full at the source to 0 at distance r.
  virtual void SetRange(float r);
  // Null leaves the velocity as it is.
  virtual void SetVelocity(const float* velocity);
  virtual void SetLooping(int flag);

  // A new source for a sound (null for none), not playing; bit 0 of flags
  // loops it.
  static Ref<TSource> Create(TSound* sound, int flags);

  // Constructed sources and sources left to finish that are not done yet.
  static int LiveCount();
  // Sources left to finish, and those of them that still play.
  static int PendingCount();
  static int PendingPlayingCount();
  // Sends every voice to an effect slot (0 for none).
  static void RouteAll(unsigned slot);

  // True while the source has a voice in the open context.
  bool HasVoice() const;

 private:
  bool EnsureVoice();
  void ApplyPosition();

  std::uint32_t voiceGeneration_ = 0;
  float gain_ = 1, pitch_ = 1;
  bool rangeSet_ = false;
  bool relative_ = true;
  bool looping_ = false;
  bool velocitySet_ = false;
  float position_[3] = {0, 0, 0};
  float velocity_[3] = {0, 0, 0};
};

}  // namespace engine
