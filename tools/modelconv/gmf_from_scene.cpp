/*
 * Turns a planned scene into a tree of GMF nodes. BuildGMF wraps the root entity of the Layout in
 * a FILE node, and EntityNode walks the EntityPlan tree. For each entity it writes the transform,
 * the name, any animation keys, then its surfaces through SurfaceNode, then its children.
 * SurfaceNode copies every vertex array the aiMesh has, moving positions and directions by the
 * surface's planned transform. For skinned surfaces it adds bone slots from Weights, then writes
 * the triangle indices and the material name. One BuildStats is passed by reference through the
 * whole recursion and only ever incremented or raised.
 */
#include "tools/modelconv/gmf_from_scene.h"

#include <assimp/material.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace modelconv {

namespace {

// Every vertex gets exactly this many index and weight slots; slots a vertex does not use stay at
// index 0 with weight 0.
constexpr int kWeightsPerVertex = 4;

// Line feeds would end a PROPERTIES line early.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\0') c = '_';
  return text;
}

// The last component of a path, without its extension.
std::string Stem(const std::string& path) {
  // Both slash kinds count as separators, so "C:\\maps\\bark.tga" gives "bark", and "a.b/c" gives
  // "c" because only the last component is searched for a dot.
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void Append(std::vector<float>& out, const aiVector3D& v) { out.insert(out.end(), {v.x, v.y, v.z}); }

// Up to four bones per vertex, as file bone indices and weights in 1/255.
struct BoneData {
  std::vector<std::uint8_t> indices, weights;
  int unweighted = 0;
};

// Gathers each bone's weights per vertex, keeps the four strongest and turns them into whole steps
// of 1/255 that sum to exactly 255.
BoneData Weights(const aiMesh& mesh, const Layout& layout) {
  using Influence = std::pair<float, int>;  // weight, bone index
  std::vector<std::vector<Influence>> byVertex(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone& bone = *mesh.mBones[b];
    // The bone name goes to a node through nodeByName, which holds the first node of that name,
    // and then to its file index; at() throws std::out_of_range when either look-up misses.
    const int index = layout.boneIndex.at(layout.nodeByName.at(bone.mName.C_Str()));
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight& vw = bone.mWeights[w];
      // Vertex ids past the mesh and weights of zero or less are dropped here, so they never reach
      // the totals.
      if (vw.mVertexId < mesh.mNumVertices && vw.mWeight > 0) byVertex[vw.mVertexId].push_back({vw.mWeight, index});
    }
  }
  BoneData out;
  out.indices.assign(std::size_t{mesh.mNumVertices} * kWeightsPerVertex, 0);
  out.weights.assign(out.indices.size(), 0);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    auto& list = byVertex[v];
    // Sorting by descending weight makes the truncation below keep the strongest influences;
    // std::sort gives no set order to equal weights.
    std::sort(list.begin(), list.end(), [](const Influence& a, const Influence& b) { return a.first > b.first; });
    if (list.size() > kWeightsPerVertex) list.resize(kWeightsPerVertex);
    float total = 0;
    for (const auto& [w, i] : list) total += w;
    // A vertex with no influences keeps four zero weights and is only counted, which main reports
    // as a note.
    if (list.empty() || total <= 0) {
      ++out.unweighted;
      continue;
    }
    // Whole 1/255 steps that add up to 255: the largest remainders get the
    // steps that rounding down left over.
    std::array<int, kWeightsPerVertex> steps{};
    std::array<float, kWeightsPerVertex> rest{};
    int given = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      // Example: weights 0.5, 0.3 and 0.2 give 127.5, 76.5 and 51, floored to 127, 76 and 51 (sum
      // 254). The single missing step goes to the first largest rest, slot 0, giving 128, 76 and
      // 51.
      const float exact = list[k].first / total * 255.f;
      steps[k] = static_cast<int>(std::floor(exact));
      rest[k] = exact - static_cast<float>(steps[k]);
      given += steps[k];
    }
    // A slot whose rest is set to -1 cannot win again, so each slot takes at most one extra step.
    for (; given < 255; ++given) {
      const auto k =
          static_cast<std::size_t>(std::max_element(rest.begin(), rest.begin() + list.size()) - rest.begin());
      ++steps[k];
      rest[k] = -1;
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
      out.indices[v * kWeightsPerVertex + k] = static_cast<std::uint8_t>(list[k].second);
      out.weights[v * kWeightsPerVertex + k] = static_cast<std::uint8_t>(steps[k]);
    }
  }
  return out;
}

