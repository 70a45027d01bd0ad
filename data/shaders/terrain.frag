// The terrain's fragment stage: five texture layers blended over the
// terrain, written into the geometry buffer like mesh.frag (colour 0
// albedo, colour 1 the eye-space normal * 0.5 + 0.5 and the gloss, colour 2
// specular and gloss, colour 3 no glow), or, with
// TB_RENDERTERRAINCOLORMAP, the flat colour alone into the colour map.
//
// Layer i is layercolor[i], times its diffuse texture (TB_LAYERi, material
// slot 2i) when it has one, mapped over the ground by layerscale[i] (world
// units per repeat) turned by layerrotation[i] (cosine, sine), or with
// TB_LAYERi_VERTICAL from the three axis planes weighted by the normal.
// Layer 0 covers everything; layers 1 to 4 are laid over it in turn with
// the weights of the alpha map (unit 13: red, green, blue, alpha; its
// column is the sample's y and its row the sample's x), kept to where the
// ground's slope in degrees and height lie within layerconstraints[i - 1]
// (min slope, max slope, min height, max height). A layer with TB_BLENDi is
// fitted to the ground: its weight is layerblend[i] wherever its limits
// hold, whatever the alpha map says.
//
// Normals come from the normal map (unit 14, n * 0.5 + 0.5), bent by the
// layers' bump maps (TB_BUMPMAPi, slot 2i + 1) unless the light quality is
// 0. TB_BASETEXTURE (unit 12) tints the whole terrain, stretched over it
// once (TB_VARIATIONMAP names the same unit and is not read apart from
// it). With TB_VISIBILITYMAP, hidden tiles (0 on unit 11, texel (x, y) for
// the tile from sample (x, y) to (x + 1, y + 1)) are not drawn.
uniform sampler2D texture13;
uniform sampler2D texture14;
uniform sampler2D texture15;
#ifdef TB_VISIBILITYMAP
uniform sampler2D texture11;
#endif
#ifdef TB_BASETEXTURE
uniform sampler2D TB_BASETEXTURE;
#endif
#ifdef TB_LAYER0
uniform sampler2D TB_LAYER0;
#endif
#ifdef TB_LAYER1
uniform sampler2D TB_LAYER1;
#endif
#ifdef TB_LAYER2
uniform sampler2D TB_LAYER2;
#endif
#ifdef TB_LAYER3
uniform sampler2D TB_LAYER3;
#endif
#ifdef TB_LAYER4
uniform sampler2D TB_LAYER4;
#endif
#ifndef TB_LIGHTQUALITY0
#ifndef TB_RENDERTERRAINCOLORMAP
#ifdef TB_BUMPMAP0
#define TB_BUMPED
uniform sampler2D TB_BUMPMAP0;
#endif
#ifdef TB_BUMPMAP1
#define TB_BUMPED
uniform sampler2D TB_BUMPMAP1;
#endif
#ifdef TB_BUMPMAP2
#define TB_BUMPED
uniform sampler2D TB_BUMPMAP2;
#endif
#ifdef TB_BUMPMAP3
#define TB_BUMPED
uniform sampler2D TB_BUMPMAP3;
#endif
#ifdef TB_BUMPMAP4
#define TB_BUMPED
uniform sampler2D TB_BUMPMAP4;
#endif
#endif
#endif

uniform vec3 terrainscale;
uniform float terrainsize;
#ifdef TB_RENDERTERRAINCOLORMAP
uniform float terrainaltitude;
#endif
uniform float layerscale[5];
uniform vec2 layerrotation[5];
uniform vec4 layerconstraints[5];
uniform vec4 layercolor[5];
uniform float layerblend[5];
uniform float specular;
uniform float gloss;

varying vec2 terrainplace;
varying vec3 worldposition;

vec3 position;
vec3 normal;

// Texture coordinates of layer i on the plane of two world axes.
vec2 LayerCoord(vec2 p, int i) {
  vec2 r = layerrotation[i];
  float s = layerscale[i] != 0.0 ? layerscale[i] : 1.0;
  return vec2(p.x * r.x - p.y * r.y, p.x * r.y + p.y * r.x) / s;
}

vec4 Planar(sampler2D s, int i) { return texture2D(s, LayerCoord(position.xz, i)); }

// The three axis planes, the one the ground faces most weighing most.
vec4 Vertical(sampler2D s, int i) {
  vec3 w = pow(abs(normal), vec3(4.0));
  w /= w.x + w.y + w.z;
  return texture2D(s, LayerCoord(position.zy, i)) * w.x + texture2D(s, LayerCoord(position.xz, i)) * w.y +
         texture2D(s, LayerCoord(position.xy, i)) * w.z;
}

#ifdef TB_LAYER0_VERTICAL
#define TB_SAMPLE0(s) Vertical(s, 0)
#else
#define TB_SAMPLE0(s) Planar(s, 0)
#endif
#ifdef TB_LAYER1_VERTICAL
#define TB_SAMPLE1(s) Vertical(s, 1)
#else
#define TB_SAMPLE1(s) Planar(s, 1)
#endif
#ifdef TB_LAYER2_VERTICAL
#define TB_SAMPLE2(s) Vertical(s, 2)
#else
#define TB_SAMPLE2(s) Planar(s, 2)
#endif
#ifdef TB_LAYER3_VERTICAL
#define TB_SAMPLE3(s) Vertical(s, 3)
#else
#define TB_SAMPLE3(s) Planar(s, 3)
#endif
#ifdef TB_LAYER4_VERTICAL
#define TB_SAMPLE4(s) Vertical(s, 4)
#else
#define TB_SAMPLE4(s) Planar(s, 4)
#endif

