// Billboard baking writes DXT5 files with a generated mip chain (flags 15);
// these measure the block encoder alone and a whole 512 x 512 baked file.
// The baked file's peer is the encoder on the blocks of the same chain
// (images of each size made beforehand): what the baking costs beyond the
// encoding. After the runs the ratio is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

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

// The peer: every block of a 512 x 512 chain down to 1 x 1, each level the
// billboard made at that size, encoded as DXT5.
void EncodeChainBlocks(benchmark::State& state) {
  std::vector<dxt::Block> blocks;
  for (int side = 512; side >= 1; side /= 2) {
    auto p = Billboard(side);
    for (int by = 0; by < side; by += 4)
      for (int bx = 0; bx < side; bx += 4) {
        dxt::Block b;
        for (int i = 0; i < 16; ++i) {
          const int x = bx + i % 4, y = by + i / 4;
          b.inside[i] = x < side && y < side;
          if (b.inside[i]) b.argb[i] = p->GetARGB(x, y);
        }
        blocks.push_back(b);
      }
  }
  std::vector<std::uint8_t> out(blocks.size() * 16);
  for (auto _ : state) {
    for (std::size_t n = 0; n < blocks.size(); ++n) dxt::EncodeBlock(blocks[n], 5, &out[n * 16]);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["blocks"] = static_cast<double>(blocks.size());
}
BENCHMARK(EncodeChainBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv,
                             bench::RatioReporter("BakeBillboard", "EncodeChainBlocks", "baked file / its blocks encoded"));
}
