// Whether the arrays can use graphics buffers now: a window with its GL
// context is open and the buffer-object functions are bound. Without them
// arrays stay in memory, so geometry can be built and saved without a
// display.
#pragma once

namespace engine::gl_buffers {

bool Available() noexcept;

// Deletes a locked array's buffer and sets its name and size to 0. Without a
// context the buffer went with it; only the name is dropped.
void Release(int& buffer, int& buffersize) noexcept;

}  // namespace engine::gl_buffers
