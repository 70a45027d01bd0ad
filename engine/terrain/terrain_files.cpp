// TTerrain's height files: raw 16-bit files ("raw" and "r16": resolution²
// little-endian samples, x fastest, no header) and height images.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/object.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/platform/message_box.h"
#include "engine/terrain/terrain.h"
#include "engine/texture/image_reader.h"

namespace engine {

namespace {

// LoadRaw copies the file's bytes straight into the 16-bit samples, which matches the file's
// little-endian order only on a little-endian machine; any other target fails to build.
static_assert(std::endian::native == std::endian::little, "raw height files are read in place");

// Runs after new heights are in: the heightmap upload, then the normals, then the sector boxes,
// with the collector run before, between and after the steps. Both update calls get -1, -1, 1, 1.
void RefreshAfterLoad(TTerrain& t) {
  Collector::Collect();
  t.UpdateHeightmap(-1, -1, 1, 1);
  Collector::Collect();
  t.UpdateNormals(-1, -1, 1, 1);
  Collector::Collect();
  t.UpdateSectorAABBs();
  Collector::Collect();
}

}  // namespace

int TTerrain::LoadRaw(std::string_view path, void* destination, std::int64_t bytes) {
  Ref<Stream> in = streams::OpenRead(path);
  // A failed open, a null destination or a negative byte count returns 0 before anything is read.
  if (!in || !destination || bytes < 0) return 0;
  const std::int64_t size = in->Size();
  // The file must hold exactly the requested bytes, for example 1024 × 1024 × 2 = 2,097,152 for a
  // resolution of 1024. Any other size shows a message box and returns 0.
  if (size != bytes) {
    in->Close();
    platform::MessageBox(
        "Raw data stream size does not match requested size.\n" + std::to_string(size) + ", " + std::to_string(bytes),
        true);
    return 0;
  }
  // Read whole first, so a short read leaves the destination as it was.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes));
  std::size_t got = 0;
  // ReadSome may return fewer bytes than asked, so the loop keeps reading until the buffer is full
  // or a read returns 0.
  while (got < buffer.size()) {
    const std::size_t n = in->ReadSome(buffer.data() + got, buffer.size() - got);
    if (n == 0) break;
    got += n;
  }
  in->Close();
  if (got != buffer.size()) return 0;
  std::memcpy(destination, buffer.data(), buffer.size());
  return 1;
}

int TTerrain::SaveRaw(std::string_view path, const void* source, std::int64_t bytes) {
  if (!source || bytes < 0) return 0;
  Ref<Stream> out = streams::OpenWrite(path);
  if (!out) return 0;
  // The write's outcome is not checked, so 1 means only that the stream opened.
  out->WriteBytes(source, static_cast<std::size_t>(bytes));
  out->Close();
  return 1;
}

int TTerrain::LoadHeightmap(std::string_view path) {
  // Keeps the terrain referenced while the collector runs in RefreshAfterLoad or inside
  // SetHeightmap.
  Ref<TTerrain> hold(this);
  std::uint16_t* samples = Samples();
  if (!samples) return 0;
  const std::string ext = files::LowerExtension(path);
  // Any extension other than raw or r16 is read as an image and passed to SetHeightmap, which does
  // its own refresh.
  if (ext != "raw" && ext != "r16") {
    Ref<TPixmap> image = ReadImage(path);
    if (!image) return 0;
    SetHeightmap(*image, nullptr);
    return 1;
  }
  log::AppLog("Loading heightmap...", log::kPlain);
  const std::int64_t bytes = std::int64_t(resolution) * resolution * 2;
  if (!LoadRaw(path, samples, bytes)) return 0;
  RefreshAfterLoad(*this);
  return 1;
}

int TTerrain::SaveHeightmap(std::string_view path, int) {
  const std::uint16_t* samples = Samples();
  if (!samples || files::LowerExtension(path) != "raw") return 0;
  return SaveRaw(path, samples, std::int64_t(resolution) * resolution * 2);
}

void TTerrain::SetHeightmap(const TPixmap& pixmap, ProgressFn) {
  if (!HasHeightField() || pixmap.width < 1 || pixmap.height < 1) return;
  Ref<TTerrain> hold(this);
  // Sample i reads pixel i / (resolution - 1) × (width - 1), rounded. With resolution 9 and a
  // 5-pixel-wide image, sample 4 reads pixel 2 and sample 8 reads pixel 4. The max with 1 keeps a
  // resolution of 1 from dividing by zero.
  const float last = static_cast<float>(std::max(resolution - 1, 1));
  const float w = static_cast<float>(pixmap.width - 1), h = static_cast<float>(pixmap.height - 1);
  for (int i = 0; i < resolution; ++i) {
    const int px = Round(Clamp(static_cast<float>(i) / last * w, 0, w));
    for (int j = 0; j < resolution; ++j) {
      const int py = Round(Clamp(static_cast<float>(j) / last * h, 0, h));
      // The image's bottom row feeds y = 0.
      const std::uint32_t argb = pixmap.GetARGB(px, pixmap.height - 1 - py);
      // Only the red channel is used, scaled from 0 to 255 down to 0 to 1. Update 0 defers the
      // upload until RefreshAfterLoad sends the whole map at once.
      SetHeight(i, j, static_cast<float>(ColorRed(argb)) / 255.0f, 0);
    }
  }
  RefreshAfterLoad(*this);
}

}  // namespace engine
