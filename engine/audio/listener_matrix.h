// The audio library's listener, set from an engine matrix.
#pragma once

namespace engine::audio {

// Starts audio and, if it runs, moves the library listener to the matrix
// (16 floats, rows i, j, k, t): position from the t row, "at" from the
// j row and "up" from the k row. Null is the identity: the origin, looking
// along +Y with +Z up.
void SetListenerMatrix(const float* matrix);

}  // namespace engine::audio