// 1 where the ground lies within layer i's limits (i from 1), else 0.
float Limits(int i) {
  vec4 c = layerconstraints[i - 1];
  float slope = degrees(acos(clamp(normal.y, -1.0, 1.0)));
  return step(c.x, slope) * step(slope, c.y) * step(c.z, position.y) * step(position.y, c.w);
}

#ifdef TB_BUMPED
// A tangent-space normal from a bump map, bent around the ground's normal.
vec3 Bent(vec4 texel) {
  vec3 t = normalize(vec3(1.0, 0.0, 0.0) - normal * normal.x);
  vec3 b = cross(t, normal);
  vec3 n = texel.xyz * 2.0 - 1.0;
  return normalize(t * n.x + b * n.y + normal * n.z);
}
#endif

void main() {
  float samples = terrainsize / terrainscale.x;
#ifdef TB_VISIBILITYMAP
#ifndef TB_RENDERTERRAINCOLORMAP
  if (texture2D(texture11, (floor(terrainplace) + 0.5) / samples).r < 0.5) discard;
#endif
#endif
  vec2 mapcoord = (terrainplace + 0.5) / samples;
  position = worldposition;
#ifdef TB_RENDERTERRAINCOLORMAP
  position.y = texture2D(texture15, mapcoord).r * terrainaltitude;
#endif
  normal = normalize(texture2D(texture14, mapcoord).xyz * 2.0 - 1.0);
  vec4 alpha = texture2D(texture13, mapcoord.yx);

  vec4 weight = alpha * vec4(Limits(1), Limits(2), Limits(3), Limits(4));
#ifdef TB_BLEND1
  weight.x = layerblend[1] * Limits(1);
#endif
#ifdef TB_BLEND2
  weight.y = layerblend[2] * Limits(2);
#endif
#ifdef TB_BLEND3
  weight.z = layerblend[3] * Limits(3);
#endif
#ifdef TB_BLEND4
  weight.w = layerblend[4] * Limits(4);
#endif
  weight = clamp(weight, 0.0, 1.0);

  vec4 color = layercolor[0];
#ifdef TB_LAYER0
  color *= TB_SAMPLE0(TB_LAYER0);
#endif
  vec4 layer = layercolor[1];
#ifdef TB_LAYER1
  layer *= TB_SAMPLE1(TB_LAYER1);
#endif
  color = mix(color, layer, weight.x);
  layer = layercolor[2];
#ifdef TB_LAYER2
  layer *= TB_SAMPLE2(TB_LAYER2);
#endif
  color = mix(color, layer, weight.y);
  layer = layercolor[3];
#ifdef TB_LAYER3
  layer *= TB_SAMPLE3(TB_LAYER3);
#endif
  color = mix(color, layer, weight.z);
  layer = layercolor[4];
#ifdef TB_LAYER4
  layer *= TB_SAMPLE4(TB_LAYER4);
#endif
  color = mix(color, layer, weight.w);
#ifdef TB_BASETEXTURE
  color *= texture2D(TB_BASETEXTURE, terrainplace / samples);
#endif

#ifdef TB_RENDERTERRAINCOLORMAP
  gl_FragData[0] = vec4(color.rgb, 1.0);
#else
  vec3 surface = normal;
#ifdef TB_BUMPED
  vec3 bent = normal;
#ifdef TB_BUMPMAP0
  bent = Bent(TB_SAMPLE0(TB_BUMPMAP0));
#endif
#ifdef TB_BUMPMAP1
  bent = normalize(mix(bent, Bent(TB_SAMPLE1(TB_BUMPMAP1)), weight.x));
#else
  bent = normalize(mix(bent, normal, weight.x));
#endif
#ifdef TB_BUMPMAP2
  bent = normalize(mix(bent, Bent(TB_SAMPLE2(TB_BUMPMAP2)), weight.y));
#else
  bent = normalize(mix(bent, normal, weight.y));
#endif
#ifdef TB_BUMPMAP3
  bent = normalize(mix(bent, Bent(TB_SAMPLE3(TB_BUMPMAP3)), weight.z));
#else
  bent = normalize(mix(bent, normal, weight.z));
#endif
#ifdef TB_BUMPMAP4
  bent = normalize(mix(bent, Bent(TB_SAMPLE4(TB_BUMPMAP4)), weight.w));
#else
  bent = normalize(mix(bent, normal, weight.w));
#endif
  surface = bent;
#endif
  vec3 eyenormal = normalize(gl_NormalMatrix * surface);
  // Opaque: the camera's alpha test must not cut holes where a layer
  // texture's alpha is low.
  gl_FragData[0] = vec4(color.rgb, 1.0);
  gl_FragData[1] = vec4(eyenormal * 0.5 + 0.5, gloss);
  gl_FragData[2] = vec4(specular, gloss, 0.0, 1.0);
  gl_FragData[3] = vec4(0.0);
#endif
}
