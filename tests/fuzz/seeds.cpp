// Writes the seed inputs of every fuzz target, one folder per target below
// the folder named on the command line, with the project's own writers: the
// GMF, ZNE and ZIP writers, the engine's DDS, PNG and JPEG writers, surface
// and shape files saved by the engine, WAV and Ogg files as the content and
// the water-data tools make them, the embedded default font's glyph table
// and packets written through TPacket. Formats without a writer of their own
// (MAT, shader sources, the seam texts, HTTP answers) are written here as
// the files the engine ships look, and the script target's calls with its
// input writer (script_input.h). Nothing of it is kept in the repository.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/embedded.h"
#include "engine/core/stream.h"
#include "engine/net/packet.h"
#include "engine/physics/shape.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/startup.h"
#include "engine/surface/element_array.h"
#include "engine/surface/surface.h"
#include "engine/surface/surface_arrays.h"
#include "engine/surface/vertex_array.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"
#include "fuzz_support.h"
#include "script_input.h"
#include "tools/content/sounds.h"
#include "tools/content/zip_writer.h"
#include "tools/gmf/gmf_writer.h"
#include "tools/zne/zne_writer.h"
#include "underwater_sound.h"

namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

std::string gRoot;

// Writes one seed as target/name below gRoot, creating the target's folder first, so the writers
// below can run in any order. The stream is a temporary and is closed at the end of this
// statement; a failed open or write is not reported and leaves that seed out.
void Put(const std::string& target, const std::string& name, const void* data, std::size_t size) {
  const std::string folder = gRoot + "/" + target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
// These two overloads forward to the raw writer above, so a byte vector and a string are written
// byte for byte; the string form writes no terminating zero.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  Put(target, name, bytes.data(), bytes.size());
}
void Put(const std::string& target, const std::string& name, const std::string& text) {
  Put(target, name, text.data(), text.size());
}
// Reads a whole file back as bytes, for the engine writers that only save to a path (DDS, PNG,
// JPEG). A file that could not be opened reads as an empty vector.
Bytes ReadBack(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
// Copies bytes into a string unchanged, so binary files can be joined with text parts.
std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }
// Several files as one input (fuzz::Split).
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  // The separator goes only between parts, never before the first or after the last: {a, "", ""}
  // gives a, sep, sep. Empty parts still hold their positions, which the mat, shader and zne seeds
  // depend on.
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(fuzz::kSeparator) : "") + parts[i];
  return out;
}

// A w by h RGBA image whose every channel changes with position, so compressing and lossy writers
// get varied content: red steps by 40 per column, green by 40 per row, blue alternates 0 and 255
// as a checkerboard, and alpha falls by 16 per column.
Ref<TPixmap> Checker(int w, int h) {
  Ref<TPixmap> p = TPixmap::Create(w, h, kPixelRGBA8888, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p->Row(y) + 4 * x;
      // The casts wrap rather than clamp: at x = 7, red is 280 and is stored as 24.
      px[0] = static_cast<std::uint8_t>(x * 40), px[1] = static_cast<std::uint8_t>(y * 40);
      // Alpha wraps too. At x = 16, 255 - 256 = -1 is stored as 255, and the 65-wide terrain DDS
      // reaches that case.
      px[2] = (x + y) % 2 ? 255 : 0, px[3] = static_cast<std::uint8_t>(255 - x * 16);
    }
  return p;
}

// A DDS file from the engine's writer.
Bytes DDS(int w, int h, int format, int flags) {
  // The DDS is written to the folder FreshFolder returns and read back at once. format and flags
  // go unchanged to the engine's writer.
  const std::string path = fuzz::FreshFolder() + "/t.dds";
  SavePixmapDDS(*Checker(w, h), path, format, flags);
  return ReadBack(path);
}

