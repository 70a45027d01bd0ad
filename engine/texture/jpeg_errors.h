// libjpeg's error handling for one encode or decode: a fatal error jumps back
// to the setjmp on `jump` in the frame that owns the JpegErrors (no C++
// object with a destructor may live in that frame), and messages are
// dropped.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace engine {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;

  // The error manager to give the compress or decompress struct.
  jpeg_error_mgr* Manager() {
    jpeg_std_error(&manager);
    manager.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); };
    manager.output_message = [](j_common_ptr) {};
    return &manager;
  }
};

}  // namespace engine
