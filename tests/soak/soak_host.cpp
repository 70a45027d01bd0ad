// A long unattended run: a host that loads the engine as the game does, on
// the fixed clock (THORNBEAM_FIXED_STEP_MS), and runs frames for a while
// with a steady churn of everything a game makes and drops: worlds,
// entities and bodies, models with class scripts, sounds and sources,
// textures, script chunks. The resident memory is taken once the first
// rounds have filled the engine's and the driver's caches, and again at the
// end; growth beyond the bound fails the run, as does growth of the heap in
// use (what the allocator handed out and did not get back) beyond 4 MiB.
//
//   soak_host [seconds [bound-MiB [max-frames]]]     120 s, 16 MiB, 100000
//
// SOAK_CHURN (a comma-separated subset of "bodies,models,worlds,sounds,
// textures,scripts"; all by default) narrows the churn down when a run
// grows, to find what grows.
//
// Under AddressSanitizer the run is short and memory is reported, not
// judged (the sanitizer keeps freed memory aside on purpose); its leak
// check at the end still judges.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dds_image.h"
#include "tools/demohost/host_binding.h"
#include "tools/gmf/gmf_writer.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_SANITIZED 1
#endif
#endif

// The few functions of the Lua library (LuaJIT, the engine's) the host runs
// chunks with. Declared here: lua.h's macros would clash with the engine's
// exports of the same names.
extern "C" {
struct lua_State;
int luaL_loadstring(lua_State* state, const char* text);
int lua_pcall(lua_State* state, int arguments, int results, int handler);
int lua_gc(lua_State* state, int what, int data);
const char* lua_tolstring(lua_State* state, int index, std::size_t* length);
void lua_settop(lua_State* state, int index);
}

namespace {

constexpr int kLuaCollect = 2;  // LUA_GCCOLLECT
constexpr int kFramesPerRound = 20;
// Rounds before the first reading: caches (shader programs, the driver's
// buffers, the log's file) fill during the first ones.
constexpr int kWarmRounds = 10;
constexpr long kHeapBoundKiB = 4 * 1024;

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the allocator has handed out and not had back.
long HeapKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A quarter second of a tone, mono 16-bit at 22050 Hz.
std::vector<std::uint8_t> Wav() {
  const int frames = 22050 / 4;
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) { out.push_back(v & 0xff), out.push_back(static_cast<std::uint8_t>(v >> 8)); };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  u32(36 + frames * 2);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(frames * 2);
  for (int i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))));
  return out;
}

std::vector<std::uint8_t> Texture() {
  embedgen::Image image(16, 16, 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = image.At(x, y);
      p[0] = static_cast<std::uint8_t>(x * 16), p[1] = static_cast<std::uint8_t>(y * 16), p[2] = 128, p[3] = 255;
    }
  return embedgen::EncodeDDS(image);
}

// A crate: one box-shaped mesh, and a class script that makes an object per
// instance and counts what it sees.
std::vector<std::uint8_t> Crate() {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  mesh.Add(gmf::Properties({{"name", "crate"}}));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}));
  surface.Add(gmf::Normals({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}));
  surface.Add(gmf::TexCoords({0, 0, 1, 0, 1, 1, 0, 1}));
  surface.Add(gmf::Indices16({0, 1, 2, 0, 2, 3}));
  return gmf::Serialize(file);
}

const char* kCrateScript = R"(
local ref = ...
classtable = classtable or {}
objecttable = objecttable or {}
made = (made or 0) + 1
local class = {}
classtable[ref] = class
function class:CreateObject(model)
  local o = { seen = {} }
  objecttable[model] = o
  function o:SetKey(key, value) self.seen[key] = value return 1 end
  function o:Update() self.ticks = (self.ticks or 0) + 1 end
  function o:Free() objecttable[model] = nil end
end
function class:Free() classtable[ref] = nil end
)";

// Garbage the script side makes and drops every round.
const char* kChunk = R"(
local t = {}
for i = 1, 200 do t[i] = { name = "item" .. i, value = i * 0.5 } end
local s = {}
for i = 1, #t, 10 do s[#s + 1] = t[i].name end
churn_text = table.concat(s, ",")
)";

bool Churns(const char* what) {
  const char* list = std::getenv("SOAK_CHURN");
  if (!list) return true;
  const std::string padded = "," + std::string(list) + ",";
  return padded.find("," + std::string(what) + ",") != std::string::npos;
}

struct Args {
  double seconds = 120;
  long boundKiB = 16 * 1024;
  long maxFrames = 100000;
};

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (argc > 1) args.seconds = std::strtod(argv[1], nullptr);
  if (argc > 2) args.boundKiB = std::strtol(argv[2], nullptr, 10) * 1024;
  if (argc > 3) args.maxFrames = std::strtol(argv[3], nullptr, 10);
#ifdef SOAK_SANITIZED
  args.seconds = std::min(args.seconds, 20.0);
