// The test seams' texts: the scripted-input file (THORNBEAM_INPUT_SCRIPT),
// parsed and every event played into the input state, and the list of
// frames to capture (THORNBEAM_CAPTURE_FRAMES).
#include <climits>

#include "engine/platform/frame_capture.h"
#include "engine/platform/input_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  auto events = engine::platform::ParseInputScript(fuzz::Text(data, size), &errors);
  engine::platform::SetInputScript(std::move(events));
  engine::platform::InjectDueScriptedInput(LONG_MAX);
  engine::platform::SetInputScript({});
  (void)engine::platform::ParseFrameList(fuzz::Text(data, size), &errors);
  fuzz::Clean();
  return 0;
}
