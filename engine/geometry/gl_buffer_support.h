// Whether the arrays can use graphics buffers now: a window with its GL
// context is open and the buffer-object functions are bound. Without them
// arrays stay in memory, so geometry can be built and saved without a
// display.
#pragma once

namespace engine::gl_buffers {

bool Available() noexcept;

}  // namespace engine::gl_buffers
