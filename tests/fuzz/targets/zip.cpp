// ZIP archives (".pak"), plain and with traditional PKWARE encryption: the
// directory, every entry read without a password and with one, and an
// entry opened through the "zip" stream protocol as the engine opens files
// in archives. The archive keeps its path across inputs, so the directory
// index the protocol keeps must notice the file changed.
#include "engine/core/stream.h"
#include "engine/core/zip_archive.h"
#include "engine/core/zip_stream.h"
#include "fuzz_support.h"

namespace {
const std::string kPassword = "querbalk4";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzz::FreshFolder();
  const std::string path = fuzz::WriteFile("archive.pak", fuzz::Text(data, size));
  engine::ZipArchive archive;
  if (!archive.Open(path)) {
    fuzz::Clean();
    return 0;
  }
  std::vector<std::pair<std::string, engine::ZipArchive::EntryPos>> entries;
  archive.ForEachEntry([&](std::string_view name, engine::ZipArchive::EntryPos pos) {
    if (entries.size() < 64) entries.emplace_back(std::string(name), pos);
  });
  std::vector<std::uint8_t> bytes;
  std::string error;
  for (const auto& [name, pos] : entries) {
    if (!archive.GoTo(pos, name)) continue;
    archive.ReadCurrent(nullptr, bytes, error);
    if (archive.Locate(name)) archive.ReadCurrent(&kPassword, bytes, error);
  }
  archive.Close();
  if (!entries.empty()) {
    static const bool password = (engine::zip::SetPassword(path, kPassword), true);
    (void)password;
    if (auto s = engine::streams::OpenRead("zip::" + path + "//" + entries.front().first)) (void)s->ReadAll();
  }
  fuzz::Clean();
  return 0;
}
