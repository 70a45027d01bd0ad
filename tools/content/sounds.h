// The game's sounds (WAV files), synthesised from fixed seeds.
#pragma once

#include <vector>

#include "tools/content/content_files.h"

namespace content {

// A mono 16-bit PCM WAV file at 22050 Hz of samples from -1 to 1.
Bytes Wav(const std::vector<double>& samples);

void AddSounds(FileSet& files);

}  // namespace content
