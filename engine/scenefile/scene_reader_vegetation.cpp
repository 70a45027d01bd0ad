// The vegetation layers of a terrain block: vegetationmodel<k> gives the
// next free layer its model, the other vegetation keys numbered k its
// settings and "<scene>_vegetation<k>.dat" its instances, 64 bytes each
// (16 little-endian floats in the engine's matrix order), without a header.
#include <array>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/mat4.h"
#include "engine/core/object.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/scenefile/scene_reader.h"
#include "engine/terrain/vegetation_commands.h"

namespace engine::scenefile {

namespace {

constexpr std::size_t kRecordSize = 64;
// A collection point after every so many instances keeps a large layer
// from piling up garbage.
constexpr int kInstancesPerCollection = 1000;

// The vegetation module's bulk-insert switch on for a scope, and back to
// what it was however the scope ends.
class BulkInsertScope {
 public:
  BulkInsertScope() : before_(GetVegetationBulkInsert()) { SetVegetationBulkInsert(1); }
  ~BulkInsertScope() { SetVegetationBulkInsert(before_); }
  BulkInsertScope(const BulkInsertScope&) = delete;
  BulkInsertScope& operator=(const BulkInsertScope&) = delete;

 private:
  int before_;
};

}  // namespace

void SceneReader::LoadVegetation(TTerrain& t, const Keys& keys) {
  int j = 0;
  for (int k = 0; k < kVegetationKeys; ++k) {
    const std::string n = std::to_string(k);
    const std::string& model = KeyValue(keys, "vegetationmodel" + n);
    if (model.empty()) continue;
    if (!SetVegetationModel(t, "abstract::" + files::NameOf(model), j)) {
      log::Warning("Failed to set vegetation model \"" + model + "\".");
      continue;
    }
    if (TVegetationLayer* layer = GetVegetationLayer(t, j)) {
      layer->castshadows = IntegerOf(KeyValue(keys, "vegetationcastshadows" + n));
      layer->lodDistance = NumberOf(KeyValue(keys, "vegetationloddistance" + n));
      layer->usebillboards = IntegerOf(KeyValue(keys, "vegetationbillboards" + n));
    }
    SetVegetationViewRange(t, j, NumberOf(KeyValue(keys, "vegetationviewrange" + n)));
    LoadInstances(t, SideFile("_vegetation" + n + ".dat"), j);
    SetVegetationCollisionType(t, j, IntegerOf(KeyValue(keys, "vegetationcollisiontype" + n)));
    ++j;
  }
}

void SceneReader::LoadInstances(TTerrain& t, const std::string& path, int layer) {
  Ref<Stream> s = streams::OpenRead(path);
  if (!s) return;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = s->ReadAll();
  } catch (const StreamError& e) {
    log::Warning("Vegetation file \"" + path + "\" could not be read: " + std::string(e.what()));
  }
  s->Close();
  if (bytes.size() % kRecordSize != 0)
    log::Warning("Vegetation file \"" + path + "\" is " + std::to_string(bytes.size()) +
                 " bytes, not a whole number of 64-byte instances; the last " +
                 std::to_string(bytes.size() % kRecordSize) + " bytes are skipped.");
  {
    BulkInsertScope bulk;
    const std::size_t count = bytes.size() / kRecordSize;
    for (std::size_t i = 0; i < count; ++i) {
      TMat4::Array a;
      std::memcpy(a.data(), bytes.data() + i * kRecordSize, kRecordSize);
      AddVegetationInstance(t, TMat4::FromArray(a), layer, 0);
      if ((i + 1) % kInstancesPerCollection == 0) Collector::Collect();
    }
  }
  ClipVegetationInstances(t);
}

}  // namespace engine::scenefile
