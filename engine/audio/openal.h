// The audio library binding: OpenAL Soft ("libopenal.so.1"), loaded by name
// at run time and bound by name; the engine links nothing of it. The one
// playback device and context start lazily at the first operation that
// needs sound; while none is open every audio operation does nothing and the
// next one tries again.
//
// Every entry point below is a function pointer in this namespace with the
// library's own name, bound to a raising stub until the library is loaded
// (see engine/core/bound_functions.h).
#pragma once

#ifndef AL_NO_PROTOTYPES
#define AL_NO_PROTOTYPES
#endif
#ifndef ALC_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <cstdint>
#include <string>

// The context and device interface, in binding order.
#define ENGINE_OPENAL_ALC_ENTRIES(X)                                         \
  X(alcCreateContext, LPALCCREATECONTEXT)                                    \
  X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT)                          \
  X(alcProcessContext, LPALCPROCESSCONTEXT)                                  \
  X(alcSuspendContext, LPALCSUSPENDCONTEXT)                                  \
  X(alcDestroyContext, LPALCDESTROYCONTEXT)                                  \
  X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT)                            \
  X(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE)                            \
  X(alcOpenDevice, LPALCOPENDEVICE)                                          \
  X(alcCloseDevice, LPALCCLOSEDEVICE)                                        \
  X(alcGetError, LPALCGETERROR)                                              \
  X(alcIsExtensionPresent, LPALCISEXTENSIONPRESENT)                          \
  X(alcGetProcAddress, LPALCGETPROCADDRESS)                                  \
  X(alcGetEnumValue, LPALCGETENUMVALUE)                                      \
  X(alcGetString, LPALCGETSTRING)                                            \
  X(alcGetIntegerv, LPALCGETINTEGERV)                                        \
  X(alcCaptureOpenDevice, LPALCCAPTUREOPENDEVICE)                            \
  X(alcCaptureCloseDevice, LPALCCAPTURECLOSEDEVICE)                          \
  X(alcCaptureStart, LPALCCAPTURESTART)                                      \
  X(alcCaptureStop, LPALCCAPTURESTOP)                                        \
  X(alcCaptureSamples, LPALCCAPTURESAMPLES)

