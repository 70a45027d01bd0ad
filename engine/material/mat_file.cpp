/*
 * Parses MAT material files into a new TMaterialReference. LoadMaterialMat reads the whole stream
 * and splits it at newlines. Each line goes to ParseMatLine and then to Apply under a lower-cased
 * key. Apply writes known keys into the reference's fields and keeps any other key as text in its
 * key map. Shader and shadow-shader names are only collected during the pass and are built after
 * it, so the fallback program can depend on which texture slots the whole file filled.
 */
#include "engine/material/mat_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/material/shader_commands.h"
#include "engine/texture/texture_commands.h"

namespace engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && files::IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && files::IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Always returns at least one part: an empty or comma-free text gives one part, and "a,,b" gives
// three, the middle one empty.
std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto comma = s.find(',');
    parts.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return parts;
    s.remove_prefix(comma + 1);
  }
}

// Sign and the rest of a number's text, blanks skipped; false when no digit
// (or "." and a digit) follows.
bool NumberStart(std::string_view& text, bool& negative) {
  // The text is not trimmed again after the sign, so "- 5" has no number and reads as 0.
  text = Trim(text);
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // A leading "." counts only with a digit after it, so ".5" starts a number and "." alone does
  // not.
  return IsDigit(text.front()) || (text.size() > 1 && text.front() == '.' && IsDigit(text[1]));
}

struct ShaderPair {
  std::string vertex, fragment;
  bool given = false;

  // A value without a comma sets only the vertex file and leaves the fragment file as it was;
  // given is set even when the value is empty.
  void Take(const std::string& value) {
    const std::vector<std::string_view> parts = SplitCommas(value);
    if (!parts.empty()) vertex = std::string(parts[0]);
    if (parts.size() > 1) fragment = std::string(parts[1]);
    given = true;
  }
};

// A program for the material. A file that does not resolve or a program
// that does not build is a warning here, not the end of the load: the
// material goes on without it.
Ref<TShader> MaterialShader(const std::string& vertex, const std::string& fragment, std::string_view material) {
  // An empty name is not checked, so either half may be left out; a nonempty name that
  // AbstractPath cannot resolve stops the load before any build is tried.
  for (const std::string* file : {&vertex, &fragment}) {
    if (!file->empty() && paths::AbstractPath(*file).empty()) {
      log::Warning("Shader file \"" + *file + "\" not found (material \"" + std::string(material) + "\").");
      return nullptr;
    }
  }
  // Only ShaderError is caught here; any other exception from LoadShader leaves the material load.
  try {
    return LoadShader(vertex, fragment, "", 120);
  } catch (const ShaderError&) {
    log::Warning("Material \"" + std::string(material) + "\" goes on without its shader \"" + vertex + "\", \"" +
                 fragment + "\".");
    return nullptr;
  }
}

// Tries the bare file name inside the material's own folder first, then the value as written; for
// "abstract::rock.dds" in folder "maps", the first try is "maps/rock.dds".
Ref<TTexture> MaterialTexture(const std::string& value, const std::string& folder) {
  const auto sep = value.find("::");
  const std::string file = files::NameOf(sep == std::string::npos ? value : value.substr(sep + 2));
  Ref<TTexture> texture = LoadTexture(folder + "/" + file, 0);
  if (!texture) texture = LoadTexture(value, 0);
  if (!texture) log::Warning("Failed to load texture \"" + file + "\".");
  return texture;
}

// Slot 0 to 9 of "texture0" to "texture9" (and "clamp0" to "clamp9"), or -1.
int SlotOf(const std::string& key, std::string_view stem) {
  // Only one digit may follow the stem, so "texture10" gives -1 and ends up as a plain key in the
  // key map.
  if (key.size() != stem.size() + 1 || key.compare(0, stem.size(), stem) != 0 || !IsDigit(key.back())) return -1;
  return key.back() - '0';
}

// Accepts the names or the digits 1 to 4; anything else, including "0", keeps the current mode.
int BlendMode(const std::string& value, int current) {
  const std::string v = files::Lower(value);
  if (v == "alpha" || v == "1") return kBlendAlpha;
  if (v == "light" || v == "2") return kBlendLight;
  if (v == "shade" || v == "3") return kBlendShade;
  if (v == "mod2x" || v == "4") return kBlendMod2x;
  return current;
}

