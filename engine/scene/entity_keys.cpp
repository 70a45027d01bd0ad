// TEntity keys: string keys (stored lower-case, values as given) and object
// keys.
//
// Keys are 8-bit text in the Windows-1252 code page, which is what scene
// files, key files and hosts hand in; they are lower-cased byte by byte in
// that code page.
#include "engine/scene/entity.h"

namespace engine {

namespace {

// The lower-case byte of a Windows-1252 capital; other bytes as they are.
unsigned char LowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  // À to Þ, but the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

}  // namespace

std::string LowerKey(const std::string& key) {
  std::string out = key;
  for (char& ch : out) ch = static_cast<char>(LowerByte(static_cast<unsigned char>(ch)));
  return out;
}

void TEntity::SetKey(const std::string& key, const std::string& value) {
  const std::string k = LowerKey(key);
  if (value.empty())
    keys.erase(k);
  else
    keys[k] = value;
}

std::string TEntity::GetKey(const std::string& key, const std::string& def) const {
  auto it = keys.find(LowerKey(key));
  return it == keys.end() || it->second.empty() ? def : it->second;
}

void TEntity::SetObject(const std::string& key, Object* o) {
  const std::string k = LowerKey(key);
  if (o) {
    if (!objects) objects = std::make_unique<std::map<std::string, Ref<Object>>>();
    (*objects)[k] = Ref<Object>(o);
  } else if (objects) {
    objects->erase(k);
  }
}

Object* TEntity::GetObject(const std::string& key, Object* def) const {
  if (!objects) return def;
  auto it = objects->find(LowerKey(key));
  return it == objects->end() || !it->second ? def : it->second.get();
}

}  // namespace engine
