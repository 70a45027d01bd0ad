// EAXREVERBPROPERTIES: one reverb preset in the EAX 3.0 layout (levels in
// millibels), as the preset table keeps it.
#pragma once

#include <span>
#include <vector>

#include "engine/core/class_registry.h"

namespace engine {

class EAXREVERBPROPERTIES : public Object {
  ENGINE_CLASS(EAXREVERBPROPERTIES)
 public:
  int ulEnvironment = 0;
  float flEnvironmentSize = 0;
  float flEnvironmentDiffusion = 0;
  int lRoom = 0, lRoomHF = 0, lRoomLF = 0;  // millibels
  float flDecayTime = 0, flDecayHFRatio = 0, flDecayLFRatio = 0;
  int lReflections = 0;  // millibels
  float flReflectionsDelay = 0;
  std::vector<float> vReflectionsPan = std::vector<float>(3, 0.0f);
  int lReverb = 0;  // millibels
  float flReverbDelay = 0;
  std::vector<float> vReverbPan = std::vector<float>(3, 0.0f);
  float flEchoTime = 0, flEchoDepth = 0, flModulationTime = 0, flModulationDepth = 0;
  float flAirAbsorptionHF = 0;  // millibels per metre
  float flHFReference = 0, flLFReference = 0, flRoomRolloffFactor = 0;
  int ulFlags = 0;

  // A record from the 28 values in field order, each pan as three floats.
  static Ref<EAXREVERBPROPERTIES> Create(std::span<const float, 28> values);
};

}  // namespace engine