// The core interface, in binding order (ending with alDistanceModel).
#define ENGINE_OPENAL_AL_ENTRIES(X)                                          \
  X(alEnable, LPALENABLE)                                                    \
  X(alDisable, LPALDISABLE)                                                  \
  X(alIsEnabled, LPALISENABLED)                                              \
  X(alGetString, LPALGETSTRING)                                              \
  X(alGetBooleanv, LPALGETBOOLEANV)                                          \
  X(alGetIntegerv, LPALGETINTEGERV)                                          \
  X(alGetFloatv, LPALGETFLOATV)                                              \
  X(alGetDoublev, LPALGETDOUBLEV)                                            \
  X(alGetBoolean, LPALGETBOOLEAN)                                            \
  X(alGetInteger, LPALGETINTEGER)                                            \
  X(alGetFloat, LPALGETFLOAT)                                                \
  X(alGetDouble, LPALGETDOUBLE)                                              \
  X(alGetError, LPALGETERROR)                                                \
  X(alIsExtensionPresent, LPALISEXTENSIONPRESENT)                            \
  X(alGetProcAddress, LPALGETPROCADDRESS)                                    \
  X(alGetEnumValue, LPALGETENUMVALUE)                                        \
  X(alListenerf, LPALLISTENERF)                                              \
  X(alListener3f, LPALLISTENER3F)                                            \
  X(alListenerfv, LPALLISTENERFV)                                            \
  X(alListeneri, LPALLISTENERI)                                              \
  X(alListener3i, LPALLISTENER3I)                                            \
  X(alListeneriv, LPALLISTENERIV)                                            \
  X(alGetListenerf, LPALGETLISTENERF)                                        \
  X(alGetListener3f, LPALGETLISTENER3F)                                      \
  X(alGetListenerfv, LPALGETLISTENERFV)                                      \
  X(alGetListeneri, LPALGETLISTENERI)                                        \
  X(alGetListener3i, LPALGETLISTENER3I)                                      \
  X(alGetListeneriv, LPALGETLISTENERIV)                                      \
  X(alGenSources, LPALGENSOURCES)                                            \
  X(alDeleteSources, LPALDELETESOURCES)                                      \
  X(alIsSource, LPALISSOURCE)                                                \
  X(alSourcef, LPALSOURCEF)                                                  \
  X(alSource3f, LPALSOURCE3F)                                                \
  X(alSourcefv, LPALSOURCEFV)                                                \
  X(alSourcei, LPALSOURCEI)                                                  \
  X(alSource3i, LPALSOURCE3I)                                                \
  X(alSourceiv, LPALSOURCEIV)                                                \
  X(alGetSourcef, LPALGETSOURCEF)                                            \
  X(alGetSource3f, LPALGETSOURCE3F)                                          \
  X(alGetSourcefv, LPALGETSOURCEFV)                                          \
  X(alGetSourcei, LPALGETSOURCEI)                                            \
  X(alGetSource3i, LPALGETSOURCE3I)                                          \
  X(alGetSourceiv, LPALGETSOURCEIV)                                          \
  X(alSourcePlayv, LPALSOURCEPLAYV)                                          \
  X(alSourceStopv, LPALSOURCESTOPV)                                          \
  X(alSourceRewindv, LPALSOURCEREWINDV)                                      \
  X(alSourcePausev, LPALSOURCEPAUSEV)                                        \
  X(alSourcePlay, LPALSOURCEPLAY)                                            \
  X(alSourceStop, LPALSOURCESTOP)                                            \
  X(alSourceRewind, LPALSOURCEREWIND)                                        \
  X(alSourcePause, LPALSOURCEPAUSE)                                          \
  X(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS)                            \
  X(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS)                        \
  X(alGenBuffers, LPALGENBUFFERS)                                            \
  X(alDeleteBuffers, LPALDELETEBUFFERS)                                      \
  X(alIsBuffer, LPALISBUFFER)                                                \
  X(alBufferData, LPALBUFFERDATA)                                            \
  X(alBufferf, LPALBUFFERF)                                                  \
  X(alBuffer3f, LPALBUFFER3F)                                                \
  X(alBufferfv, LPALBUFFERFV)                                                \
  X(alBufferi, LPALBUFFERI)                                                  \
  X(alBuffer3i, LPALBUFFER3I)                                                \
  X(alBufferiv, LPALBUFFERIV)                                                \
  X(alGetBufferf, LPALGETBUFFERF)                                            \
  X(alGetBuffer3f, LPALGETBUFFER3F)                                          \
  X(alGetBufferfv, LPALGETBUFFERFV)                                          \
  X(alGetBufferi, LPALGETBUFFERI)                                            \
  X(alGetBuffer3i, LPALGETBUFFER3I)                                          \
  X(alGetBufferiv, LPALGETBUFFERIV)                                          \
  X(alDopplerFactor, LPALDOPPLERFACTOR)                                      \
  X(alDopplerVelocity, LPALDOPPLERVELOCITY)                                  \
  X(alSpeedOfSound, LPALSPEEDOFSOUND)                                        \
  X(alDistanceModel, LPALDISTANCEMODEL)

