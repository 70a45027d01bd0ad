// A small universe for the tests: the game ships its tables empty, so the
// tests make their own sectors, space objects, markers and goods, own them,
// and enter them into the game state's lists and registry in the order they
// are made.
#pragma once

#include <deque>
#include <string>

#include "game/game_state.h"

namespace swtest {

class UniverseBuilder {
 public:
  explicit UniverseBuilder(sw::GameState& g) : g_(g) {}

  // A sector in the sector list and the registry (kind 1).
  sw::SectorRecord& Sector(const std::string& guid, const std::string& name = "", const std::string& subtitle = "") {
    sw::SectorRecord& s = sectors_.emplace_back();
    s.name = name;
    s.subtitle = subtitle;
    g_.universe.sectors.push_back(&s);
    Register(sw::kGuidSector, guid, &s);
    return s;
  }

  // A space object at the end of the sector's object list, in the registry
  // (kind 2) unless told otherwise.
  sw::SpaceObjectRecord& Object(sw::SectorRecord& sector, const std::string& guid, const std::string& type,
                                const std::string& model, bool registered = true) {
    sw::SpaceObjectRecord& o = objects_.emplace_back();
    o.guid = guid;
    o.type = type;
    o.model = model;
    o.name = guid;
    sector.objects.push_back(&o);
    if (registered) Register(sw::kGuidSpaceObject, guid, &o);
    return o;
  }

  // A marker at the end of the sector's marker list and in the registry (kind 3).
  sw::MarkerRecord& Marker(sw::SectorRecord& sector, const std::string& identifier, sw::Vec3 position) {
    sw::MarkerRecord& m = markers_.emplace_back();
    m.identifier = identifier;
    m.position = position;
    sector.markers.push_back(&m);
    Register(sw::kGuidMarker, identifier, &m);
    return m;
  }

  sw::GoodsRecord& Goods(const std::string& name, const std::string& key) {
    sw::GoodsRecord& goods = goods_.emplace_back();
    goods.displayName = name;
    goods.goodsKey = key;
    g_.universe.goods.push_back(&goods);
    return goods;
  }

  void Register(int32_t kind, const std::string& identifier, void* record) {
    g_.universe.registry.push_back({kind, identifier, record});
  }

 protected:
  sw::GameState& g_;

 private:
  std::deque<sw::SectorRecord> sectors_;
  std::deque<sw::SpaceObjectRecord> objects_;
  std::deque<sw::MarkerRecord> markers_;
  std::deque<sw::GoodsRecord> goods_;
};

}  // namespace swtest
