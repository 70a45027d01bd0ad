// Billboard baking writes DXT5 files with a generated mip chain (flags 15);
// these measure the block encoder alone and a whole 512 x 512 baked file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/texture/dxt_encoder.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"

using namespace engine;

namespace {

Ref<TPixmap> Billboard(int side) {
  auto p = TPixmap::Create(side, side, kPixelRGBA8888);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool leaf = ((x / 7) ^ (y / 5)) & 1;
      p->SetARGB(x, y, (leaf ? 0xFF000000u : 0u) | static_cast<std::uint32_t>(x * 255 / side) << 8 |
                           static_cast<std::uint32_t>(y * 255 / side) << 16);
    }
  return p;
}

void EncodeBlocks(benchmark::State& state) {
  dxt::Block block;
  for (int i = 0; i < 16; ++i) {
    block.argb[i] = 0x80000000u | static_cast<std::uint32_t>(i * 0x0F0B07);
    block.inside[i] = true;
  }
  std::uint8_t out[16];
  for (auto _ : state) {
    for (int n = 0; n < 4096; ++n) {
      block.argb[n & 15] ^= static_cast<std::uint32_t>(n);
      dxt::EncodeBlock(block, 5, out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(EncodeBlocks);

void BakeBillboard(benchmark::State& state) {
  auto p = Billboard(512);
  const std::string path = "/tmp/bench-billboard-" + std::to_string(getpid()) + ".dds";
  for (auto _ : state) benchmark::DoNotOptimize(SavePixmapDDS(*p, path, 5, 15));
  std::remove(path.c_str());
}
BENCHMARK(BakeBillboard)->Unit(benchmark::kMillisecond);

}  // namespace