// The effects extension, found through alGetProcAddress (see reverb.h).
#define ENGINE_OPENAL_EFX_ENTRIES(X)                                         \
  X(alGenEffects, LPALGENEFFECTS)                                            \
  X(alDeleteEffects, LPALDELETEEFFECTS)                                      \
  X(alIsEffect, LPALISEFFECT)                                                \
  X(alEffecti, LPALEFFECTI)                                                  \
  X(alEffectiv, LPALEFFECTIV)                                                \
  X(alEffectf, LPALEFFECTF)                                                  \
  X(alEffectfv, LPALEFFECTFV)                                                \
  X(alGetEffecti, LPALGETEFFECTI)                                            \
  X(alGetEffectiv, LPALGETEFFECTIV)                                          \
  X(alGetEffectf, LPALGETEFFECTF)                                            \
  X(alGetEffectfv, LPALGETEFFECTFV)                                          \
  X(alGenFilters, LPALGENFILTERS)                                            \
  X(alDeleteFilters, LPALDELETEFILTERS)                                      \
  X(alIsFilter, LPALISFILTER)                                                \
  X(alFilteri, LPALFILTERI)                                                  \
  X(alFilteriv, LPALFILTERIV)                                                \
  X(alFilterf, LPALFILTERF)                                                  \
  X(alFilterfv, LPALFILTERFV)                                                \
  X(alGetFilteri, LPALGETFILTERI)                                            \
  X(alGetFilteriv, LPALGETFILTERIV)                                          \
  X(alGetFilterf, LPALGETFILTERF)                                            \
  X(alGetFilterfv, LPALGETFILTERFV)                                          \
  X(alGenAuxiliaryEffectSlots, LPALGENAUXILIARYEFFECTSLOTS)                  \
  X(alDeleteAuxiliaryEffectSlots, LPALDELETEAUXILIARYEFFECTSLOTS)            \
  X(alIsAuxiliaryEffectSlot, LPALISAUXILIARYEFFECTSLOT)                      \
  X(alAuxiliaryEffectSloti, LPALAUXILIARYEFFECTSLOTI)                        \
  X(alAuxiliaryEffectSlotiv, LPALAUXILIARYEFFECTSLOTIV)                      \
  X(alAuxiliaryEffectSlotf, LPALAUXILIARYEFFECTSLOTF)                        \
  X(alAuxiliaryEffectSlotfv, LPALAUXILIARYEFFECTSLOTFV)                      \
  X(alGetAuxiliaryEffectSloti, LPALGETAUXILIARYEFFECTSLOTI)                  \
  X(alGetAuxiliaryEffectSlotiv, LPALGETAUXILIARYEFFECTSLOTIV)                \
  X(alGetAuxiliaryEffectSlotf, LPALGETAUXILIARYEFFECTSLOTF)                  \
  X(alGetAuxiliaryEffectSlotfv, LPALGETAUXILIARYEFFECTSLOTFV)

namespace engine::audio {

#define ENGINE_OPENAL_DECLARE(name, type) extern type name;
ENGINE_OPENAL_ALC_ENTRIES(ENGINE_OPENAL_DECLARE)
ENGINE_OPENAL_AL_ENTRIES(ENGINE_OPENAL_DECLARE)
ENGINE_OPENAL_EFX_ENTRIES(ENGINE_OPENAL_DECLARE)
#undef ENGINE_OPENAL_DECLARE

// Loads and binds the library on first use. Returns its handle, or null
// when it cannot be loaded; a failure is remembered and not retried.
void* LoadOpenAL();
// Unloads the library, if loaded, and puts every entry back to its stub.
void FreeOpenAL();
// Opens the default device and a context on it unless audio is running.
// Raises "Failed to initialize OpenAL." when the library cannot be loaded;
// no device or no context is no error: audio just stays off.
void StartAudio();
// Closes context, device and library; harmless when nothing is open.
//@lua global void StopOpenAL()
void StopOpenAL();
// Starts audio and, if it runs, moves the library's listener to the matrix
// (16 floats, rows i, j, k, t): position from the t row, "at" from the
// j row and "up" from the k row. Null is the identity: the origin, looking
// along +Y with +Z up.
void SetListenerMatrix(const float* matrix);

// True while a context is open.
bool Running();
// The open device, or null.
ALCdevice* Device();
// Counts the contexts opened so far: buffer, source and effect names are
// valid only in the context of the generation that made them.
std::uint32_t Generation();
// True when a name made in generation `gen` belongs to the open context.
inline bool Current(std::uint32_t gen) { return gen != 0 && Running() && gen == Generation(); }

// Finds the effects-extension entry points with alGetProcAddress; missing
// names keep the stub. Returns how many were found.
int BindEffectExtension();

// The library's file name; tests point it elsewhere. Setting it stops
// audio and forgets an earlier failure to load.
void SetLibraryName(std::string name);
const std::string& LibraryName();
// The number of entry points bound by name from the library (93).
int BoundEntryCount();

// Runs `fn` and swallows an engine error: for clean-up paths (reclamation)
// that must not throw.
template <class F>
void Quietly(F&& fn) noexcept {
  try {
    fn();
  } catch (...) {
  }
}

}  // namespace engine::audio
