#include "tools/content/materials.h"

#include <string>

namespace content {
namespace {

// The light panels write their texture to the geometry buffer's glow
// target as well: the light pass adds glow unlit, so the panels shine in
// the dark station although no light falls on them (the player's flashlight
// is the level's only light).
constexpr const char* kGlowProgram = R"(// Full-bright surfaces: the mesh programs' geometry-buffer writer, with
// the surface's own colour as its glow.
uniform sampler2D texture0;
uniform float specular;
uniform float gloss;

varying vec3 eyenormal;
varying vec4 surfacecolor;

void main() {
  vec4 albedo = surfacecolor * texture2D(texture0, gl_TexCoord[0].xy);
  vec3 normal = normalize(eyenormal);
  gl_FragData[0] = albedo;
  gl_FragData[1] = vec4(normal * 0.5 + 0.5, gloss);
  gl_FragData[2] = vec4(specular, gloss, 0.0, 1.0);
  gl_FragData[3] = albedo;
}
)";

std::string Surface(const char* comment, const char* texture, float specular, float gloss) {
  return std::string("// ") + comment + "\ntexture0=" + texture + "\nspecular=" + std::to_string(specular) +
         "\ngloss=" + std::to_string(gloss) + "\n";
}

// Particles draw with the engine's particle program in the sorted pass,
// blended over the scene without writing depth.
std::string Burst(const char* comment, const char* texture) {
  return std::string("// ") + comment + "\ntexture0=" + texture +
         "\nshader=abstract::particles.vert,abstract::particles.frag\nblend=alpha\ndepthmask=0\nzsort=1\n"
         "castshadows=0\n";
}

}  // namespace

void AddMaterials(FileSet& files) {
  files.Add("sw_floor.mat", Surface("Station floor plates", "sw_floor.dds", 0.6f, 0.35f));
  files.Add("sw_wall.mat", Surface("Station wall panels", "sw_wall.dds", 0.5f, 0.4f));
  files.Add("sw_ceiling.mat", Surface("Station ceiling", "sw_ceiling.dds", 0.3f, 0.3f));
  files.Add("sw_crate.mat", Surface("Cargo crates", "sw_crate.dds", 0.2f, 0.2f));
  files.Add("sw_npc.mat", Surface("The NPCs' clothes and skin", "sw_npc.dds", 0.15f, 0.2f));
  files.Add("sw_rifle.mat", Surface("The rifle's metal", "sw_rifle.dds", 0.8f, 0.6f));
  files.Add("sw_station.mat", Surface("The space station's hull", "sw_station.dds", 0.6f, 0.5f));
  files.Add("sw_fighter.mat", Surface("The fighter's hull", "sw_fighter.dds", 0.7f, 0.5f));
  files.Add("sw_lightpanel.mat",
            "// Full-bright ceiling light panels\ntexture0=sw_lightpanel.dds\n"
            "shader=abstract::mesh.vert,abstract::sw_glow.frag\ncastshadows=0\n");
  files.Add("sw_glow.frag", kGlowProgram);
  files.Add("sw_decal.mat",
            "// A scorch mark laid over the floor\ntexture0=sw_decal_scorch.dds\nblend=alpha\ndepthmask=0\n"
            "overlay=1\nzsort=1\ncastshadows=0\n");
  files.Add("swdust.mat", Burst("The dust a shot raises where it hits the station", "swdust.dds"));
  files.Add("swblood.mat", Burst("The blood a shot raises where it hits an NPC", "swblood.dds"));
}

}  // namespace content