#endif
  // The fixed clock: every frame is 16 ms of application time, and Flip
  // never waits.
  setenv("THORNBEAM_FIXED_STEP_MS", "16", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

  char pattern[] = "/tmp/engine-soak-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  WriteBytes(folder + "/tone.wav", Wav());
  WriteBytes(folder + "/checker.dds", Texture());
  WriteBytes(folder + "/crate.gmf", Crate());
  WriteText(folder + "/crate.lua", kCrateScript);

  host::Engine e;
  if (!host::Bind(e)) return 1;
  if (!e.Graphics(320, 240, 0, 0, 10)) {
    std::fprintf(stderr, "soak: no window (run under a display)\n");
    return 1;
  }
  e.RegisterAbstractPath(ENGINE_DATA_DIR);
  e.RegisterAbstractPath(ENGINE_GENERATED_DATA_DIR);
  void* framework = e.CreateFramework();
  if (!framework) {
    std::fprintf(stderr, "soak: no framework (physics or audio library missing)\n");
    return 1;
  }
  void* mainWorld = e.CurrentWorld();
  auto* lua = static_cast<lua_State*>(e.GetLuaState());
  void* camera = e.GetLayerCamera(e.GetFrameworkLayer(0));
  const float eye[3] = {0, 3, -12};
  e.PositionEntity(camera, eye, 1);

  const bool churnBodies = Churns("bodies"), churnModels = Churns("models"), churnWorlds = Churns("worlds"),
             churnSounds = Churns("sounds"), churnTextures = Churns("textures"), churnScripts = Churns("scripts");
  const std::string wav = folder + "/tone.wav", dds = folder + "/checker.dds", crate = folder + "/crate.gmf";
  std::vector<void*> entities;
  long frame = 0, startKiB = 0, startHeapKiB = 0;
  int round = 0;
  const auto began = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };

  for (; frame < args.maxFrames && (round <= kWarmRounds || elapsed() < args.seconds); ++frame) {
    if (frame % kFramesPerRound == 0) {
      // Last round's entities go; new ones come.
      for (void* entity : entities) e.FreeEntity(entity);
      entities.clear();
      for (int i = 0; i < (churnBodies ? 12 : 0); ++i) {
        const float at[3] = {static_cast<float>(i % 4) * 2 - 3, 4.0f + static_cast<float>(i / 4),
                             static_cast<float>(round % 3)};
        void* body = e.CreateBodyBox(1, 1, 1, nullptr);
        e.SetBodyMass(body, 1);
        e.PositionEntity(body, at, 1);
        entities.push_back(body);
        void* shape = (i % 2) ? e.CreateCube(body) : e.CreateSphere(8, body);
        (void)shape;  // freed with its parent
      }
      for (int i = 0; i < (churnModels ? 3 : 0); ++i) {
        void* model = e.LoadModel(crate.c_str(), nullptr);
        if (model) {
          e.SetEntityKey(model, "round", std::to_string(round).c_str());
          entities.push_back(model);
        }
      }
      // A world of its own, made, filled, stepped and freed.
      void* spare = churnWorlds ? e.CreateWorld() : nullptr;
      if (spare) {
        e.SetWorld(spare);
        for (int i = 0; i < 8; ++i) e.SetBodyMass(e.CreateBodyBox(1, 1, 1, nullptr), 1);
        e.UpdateWorld(1);
        e.FreeWorld(spare);
        e.SetWorld(mainWorld);
      }
      // A sound loaded, played through a source and dropped.
      if (void* sound = churnSounds ? e.LoadSound(wav.c_str()) : nullptr) {
        if (void* source = e.CreateSource(sound, 0)) {
          e.PlaySource(source);
          e.FreeSource(source);
        }
        e.FreeSound(sound);
      }
      // Textures loaded and made, then dropped.
      if (void* texture = churnTextures ? e.LoadTexture(dds.c_str()) : nullptr) e.FreeTexture(texture);
      if (void* texture = churnTextures ? e.CreateTexture(64, 64, ENGINE_TEXTURE_RGBA8) : nullptr)
        e.FreeTexture(texture);
      // A script chunk.
      if (lua && churnScripts && (luaL_loadstring(lua, kChunk) != 0 || lua_pcall(lua, 0, 0, 0) != 0)) {
        std::fprintf(stderr, "soak: script failed: %s\n", lua_tolstring(lua, -1, nullptr));
        lua_settop(lua, -2);
      }
      if (lua) lua_gc(lua, kLuaCollect, 0);
      e.GCCollect();
      ++round;
      if (round == kWarmRounds) {
        startKiB = ResidentKiB();
        startHeapKiB = HeapKiB();
      }
    }
    e.UpdateFramework();
    e.RenderFramework();
    e.Flip(0);
  }
  for (void* entity : entities) e.FreeEntity(entity);
  entities.clear();
  if (lua) lua_gc(lua, kLuaCollect, 0);
  e.GCCollect();
  const long endKiB = ResidentKiB(), endHeapKiB = HeapKiB();
  const long growth = endKiB - startKiB;
  std::printf("soak: %ld frames in %.1f s (%d rounds of churn); resident %ld KiB after %d rounds, %ld KiB at the end"
              " (%+ld KiB, bound %ld KiB)\n",
              frame, elapsed(), round, startKiB, kWarmRounds, endKiB, growth, args.boundKiB);
  std::printf("soak: heap in use %ld KiB after %d rounds, %ld KiB at the end (%+ld KiB)\n", startHeapKiB, kWarmRounds,
              endHeapKiB, endHeapKiB - startHeapKiB);
  e.FreeFramework(framework);
  e.EndRender();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
#ifdef SOAK_SANITIZED
  std::printf("soak: memory not judged under AddressSanitizer\n");
  return 0;
#else
  if (growth > args.boundKiB) {
    std::printf("soak: FAILED: resident memory grew by more than the bound\n");
    return 1;
  }
  if (endHeapKiB - startHeapKiB > kHeapBoundKiB) {
    std::printf("soak: FAILED: the heap in use grew by more than %ld KiB\n", kHeapBoundKiB);
    return 1;
  }
  return 0;
#endif
}