// The plan transform places the mesh in its entity's space. Positions take the whole matrix and
// normals the inverse transpose of its 3x3 part, so they stay perpendicular under uneven scale.
// Tangents and bitangents take the plain 3x3 part, and directions are renormalised only when the
// transform is not the identity.
gmf::Node SurfaceNode(const aiScene& scene, const aiMesh& mesh, const SurfacePlan& plan, const Layout& layout,
                      BuildStats& stats) {
  const bool moved = !plan.transform.IsIdentity();
  const aiMatrix3x3 turn(plan.transform);
  const aiMatrix3x3 normalTurn = aiMatrix3x3(turn).Inverse().Transpose();
  auto direction = [&](const aiMatrix3x3& m, const aiVector3D& v) { return moved ? (m * v).NormalizeSafe() : v; };

  gmf::Node surface = gmf::Surface();
  std::vector<float> positions;
  positions.reserve(std::size_t{mesh.mNumVertices} * 3);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v)
    Append(positions, moved ? plan.transform * mesh.mVertices[v] : mesh.mVertices[v]);
  surface.Add(gmf::Positions(positions));

  auto directions = [&](const aiVector3D* source, const aiMatrix3x3& m) {
    std::vector<float> out;
    // There are three floats per vertex, the same count as positions.
    out.reserve(positions.size());
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) Append(out, direction(m, source[v]));
    return out;
  };
  if (mesh.HasNormals()) surface.Add(gmf::Normals(directions(mesh.mNormals, normalTurn)));
  // Two texture coordinate sets: the file's first two, in order.
  for (unsigned set = 0; set < 2 && mesh.HasTextureCoords(set); ++set) {
    std::vector<float> uv;
    uv.reserve(std::size_t{mesh.mNumVertices} * 2);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v)
      uv.insert(uv.end(), {mesh.mTextureCoords[set][v].x, mesh.mTextureCoords[set][v].y});
    surface.Add(gmf::TexCoords(uv));
  }
  if (mesh.HasVertexColors(0)) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t{mesh.mNumVertices} * 4);
    // Components are clamped to 0..1 and rounded, so 0.5 becomes lround(127.5) = 128.
    auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f)); };
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiColor4D& c = mesh.mColors[0][v];
      rgba.insert(rgba.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
    }
    surface.Add(gmf::Colors(rgba));
  }
  if (mesh.HasTangentsAndBitangents()) {
    surface.Add(gmf::Tangents(directions(mesh.mTangents, turn)));
    surface.Add(gmf::Binormals(directions(mesh.mBitangents, turn)));
  }
  if (plan.skinned) {
    BoneData bones = Weights(mesh, layout);
    stats.unweightedVertices += bones.unweighted;
    surface.Add(gmf::BoneIndices(bones.indices));
    surface.Add(gmf::BoneWeights(bones.weights));
  }

  // Triangles only: the importer has split off points and lines.
  std::vector<std::uint32_t> indices;
  indices.reserve(std::size_t{mesh.mNumFaces} * 3);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    if (mesh.mFaces[f].mNumIndices == 3)
      indices.insert(indices.end(), mesh.mFaces[f].mIndices, mesh.mFaces[f].mIndices + 3);
  // With at most 65536 vertices the largest index is 65535, which still fits in 16 bits.
  if (mesh.mNumVertices <= 65536) {
    surface.Add(gmf::Indices16(std::vector<std::uint16_t>(indices.begin(), indices.end())));
  } else {
    surface.Add(gmf::Indices32(indices));
  }

  // A material index outside the scene's materials leaves the surface without a material property.
  if (mesh.mMaterialIndex < scene.mNumMaterials) {
    const std::string material = MaterialFileName(*scene.mMaterials[mesh.mMaterialIndex]);
    if (!material.empty()) surface.Add(gmf::Properties({{"material", material}}));
  }
  ++stats.surfaces;
  return surface;
}

