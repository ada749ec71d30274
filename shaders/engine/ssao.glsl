// Screen-space ambient occlusion at half the picture's size: each texel holds the occlusion of
// the lower-left picture pixel of its 2 x 2 block, from the full-size depth picture. The finish
// (finish.glsl) reads it filtered, so the soft darkening costs a quarter of the pixels. It may be
// drawn into a part of a larger picture (AO_ORIGIN: where its first texel is); VO_STORED8 writes
// the value an 8-bit picture would store, for a picture of more bits.
#ifdef VO_FRAGMENT
out vec4 FRAG_COLOR;
uniform sampler2D DEPTH;
uniform vec2 TEXEL;            // one texel of DEPTH in uv
uniform vec2 SSAO;             // radius (world units), intensity
uniform mat4 PROJ;
uniform mat4 INV_PROJ;
uniform ivec2 AO_ORIGIN;
// VO_ORTHO: PROJ is orthographic, so view positions are affine in uv and depth (a program of its
// own: the other projection's steps would otherwise run on every pixel as well).

vec3 view_pos_at(vec2 uv, float depth) {
  vec4 p = INV_PROJ * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
  return p.xyz / p.w;
}
// Screen-space ambient occlusion from the depth picture: samples on a spiral around the point,
// each counting when it lies in front of the surface within the radius. The spiral's directions
// are fixed and turned per pixel by a random angle. Under an orthographic projection a sample's
// place on the picture and its view position follow from the point's by scaling alone.
const int SSAO_N = 12;
const vec2 SSAO_DIRS[SSAO_N] = vec2[SSAO_N](  // (cos, sin) of (i + 0.5) / 12 turns times 2.618
    vec2(0.774171742, 0.632975603), vec2(-0.466541020, 0.884499563), vec2(-0.959560000, -0.281504186),
    vec2(0.085243021, -0.996360190), vec2(0.993432810, -0.114417013), vec2(0.309514932, 0.950894582),
    vec2(-0.870441622, 0.492271656), vec2(-0.655400180, -0.755281805), vec2(0.610006863, -0.792396130),
    vec2(0.897797108, 0.440409302), vec2(-0.253251434, 0.967400492), vec2(-0.998431007, -0.055995747));
// One sample of the spiral: its share of the occlusion of the point p (view position, normal n,
// depth d, at uv), 0 when it falls outside the picture or on the point itself.
float ssao_tap(int i, vec2 uv, float d, vec3 p, vec3 n, vec2 cs, vec3 k) {
  float f = (float(i) + 0.5) / float(SSAO_N);
  vec2 dir = vec2(cs.x * SSAO_DIRS[i].x - cs.y * SSAO_DIRS[i].y, cs.y * SSAO_DIRS[i].x + cs.x * SSAO_DIRS[i].y);
  vec2 off = dir * SSAO.x * f;
#ifdef VO_ORTHO
  vec2 suv = uv + off * vec2(PROJ[0][0], PROJ[1][1]) * 0.5;
#else
  vec4 c = PROJ * vec4(p + vec3(off, 0.0), 1.0);
  vec2 suv = c.xy / c.w * 0.5 + 0.5;
#endif
  if (suv.x < 0.0 || suv.y < 0.0 || suv.x > 1.0 || suv.y > 1.0) return 0.0;
  // Texel centres: a point rebuilt from a neighbour's depth at another spot would leave the
  // surface and make flat ground occlude itself. The texel is read as it is.
  ivec2 texel = min(ivec2(floor(suv / TEXEL)), textureSize(DEPTH, 0) - 1);
  suv = (vec2(texel) + 0.5) * TEXEL;
  float ds = texelFetch(DEPTH, texel, 0).r;
#ifdef VO_ORTHO
  vec3 v = vec3((suv - uv) * k.xy, (ds - d) * k.z);
#else
  vec3 v = view_pos_at(suv, ds) - p;
#endif
  float dist = length(v);
  if (dist < 1e-4) return 0.0;
  float range = 1.0 - smoothstep(0.0, 1.0, dist / (SSAO.x * 1.5));
  return max(dot(n, v / dist) - 0.1, 0.0) * range;
}
float ssao(vec2 uv) {
  float d = texture(DEPTH, uv).r;
  if (d >= 1.0) return 0.0;
  vec3 p = view_pos_at(uv, d);
  vec3 n = normalize(cross(dFdx(p), dFdy(p)));
  float rot = fract(sin(dot(uv, vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
  vec2 cs = vec2(cos(rot), sin(rot));
  // View units per unit of uv and of depth (orthographic).
  vec3 k = vec3(2.0 * INV_PROJ[0][0], 2.0 * INV_PROJ[1][1], 2.0 * INV_PROJ[2][2]);
  // The samples one after another, each with its direction's constants: written out rather than
  // looped, which a software rasterizer runs a quarter faster (the same sums in the same order).
  float occ = 0.0;
#define VO_TAP(i) occ += ssao_tap(i, uv, d, p, n, cs, k);
  VO_TAP(0) VO_TAP(1) VO_TAP(2) VO_TAP(3) VO_TAP(4) VO_TAP(5)
  VO_TAP(6) VO_TAP(7) VO_TAP(8) VO_TAP(9) VO_TAP(10) VO_TAP(11)
#undef VO_TAP
  return occ / float(SSAO_N);
}

void main() {
  ivec2 texel = min((ivec2(gl_FragCoord.xy) - AO_ORIGIN) * 2, textureSize(DEPTH, 0) - 1);
  float occ = ssao((vec2(texel) + 0.5) * TEXEL);
#ifdef VO_STORED8
  occ = roundEven(clamp(occ, 0.0, 1.0) * 255.0) / 255.0;  // ties to even, as the store rounds
#endif
  FRAG_COLOR = vec4(occ, 0.0, 0.0, 1.0);
}
#endif