void Apply(TMaterialReference& m, const std::string& key, const std::string& value, const std::string& folder,
           ShaderPair& shader, ShaderPair& shadow) {
  struct IntKey {
    const char* key;
    int TMaterialReference::*field;
  };
  // Integer keys mapped to pointer-to-member fields; the first match is written and Apply returns.
  static constexpr IntKey kInts[] = {
      {"stipple", &TMaterialReference::stipple},         {"overlay", &TMaterialReference::overlay},
      {"alphatest", &TMaterialReference::alphatest},     {"depthmask", &TMaterialReference::depthmask},
      {"depthtest", &TMaterialReference::depthtest},     {"zsort", &TMaterialReference::zsort},
      {"lighting", &TMaterialReference::lighting},       {"usenormals", &TMaterialReference::usenormals},
      {"castshadows", &TMaterialReference::castshadows}, {"cullface", &TMaterialReference::cullface},
      {"invisible", &TMaterialReference::invisible},     {"collisiontype", &TMaterialReference::collisionType},
  };
  for (const IntKey& k : kInts) {
    if (key == k.key) {
      m.*k.field = MatInt(value);
      return;
    }
  }
  if (key == "gloss") {
    m.gloss = MatFloat(value);
  } else if (key == "bumpscale") {
    m.bumpscale = MatFloat(value);
  } else if (key == "specular") {
    m.specular = MatFloat(value);
  } else if (const int slot = SlotOf(key, "texture"); slot >= 0) {
    const auto s = static_cast<std::size_t>(slot);
    // A value starting with "tag::" (in any case) stores only the name after it, which Enable
    // looks up as a global object; any other value loads a texture now.
    if (files::Lower(value.substr(0, 5)) == "tag::")
      m.texturetag[s] = value.substr(value.find("::") + 2);
    else
      m.texture[s] = MaterialTexture(value, folder);
  } else if (const int clampSlot = SlotOf(key, "clamp"); clampSlot >= 0) {
    const std::vector<std::string_view> parts = SplitCommas(value);
    // Up to three axes (S, T, R) come from the comma parts; axes without a part keep their earlier
    // modes.
    for (std::size_t axis = 0; axis < 3 && axis < parts.size(); ++axis)
      m.ClampMode(clampSlot, static_cast<int>(axis)) = MatInt(parts[axis]);
  } else if (key == "colormask") {
    const std::vector<std::string_view> parts = SplitCommas(value);
    // All four entries are written and missing parts become 0, so "1,1,1" masks out the fourth
    // buffer.
    for (std::size_t i = 0; i < 4; ++i) m.colormask[i] = i < parts.size() ? MatInt(parts[i]) : 0;
  } else if (key == "color") {
    const std::vector<std::string_view> parts = SplitCommas(value);
    // With fewer than three parts the colour is left untouched; alpha changes only when a fourth
    // part is given.
    if (parts.size() < 3) return;
    m.color.x = MatFloat(parts[0]);
    m.color.y = MatFloat(parts[1]);
    m.color.z = MatFloat(parts[2]);
    if (parts.size() > 3) m.color.w = MatFloat(parts[3]);
  } else if (key == "blend") {
    m.blendmode = BlendMode(value, m.blendmode);
  } else if (key == "shader") {
    shader.Take(value);
  } else if (key == "shadowshader") {
    shadow.Take(value);
  } else {
    // Any other key is kept as text under its lower-cased name.
    m.keys[key] = value;
  }
}

}  // namespace

bool ParseMatLine(std::string_view line, MatLine& out) {
  // Blanks left by the comment cut are removed later, when the key and the value are each trimmed.
  line = Trim(line);
  if (const auto comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  out.key = std::string(Trim(line.substr(0, eq)));
  std::string_view rest = line.substr(eq + 1);
  // Text after a second "=" is dropped, so "a = b = c" gives value "b".
  rest = rest.substr(0, rest.find('='));
  out.value = std::string(Trim(rest));
  std::erase(out.value, '"');
  return true;
}

int MatInt(std::string_view text) {
  bool negative = false;
  // Text starting with "." passes NumberStart but is refused here and reads as 0.
  if (!NumberStart(text, negative) || !IsDigit(text.front())) return 0;
  long long v = 0;
  // from_chars stops at the first non-digit, so "12abc" gives 12 and "1.5" gives 1. An overflow is
  // set to LLONG_MAX before the sign and the clamp are applied, so "-99999999999999999999" gives
  // INT_MIN and "3000000000" gives INT_MAX.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) v = LLONG_MAX;
  if (negative) v = -v;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

float MatFloat(std::string_view text) {
  bool negative = false;
  if (!NumberStart(text, negative)) return 0;
  double v = 0;
  // The sign is removed beforehand because from_chars does not accept a leading "+"; any failure,
  // overflow included, gives 0, unlike MatInt's clamp.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return 0;
  return static_cast<float>(negative ? -v : v);
}

Ref<TMaterialReference> LoadMaterialMat(std::string_view path) {
  // Only a file that cannot be opened or read gives null; everything after the read adds at most
  // warnings.
  Ref<Stream> stream = streams::OpenRead(path);
  if (!stream) return nullptr;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = stream->ReadAll();
  } catch (const StreamError&) {
    return nullptr;
  }
  stream->Close();

  auto m = New<TMaterialReference>();
  // Textures are looked up relative to the folder of the file's resolved path.
  const std::string folder = files::FolderOf(paths::AbstractPath(path));
  ShaderPair shader, shadow;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without a newline is still read, and a file ending in "\n" yields no extra empty
    // line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    MatLine line;
    if (ParseMatLine(raw, line)) Apply(*m, files::Lower(line.key), line.value, folder, shader, shadow);
  }

  const std::string name(path);
  // A named program that is missing or fails to build falls back like an unnamed one. The
  // bump-mapped default is used when slot 1 has its own texture, and the plain diffuse default
  // when only slot 0 does (tags do not count). With neither, the material has no program.
  if (shader.given) m->shader = MaterialShader(shader.vertex, shader.fragment, name);
  if (!m->shader) {
    if (m->texture[1])
      m->shader = MaterialShader("abstract::mesh_diffuse_bumpmap.vert", "abstract::mesh_diffuse_bumpmap.frag", name);
    else if (m->texture[0])
      m->shader = MaterialShader("abstract::mesh_diffuse.vert", "abstract::mesh_diffuse.frag", name);
  }
  // The shadow program has no fallback.
  if (shadow.given) m->shadowshader = MaterialShader(shadow.vertex, shadow.fragment, name);
  return m;
}

}  // namespace engine
