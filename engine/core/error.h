// Engine errors. An engine error that leaves an exported function ends the
// process (see export_frame.h); inside the engine it unwinds normally.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by streams on a short read or a failed write.
class StreamError : public EngineError {
 public:
  using EngineError::EngineError;
};

[[noreturn]] void RuntimeError(const std::string& message);

}  // namespace engine
