/*
 * Raises engine errors as thrown EngineError exceptions carrying the message.
 */
#include "engine/core/error.h"

namespace engine {

void RuntimeError(const std::string& message) { throw EngineError(message); }

}  // namespace engine