// The entity kind picks the node constructor. Keys are found by the entity's aiNode pointer, so an
// entity whose node is null gets none.
gmf::Node EntityNode(const aiScene& scene, const EntityPlan& e, const Layout& layout, const SampledAnimation* animation,
                     BuildStats& stats) {
  const gmf::Matrix local = ToGMF(e.local);
  gmf::Node node = e.kind == EntityKind::kBone   ? gmf::Bone(local, e.boneIndex)
                   : e.kind == EntityKind::kMesh ? gmf::Mesh(local)
                                                 : gmf::Group(local);
  ++stats.entities;
  if (!e.name.empty()) node.Add(gmf::Properties({{"name", OneLine(e.name)}}));

  const std::vector<aiMatrix4x4>* keys = nullptr;
  if (animation && e.node)
    if (auto it = animation->keys.find(e.node); it != animation->keys.end()) keys = &it->second;
  if (keys) {
    std::vector<gmf::Matrix> frames;
    frames.reserve(keys->size());
    for (const aiMatrix4x4& m : *keys) frames.push_back(ToGMF(m));
    node.Add(gmf::AnimationKeys(frames));
    // stats.frames ends as the longest key list written, which is 1 when only unkeyed bones exist.
    stats.frames = std::max(stats.frames, static_cast<int>(frames.size()));
  } else if (e.kind == EntityKind::kBone) {
    // A bone writes its skinning matrix only when it has keys: one key of
    // its own pose keeps it in step with its moving parents.
    node.Add(gmf::AnimationKeys({local}));
    stats.frames = std::max(stats.frames, 1);
  }
  if (e.kind == EntityKind::kBone) ++stats.bones;

  // Surfaces before child entities: a bone looks for its skin among the
  // meshes with surfaces above it as soon as its keys are read.
  for (const SurfacePlan& s : e.surfaces) node.Add(SurfaceNode(scene, *scene.mMeshes[s.mesh], s, layout, stats));
  for (const auto& child : e.children) node.Add(EntityNode(scene, *child, layout, animation, stats));
  return node;
}

}  // namespace

// Transposes the matrix: the output lists the scene matrix column by column, so a translation held
// in a4, b4 and c4 lands in elements 12 to 14.
gmf::Matrix ToGMF(const aiMatrix4x4& m) {
  return {m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4, m.d4};
}

// A default-named material counts as unnamed. A diffuse path starting with '*' is assimp's
// reference to an embedded texture and gives no name. Example: the name "Wood/Oak:1" becomes
// "Wood_Oak_1.mat".
std::string MaterialFileName(const aiMaterial& material) {
  aiString text;
  std::string name;
  if (material.Get(AI_MATKEY_NAME, text) == AI_SUCCESS) name = text.C_Str();
  if (name == AI_DEFAULT_MATERIAL_NAME) name.clear();
  if (name.empty() && material.GetTexture(aiTextureType_DIFFUSE, 0, &text) == AI_SUCCESS && text.C_Str()[0] != '*')
    name = Stem(text.C_Str());
  if (name.empty()) return {};
  // The engine takes the bare name: no folder, protocol or extension.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  return OneLine(name) + ".mat";
}

// The returned node holds exactly one child, the root entity.
gmf::Node BuildGMF(const aiScene& scene, const Layout& layout, const SampledAnimation* animation, BuildStats& stats) {
  gmf::Node file = gmf::File();
  file.Add(EntityNode(scene, *layout.root, layout, animation, stats));
  return file;
}

}  // namespace modelconv
