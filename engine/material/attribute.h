// TAttribute: one located vertex attribute of a linked program.
#pragma once

#include "engine/core/class_registry.h"

namespace engine {

class TAttribute : public Object {
  ENGINE_CLASS(TAttribute)
 public:
  int index = 0;  // the GL attribute location

  virtual void Enable();
  virtual void Disable();
  // Points the attribute at client memory or, with a buffer bound, at an
  // offset into it (stride 0: tightly packed). Only the low byte of
  // `normalized` counts.
  virtual void SetData(int size, int type, const void* pointer, int normalized);
};

}  // namespace engine
