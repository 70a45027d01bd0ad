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

//@lua class
class TSource : public Object {
  ENGINE_CLASS(TSource)
 public:
  // Runs CollectGarbage, starts audio and counts the source as live.
  TSource();
  // Reclamation: a playing voice is left to finish; any other is deleted.
  ~TSource() override;

  Ref<TSound> sound;  // what it plays; holding it keeps the sound alive
  int id = 0;         // the library's source name; 0 without a voice
  //@lua field
  float range = 0;    // distance at which it falls silent; 0 until set

  // Releases every voice left to finish that has stopped (or paused: no one
  // can resume it any more) and forgets those of a closed context.
  static void CollectGarbage();

  // States as the engine reports them.
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

  // Plays unless playing: a paused or stopped voice continues or restarts.
  //@lua void Resume()
  virtual void Resume();
  // Plays from the beginning.
  //@lua void Play()
  virtual void Play();
  //@lua void Pause()
  virtual void Pause();
  //@lua void Stop()
  virtual void Stop();
  //@lua int GetState()
  virtual int GetState();
  //@lua void SetVolume(float volume)
  virtual void SetVolume(float v);
  //@lua void SetPitch(float pitch)
  virtual void SetPitch(float p);
  //@lua void SetPositionf(float x, float y, float z)
  virtual void SetPositionf(float x, float y, float z);
  // Null follows the listener (relative, at the origin); else a fixed world
  // position.
  //@lua void SetPosition(TVec3* position) = self->SetPosition(position ? position->Pointer() : nullptr)
  virtual void SetPosition(const float* position);
  // Gain falls linearly from full at the source to 0 at distance r.
  //@lua void SetRange(float range)
  virtual void SetRange(float r);
  // Null leaves the velocity as it is.
  virtual void SetVelocity(const float* velocity);
  //@lua void SetLooping(int flag)
  virtual void SetLooping(int flag);

  // A new source for a sound (null for none), not playing; bit 0 of flags
  // loops it.
  //@lua global TSource CreateSource(TSound* sound, int flags) = TSource::Create(sound, flags)
  //@lua global void PlaySource(TSource* source) = source ? source->Play() : void()
  //@lua global void PauseSource(TSource* source) = source ? source->Pause() : void()
  //@lua global void ResumeSource(TSource* source) = source ? source->Resume() : void()
  //@lua global void StopSource(TSource* source) = source ? source->Stop() : void()
  //@lua global int GetSourceState(TSource* source) = source ? source->GetState() : 0
  //@lua global void SetSourceRange(TSource* source, float range) = source ? source->SetRange(range) : void()
  //@lua global void SetSourcePitch(TSource* source, float pitch) = source ? source->SetPitch(pitch) : void()
  //@lua global void SetSourceVolume(TSource* source, float volume) = source ? source->SetVolume(volume) : void()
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
