/*
 * Registers the EAX reverb preset class and builds a preset from a flat list of 28 floats in field
 * order.
 */
#include "engine/audio/eax_reverb_properties.h"

#include <cmath>

namespace engine {

const ClassInfo& EAXREVERBPROPERTIES::StaticClass() {
  using P = EAXREVERBPROPERTIES;
  return DescribeClass<P, Object>("EAXREVERBPROPERTIES");
}

Ref<EAXREVERBPROPERTIES> EAXREVERBPROPERTIES::Create(std::span<const float, 28> v) {
  auto p = New<EAXREVERBPROPERTIES>();
  // Integer fields are rounded to the nearest integer, so -1000.4 becomes -1000 and 2.5 becomes 3.
  auto i = [](float f) { return static_cast<int>(std::lround(f)); };
  p->ulEnvironment = i(v[0]);
  p->flEnvironmentSize = v[1];
  p->flEnvironmentDiffusion = v[2];
  p->lRoom = i(v[3]);
  p->lRoomHF = i(v[4]);
  p->lRoomLF = i(v[5]);
  p->flDecayTime = v[6];
  p->flDecayHFRatio = v[7];
  p->flDecayLFRatio = v[8];
  p->lReflections = i(v[9]);
  p->flReflectionsDelay = v[10];
  // Each pan takes three consecutive values: 11 to 13 here, and 16 to 18 for the reverb pan.
  p->vReflectionsPan = {v[11], v[12], v[13]};
  p->lReverb = i(v[14]);
  p->flReverbDelay = v[15];
  p->vReverbPan = {v[16], v[17], v[18]};
  p->flEchoTime = v[19];
  p->flEchoDepth = v[20];
  p->flModulationTime = v[21];
  p->flModulationDepth = v[22];
  p->flAirAbsorptionHF = v[23];
  p->flHFReference = v[24];
  p->flLFReference = v[25];
  p->flRoomRolloffFactor = v[26];
  p->ulFlags = i(v[27]);
  return p;
}

}  // namespace engine