// A small model: one mesh with properties and two animation keys, a quad surface of four vertices
// with 16-bit indices, and a group holding a box. With bones, each vertex also gets bone indices
// and weights, and a bone node with keys of its own is added.
gmf::Node SampleGMF(bool bones) {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Transform(1, 2, 3, 0, 0.70710678f, 0, 0.70710678f)));
  mesh.Add(gmf::Properties({{"Name", "hull"}, {"Class", "Ship"}}));
  mesh.Add(gmf::AnimationKeys({gmf::Identity(), gmf::Translation(1, 0, 0)}));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  surface.Add(gmf::Normals({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  surface.Add(gmf::TexCoords({0, 0, 1, 0, 1, 1, 0, 1}));
  // Four RGBA bytes per vertex, so 16 bytes for the four vertices.
  surface.Add(gmf::Colors({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6}));
  if (bones) {
    // Four index bytes and four weight bytes per vertex. Each vertex's weights sum to 255 (the
    // second one as 128 + 127), and the bone created below is given 3 as well.
    surface.Add(gmf::BoneIndices({3, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0}));
    surface.Add(gmf::BoneWeights({255, 0, 0, 0, 128, 127, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}));
  }
  // Two triangles, 0-1-2 and 0-2-3, that together cover the quad.
  surface.Add(gmf::Indices16({0, 1, 2, 0, 2, 3}));
  surface.Add(gmf::Properties({{"Material", "paint.mat"}}));
  if (bones) {
    gmf::Node& bone = mesh.Add(gmf::Bone(gmf::Translation(0, 1, 0), 3));
    bone.Add(gmf::AnimationKeys({gmf::Translation(0, 1, 0), gmf::Translation(0, 2, 0)}));
  }
  gmf::Node& node = mesh.Add(gmf::Group(gmf::Translation(0, 0, -2)));
  node.Add(gmf::Properties({{"name", "socket"}}));
  node.Add(gmf::Box(-1, -1, -1, 1, 1, 1));
  return file;
}

// Writes the model with and without bones, then a single triangle with 8-bit indices, so both
// index widths reach the GMF target.
void GMF() {
  Put("gmf", "skinned.gmf", gmf::Serialize(SampleGMF(true)));
  Put("gmf", "plain.gmf", gmf::Serialize(SampleGMF(false)));
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  surface.Add(gmf::Indices8({0, 1, 2}));
  Put("gmf", "triangle8.gmf", gmf::Serialize(file));
}

// Each model input is three joined files: the model, a key text, and a saved shape. One seed has
// keys and no shape, the other a shape and no keys. If the box cannot be created or saved, shape
// stays empty and the seed holds an empty third part.
void Models() {
  std::string shape;
  auto box = CreateShapeBox(1, 1, 1);
  auto out = New<MemoryStream>();
  if (box && box->Save(*out)) shape.assign(out->Bytes().begin(), out->Bytes().end());
  const std::string level = AsText(gmf::Serialize(SampleGMF(false)));
  // The key text mixes spacing around '=' and letter case in its key names.
  Put("model", "with_keys.txt", Joined({level, "Kind = Floor\nname=crate\nclass=Ignored\nmass = 2.5\n", ""}));
  Put("model", "with_shape.txt", Joined({level, "", shape}));
}

void Textures() {
  // The arguments are width, height, format and flags. The sizes are not square in the dxt3 and
  // dxt5 cases, and two of the files carry a mip chain.
  Put("dds", "plain32.dds", DDS(4, 4, 0, 0));
  Put("dds", "dxt1_mips.dds", DDS(8, 8, 1, kDDSMipChain));
  Put("dds", "dxt3.dds", DDS(4, 8, 3, 0));
  Put("dds", "dxt5_mips.dds", DDS(16, 4, 5, kDDSMipChain | kDDSClampX));
  // A whole height file of the raw target's terrain (64 x 64).
  std::vector<std::uint16_t> heights(64 * 64);
  // The product is truncated to 16 bits, so heights wrap as the index grows: at i = 4095, 249795
  // is stored as 53187.
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<std::uint16_t>(i * 61);
  Put("raw", "heights64.raw", zne::HeightFile(heights));
  // Sixteen heights, enough for a 4 by 4 grid.
  Put("raw", "heights4.raw", zne::HeightFile({0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300,
                                              1400, 1500}));
  // The PNG and the JPEG are each saved to a fresh path and read back. The JPEG is 9 by 7, which
  // is not a whole number of 8-pixel JPEG blocks.
  std::string path = fuzz::FreshFolder() + "/i.png";
  SavePixmapPNG(*Checker(6, 5), path, 6);
  Put("image", "checker.png", ReadBack(path));
  path = fuzz::FreshFolder() + "/i.jpg";
  SavePixmapJPEG(*Checker(9, 7), path, 80);
  Put("image", "checker.jpg", ReadBack(path));
}

// A material input joins four files: the material text, a vertex shader, a fragment shader and a
// texture. The text mixes quoted and bare values, a prefixed texture name, list values and a
// uniform line.
void Materials() {
  const std::string mat =
      "// a material\ntexture0=\"texture.dds\"\ntexture1=abstract::nothing.dds\nclamp0=1,0,1\nblend=1\n"
      "depthmask=1\ncastshadows=1\noverlay=0\nzsort=0\ncullface=1\nshader=\"shader.vert\",\"shader.frag\"\n"
      "shadowshader=\"shader.vert\",\"shader.frag\"\nspecular=0.5\nbumpscale=2.0\ngloss=0.25\ncolor=1,0.5,0.25,1\n"
      "uniform float shine=3\n";
  const std::string vert = "include \"common.txt\"\nvoid main() { gl_Position = ftransform(); }\n";
  const std::string frag =
      "uniform sampler2D texture0;\nvoid main() { gl_FragColor = texture2D(texture0, vec2(0.5)); }\n";
  Put("mat", "full.mat", Joined({mat, vert, frag, AsText(DDS(4, 4, 0, 0))}));
  // The bare seed has only a texture line, two empty shader parts, and a format-1 texture, the
  // format used for dxt1_mips.dds.
  Put("mat", "bare.mat", Joined({"texture0=texture.dds\n", "", "", AsText(DDS(4, 4, 1, 0))}));
  // The first part is the main source and the rest follow in order. It mixes a quoted include with
  // an unquoted, capitalised one, and the second part includes a further file.
  Put("shader", "includes.txt",
      Joined({"#define ONE 1\ninclude \"common.txt\"\nInclude lights.txt\nvoid main() {}\n",
              "float common() { return 1.0; }\ninclude \"more.txt\"\n", "uniform vec3 light;\n", "// more\n"}));
  // The first part includes common.txt and the second includes main.vert, so the includes can lead
  // back. The last two parts are empty.
  Put("shader", "cycle.txt", Joined({"include \"common.txt\"\n", "include \"main.vert\"\n", "", ""}));
}

// A quad surface built in memory: four positions, four texture coordinates and two triangles. It
// is saved through a memory stream and written only if Save succeeds.
void SurfacesAndShapes() {
  auto s = New<TSurface>();
  Ref<TVertexArray> positions = surface_arrays::Make(surface_arrays::kPosition);
  const float xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  // The sizes are in bytes: 12 floats make 48 bytes, four xyz vertices.
  positions->data.Resize(sizeof xyz);
  std::memcpy(positions->data.Data(), xyz, sizeof xyz);
  s->vertexarray = positions;
  Ref<TVertexArray> uv = surface_arrays::Make(surface_arrays::kTexCoords0);
  const float st[] = {0, 0, 1, 0, 0, 1, 1, 1};
  uv->data.Resize(sizeof st);
  std::memcpy(uv->data.Data(), st, sizeof st);
  s->texcoordarray[0] = uv;
  auto indices = TElementArray::Create(TElementArray::kTriangles, TElementArray::kUnsignedShort);
  // Two triangles sharing the edge 1-2, as six 16-bit indices (12 bytes).
  const std::uint16_t tri[] = {0, 1, 2, 2, 1, 3};
  indices->data.Resize(sizeof tri);
  std::memcpy(indices->data.Data(), tri, sizeof tri);
  s->indicearray = indices;
  auto out = New<MemoryStream>();
  if (s->Save(*out)) Put("surface", "quad.srf", out->Bytes());

  // An identity matrix except element 12, passed to the sphere as its offset. The capsule gets
  // nullptr in that place instead.
  const float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
  Ref<TShape> box = CreateShapeBox(1, 2, 3), sphere = CreateShapeSphere(0.5f, offset);
  Ref<TShape> shapes[] = {box, sphere, CreateShapeCapsule(0.5f, 2, nullptr), CreateShapeCone(1, 2)};
  // Raw pointers for the compound. The Refs box and sphere keep both shapes alive while it is
  // created.
  TShape* members[] = {box.get(), sphere.get()};
  const std::pair<const char*, Ref<TShape>> named[] = {
      {"box.phy", shapes[0]}, {"sphere.phy", shapes[1]}, {"capsule.phy", shapes[2]}, {"cone.phy", shapes[3]},
      {"compound.phy", CreateShapeCompound(members, 2)}, {"null.phy", CreateShapeNull()}};
  for (const auto& [name, shape] : named) {
    // A shape whose creator returned null is skipped. A shape whose Save fails is left out as
    // well.
    if (!shape) continue;
    auto file = New<MemoryStream>();
    if (shape->Save(*file)) Put("shape", name, file->Bytes());
  }
}

void Sounds() {
  std::vector<double> samples(200);
  // 200 samples of a sine at 0.3 radians per sample. The amplitude of 0.8 keeps every sample
  // inside -1 to 1.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<double>(i) * 0.3) * 0.8;
  Put("wav", "mono16.wav", content::Wav(samples));
  // 2205 samples at 22050 Hz make one tenth of a second of tone.
  std::vector<float> floats(2205);
  for (std::size_t i = 0; i < floats.size(); ++i)
    floats[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
  Put("ogg", "tone.ogg", waterdata::EncodeOggVorbis(floats, 22050));
}

void Archives() {
  // A directory entry with no data, a model and a short text. The same three entries are written
  // with default options and then with a password and a fixed seed; the last archive stores its
  // one entry at level 0.
  std::vector<content::ZipEntry> entries = {
      {"Models/", {}}, {"Models/crate.gmf", gmf::Serialize(SampleGMF(false))}, {"readme.txt", {'h', 'i', '\n'}}};
  Put("zip", "plain.pak", content::WriteZip(entries, {}));
  content::ZipOptions locked;
  locked.password = "querbalk4";
  locked.seed = 7;
  Put("zip", "password.pak", content::WriteZip(entries, locked));
  content::ZipOptions stored;
  stored.level = 0;
  Put("zip", "stored.pak", content::WriteZip({{"a.txt", {'a'}}}, stored));
}

void Scenes() {
  zne::Scene scene;
  // A title key with a comment. Model a is given b as a target, and b is the model inside the
  // group added next.
  scene.Key("Title", "Fuzz").Comment("seed");
  zne::Block& model = scene.Add(zne::Model("model.gmf").Position(1, 0, 2).Rotation(0, 90, 0).Id("a"));
  model.Quoted("Class", "Cargo").Target(0, "b").UserData({0x2A, 0, 0, 0});
  zne::Block& group = scene.Add(zne::Group());
  group.Add(zne::Model("model.gmf").Id("b").Scale(2, 2, 2));
  // The smallest resolution past one whole sector: one row and column of
  // samples beyond it.
  constexpr int kSide = 65;
  scene.Add(zne::Terrain(kSide).Key("meterspertile", "2").Key("altitude", "50").Key("hiddentiles", "1")
                .Key("vegetationmodel0", "model.gmf").Key("vegetationmodel1", "model.gmf"));
  // 65 * 65 = 4225 heights, all set to 1000.
  std::vector<std::uint16_t> heights(kSide * kSide, 1000);
  const std::string zneText = AsText(scene.Serialize());
  // Seven parts: the scene text, the heights, a visibility file, two vegetation files (one per
  // vegetation model key), a texture of the terrain's side, and the model.
  Put("zne", "terrain.txt",
      Joined({zneText, AsText(zne::HeightFile(heights)), AsText(zne::VisibilityFile(kSide, {{1, 2}, {64, 4}})),
              AsText(zne::VegetationFile({zne::Translation(1, 0, 1), zne::Translation(5, 0, 3)})),
              AsText(zne::VegetationFile({zne::Identity()})), AsText(DDS(kSide, kSide, 0, 0)),
              AsText(gmf::Serialize(SampleGMF(false)))}));
  zne::Scene plain;
  // CRLF line ends instead of the default, so both endings reach the scene reader.
  plain.lineEnd = "\r\n";
  plain.Add(zne::Model("model.gmf").Id("only"));
  // Five empty parts keep the model seventh, the same place it holds in terrain.txt.
  Put("zne", "model.txt",
      Joined({AsText(plain.Serialize()), "", "", "", "", "", AsText(gmf::Serialize(SampleGMF(true)))}));
}

void Font() {
  bool found = false;
  // The font seed is written only when the embedded files hold Arial9.ini. Otherwise nothing goes
  // to the font folder.
  const auto ini = embedded::Find("Arial9.ini", &found);
  if (found) Put("font", "Arial9.ini", ini.data(), ini.size());
}

void InputScripts() {
  // Each line is a time and then an event. Keys are named by letter in both cases, by name and by
  // code, and there are mouse, wheel, text, char, suspend, resume and close lines plus a comment.
  Put("input", "script.txt",
      "# a walk\n0 key W down\n10 key w up\n12 key escape down\n13 key 27 up\n20 mouse 1 down\n21 mouse 1 up\n"
      "30 move 100 200\n31 wheel -3\n40 text hello there\n41 char 13\n50 suspend\n60 resume\n70 key lctrl down\n"
      "71 key f1 down\n99 close\n");
  Put("input", "frames.txt", "0, 30,120,7");
}

// Packets as they go on the wire: the id byte, then the payload; each
// preceded by its length for the net target.
void Net() {
  std::string input;
  // Each packet is written as a length byte, the id, then the payload. The length counts the id
  // too, so it is the payload size + 1, capped at 255. The payload is cut to 254 bytes so the
  // length still matches: a 300-byte payload gets length 255 and 254 bytes.
  auto add = [&](int id, const std::function<void(TPacket&)>& fill) {
    auto p = New<TPacket>();
    fill(*p);
    const auto v = p->View();
    input.push_back(static_cast<char>(std::min<std::size_t>(v.size() + 1, 255)));
    input.push_back(static_cast<char>(id));
    input.append(reinterpret_cast<const char*>(v.data()), std::min<std::size_t>(v.size(), 254));
  };
  add(3, [](TPacket& p) { p.WriteInt(42); });
  add(4, [](TPacket& p) { p.WriteInt(7); });
  add(7, [](TPacket& p) { p.WriteByte(0); p.WriteLine("hello"); });
  add(7, [](TPacket& p) { p.WriteByte(1); p.WriteLine("psst"); p.WriteLine("fuzz"); });
  add(9, [](TPacket& p) { p.WriteLine("newname"); });
  add(6, [](TPacket& p) { p.WriteByte(1); p.WriteByte(1); p.WriteLine("ann"); });
  add(10, [](TPacket& p) { p.WriteByte(1); p.WriteLine("bob"); });
  add(16, [](TPacket& p) {
    p.WriteShort(1);
    p.WriteInt(5);
    p.WriteInt(0x10000);
    p.WriteFloat(2);
    p.WriteFloat(0.5f);
    p.WriteVec3({1, 2, 3});
    p.WriteVec3({0, 90, 0});
  });
  add(17, [](TPacket& p) {
    p.WriteShort(1);
    p.WriteInt(2);
    p.WriteByte(30);
    p.WriteInt(5);
    p.WriteByte(1);
    p.WriteVec3({1, 2, 3});
    p.WriteVec3({0, 0, 0});
  });
  add(18, [](TPacket& p) { p.WriteInt(5); });
  add(11, [](TPacket& p) { p.WriteLine("carl"); });
  // An empty payload gives length 1, the id alone.
  add(13, [](TPacket&) {});
  Put("net", "session.bin", input);
}

void Http() {
  // Lines of address|port|name, with a blank line and a line whose address is not one.
  // Content-Length is computed from the body, so it always matches.
  const std::string body = "127.0.0.1|7777|Station one\n10.0.0.2|7778|two\n\nnot-an-address|1|x\n";
  Put("http", "list.txt", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body);
  // HTTP/1.1 with bare LF line ends, and a 404 with an empty body.
  Put("http", "lf_only.txt", "HTTP/1.1 200 OK\n\n127.0.0.1|1|a\n");
  Put("http", "not_found.txt", "HTTP/1.0 404 Not Found\r\n\r\n");
}

// Calls of the script target, by name. Slot 0 holds the input's world;
// what a call answers goes to the next slot (1, 2, ...), values included.
void Scripts() {
  using fuzz::script::Script;
  using A = Script;
  // Kind 1 is Vec3, so each vector is written as three parts from -64 to 63.
  const auto v3 = [](int x, int y, int z) { return A::Vector(1, {x, y, z}); };
  Script scene;
  // The trailing numbers are the slots the results go to. Only what a call returns fills a slot,
  // which is why later calls name 1, 2, 3 and 4.
  scene.Call("CreateCube", {A::Nil()})                                          // 1
      .Call("CreatePivot", {A::Slot(1)})                                        // 2
      .Call("PositionEntity", {A::Slot(1), v3(1, 2, 3), A::Int(1)})
      .Call("RotateEntity", {A::Slot(1), v3(0, 90, 0), A::Int(0)})
      .Call("EntityParent", {A::Slot(2), A::Slot(1), A::Int(1)})
      .Call("CreateBodyBox", {A::Int(1), A::Int(1), A::Int(1), A::Nil()})        // 3
      .Call("SetBodyMass", {A::Slot(3), A::Int(2)})
      .Call("UpdateWorld", {A::Int(1)})
      .Call("CreateCamera", {A::Nil()})                                         // 4
      .Call("CameraRange", {A::Slot(4), A::Int(1), A::Int(100)})
      .Call("EntityPick", {A::Slot(4), A::Int(50), A::Int(0), A::Int(0)})
      .Call("LinePick", {v3(0, 5, 0), v3(0, -5, 0), A::Int(0), A::Int(0)})
      .Call("SetEntityKey", {A::Slot(1), A::Text("name"), A::Text("crate")})
      .Call("CopyEntity", {A::Slot(1), A::Int(1)})
      .Method(1, "SetPosition", {v3(4, 0, 4), A::Int(1)})
      .Method(3, "SetMass", {A::Int(0)})
      .Call("CreateController", {A::Int(2), A::Int(1), A::Int(1), A::Int(45)})
      .Call("FreeEntity", {A::Slot(2)})
      .Collect()
      .Call("UpdateWorld", {A::Int(1)});
  // The other scripts follow the same pattern, each written to its own seed file.
  Put("script", "scene.bin", scene.Bytes());

  Script frame;
  frame.Call("CreateFramework")                                                 // 1
      .Call("CreateCube", {A::Nil()})
      .Call("CreatePointLight", {A::Int(10), A::Nil()})
      .Call("CreateSpotLight", {A::Int(10), A::Nil()})
      .Call("CreateDirectionalLight", {A::Nil()})
      .Call("SetBloom", {A::Int(1)})
      .Call("SetHDR", {A::Int(1)})
      .Call("SetSSAO", {A::Int(1)})
      .Call("SetWater", {A::Int(1)})
      .Call("UpdateFramework")
      .Call("RenderFramework")
      .Method(1, "Render")
      .Call("SetShadowmapSize", {A::Last(), A::Int(64)})
      .Call("RenderFramework");
  Put("script", "framework.bin", frame.Bytes());

  Script things;
  things.Call("CreateTexture", {A::Int(16), A::Int(16), A::Int(4)})             // 1
      .Call("SaveTexture", {A::Slot(1), A::Text("t.dds")})
      .Call("LoadTexture", {A::Text("t.dds"), A::Int(0)})                       // 2
      .Call("CreateMaterial")                                                   // 3
      .Call("SetMaterialTexture", {A::Slot(3), A::Slot(2), A::Int(0)})
      .Call("CreateBuffer", {A::Int(32), A::Int(16), A::Int(1)})                // 4
      .Call("SetBuffer", {A::Slot(4)})
      .Call("ClearBuffer", {A::Int(1)})
      .Call("DrawRect", {A::Int(1), A::Int(1), A::Int(8), A::Int(4)})
      .Call("DrawText", {A::Text("hi"), A::Int(1), A::Int(1)})
      .Call("SaveBuffer", {A::Slot(4), A::Text("t.png"), A::Int(0)})
      .Call("SetBuffer", {A::Nil()})
      .Call("CreateMesh", {A::Nil()})                                           // 5
      .Call("CreateSurface", {A::Slot(5), A::Slot(3)})                          // 6
      .Call("SetVertexPosition", {A::Slot(6), A::Int(0), v3(1, 0, 0)})
      .Call("AddTriangle", {A::Slot(6), A::Int(0), A::Int(1), A::Int(2)})
      .Call("UpdateMesh", {A::Slot(5)})
      .Call("LoadMesh", {A::Text("t.gmf"), A::Nil()})
      .Call("LoadFont", {A::Text("incbin::Arial9")});
  Put("script", "resources.bin", things.Bytes());

  Script misc;
  // Slot 2 is not named after ListEnum, so whatever it returns lands there. SetGlobalNumber is
  // given 2147483648, which is in the number table and is therefore written as a table entry.
  misc.Call("CreateList")                                                       // 1
      .Call("ListEnum", {A::Slot(1)})
      .Call("CreateGroup", {A::Nil()})                                          // 3
      .Call("CreateCube", {A::Nil()})                                           // 4
      .Call("SetEntityGroup", {A::Slot(4), A::Slot(3)})
      .Call("HideGroup", {A::Slot(3)})
      .Call("SetGlobalNumber", {A::Text("x"), A::Number(2147483648.0)})
      .Call("Chr", {A::Int(65)})
      .Call("Curve", {A::Int(10), A::Int(0), A::Int(0)})
      .Call("Dot", {v3(1, 0, 0), v3(0, 1, 0)})
      .Call("Normalize", {v3(0, 0, 0)})
      .Call("CreateTerrain", {A::Int(32)})                                      // 5 or later
      .Call("SetTerrainHeight", {A::Last(), A::Int(1), A::Int(1), A::Int(1)})
      .Call("UpdateTerrainNormals", {A::Last(), A::Int(0), A::Int(0), A::Int(32), A::Int(32)})
      .Call("SaveTerrainHeightmap", {A::Last(), A::Text("t.raw")})
      .Call("LoadTerrainHeightmap", {A::Last(), A::Text("t.raw")})
      .Call("CreateListener", {A::Nil()})
      .Call("LoadSound", {A::Text("t.wav")})
      .Call("StopOpenAL");
  Put("script", "misc.bin", misc.Bytes());

  // Each extreme of the number table set twice in a row (what one call
  // leaves meets the next), and each as a setting before the read it
  // governs (a file of its own each time: a loaded texture is shared, not
  // read again).
  Script setter;
  // Slot 1 holds the box whose mass is set, and slot 1 of the other script holds a 128 by 128
  // texture.
  setter.Call("CreateBodyBox", {A::Int(1), A::Int(1), A::Int(1), A::Nil()});     // 1
  Script setting;
  setting.Call("CreateTexture", {A::Int(128), A::Int(128), A::Int(4)});        // 1
  // Only the first kExtremes entries (13) are used, the ones PushFor also gives numeric
  // parameters.
  for (int e = 0; e < fuzz::script::kExtremes; ++e) {
    // Again marks this SetMass call to be repeated at once on the same box, with the same extreme
    // written as a parameter of any kind.
    setter.Method(1, "SetMass", {A::Special(e)}).Again({A::Special(e)});
    // A new file per extreme, t0.dds to t12.dds. Each is saved, the quality is set, and then the
    // file is loaded, so every load follows its own setting.
    const std::string file = "t" + std::to_string(e) + ".dds";
    setting.Call("SaveTexture", {A::Slot(1), A::Text(file)})
        .Call("SetTextureQuality", {A::Special(e)})
        .Call("LoadTexture", {A::Text(file), A::Int(0)});
  }
  Put("script", "setter_extremes.bin", setter.Bytes());
  Put("script", "setting_extremes.bin", setting.Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder; anything else prints the usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  gRoot = argv[1];
  // The engine is started once before any writer runs, since the writers create and save engine
  // objects. The writers then run in order and each fills its own target folders.
  fuzz::StartWithWorld();
  GMF();
  Models();
  Textures();
  Materials();
  SurfacesAndShapes();
  Sounds();
  Archives();
  Scenes();
  Font();
  InputScripts();
  Net();
  Http();
  Scripts();
  return 0;
}
