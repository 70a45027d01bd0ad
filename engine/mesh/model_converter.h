// The converter step of mesh loading: FBX files become GMF files beside them
// through the program "modelconv", COLLADA files become FBX files through
// "sceneconv" and then GMF. The programs run as child processes with an
// argument vector; their output goes to the log line by line, and success is
// judged by the output file alone.
//
// A file that a conversion is about to replace is moved aside first and put
// back when the conversion fails, so a failed conversion loses nothing.
// Files inside archives (and other paths with a protocol) are never handed
// to a converter: an already converted GMF file there is used as it is.
#pragma once

#include <string>

namespace engine {

// 1 when the GMF file beside the FBX file is there to load, else 0.
//@lua global int ConvertFBXToGMF(string path)
int ConvertFBXToGMF(const std::string& path);
// 1 when the GMF file beside the COLLADA file is there to load, else 0.
//@lua global int ConvertDAEToGMF(string path)
int ConvertDAEToGMF(const std::string& path);

}  // namespace engine
