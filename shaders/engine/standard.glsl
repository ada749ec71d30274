// The renderer's surface shader. The renderer prepends "#version 330 core", VO_VERTEX or
// VO_FRAGMENT and the variant switches, and puts a custom shader's text at the two vo_user pragmas.
//
// Custom shaders see, in the vertex stage:
//   struct Vertex { vec3 position; vec3 normal; vec4 color; vec2 uv; vec4 custom; vec4 clip; };
// (model space; setting clip to a clip-space position with w != 0 places the vertex there, e.g.
// vec4(v.position.xy, 1.0, 1.0) for a full-screen pass drawn on a quad with no_depth_test)
// and in the fragment stage:
//   struct Surface { vec3 albedo; float alpha; vec3 emission; vec3 normal; vec3 world_pos;
//                    vec2 uv; vec4 color; vec4 custom; vec2 screen_uv; float roughness;
//                    float ao; };
// Colours in Surface are linear; VO_SRGB(c) converts an sRGB colour. Built-in uniforms:
//   VO_MODEL, VO_VIEW, VO_PROJ (mat4), VO_TIME (seconds), VO_CAMERA_POS, VO_CAMERA_FWD (vec3),
//   VO_VIEWPORT_SIZE (vec2), and with reads_screen: SCREEN_TEXTURE, DEPTH_TEXTURE (sampler2D).

vec3 VO_SRGB(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

uniform mat4 VO_MODEL;
uniform mat4 VO_VIEW;
uniform mat4 VO_PROJ;
uniform float VO_TIME;
uniform vec3 VO_CAMERA_POS;
uniform vec3 VO_CAMERA_FWD;
uniform vec3 VO_CAMERA_RIGHT;
uniform vec3 VO_CAMERA_UP;
uniform vec2 VO_VIEWPORT_SIZE;
uniform float VO_BILLBOARD_SCALE;

uniform vec4 VO_ALBEDO;      // linear
uniform vec3 VO_EMISSION;    // linear, times energy
uniform float VO_ROUGHNESS;
uniform sampler2D VO_ALBEDO_TEXTURE;

#ifdef VO_READS_SCREEN
uniform sampler2D SCREEN_TEXTURE;
#endif
uniform mat4 VO_SHADOW_MATRIX;
uniform float VO_SHADOW_BIAS;

// A point's coordinate in the sun's shadow map, pushed off its surface along the normal. The
// light's projection is orthographic, so it is one affine step, with no divide: interpolated
// from the vertices (VO_SHADOW_VERTEX) it is what the pixel would compute.
vec3 vo_shadow_coord(vec3 world, vec3 n) {
  return (VO_SHADOW_MATRIX * vec4(world + n * VO_SHADOW_BIAS, 1.0)).xyz * 0.5 + 0.5;
}
#if defined(VO_READS_SCREEN) || defined(VO_READS_DEPTH)
uniform sampler2D DEPTH_TEXTURE;
#endif

#ifdef VO_VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_custom;
layout(location = 5) in mat4 a_instance;  // 5..8
layout(location = 9) in vec4 a_instance_color;

struct Vertex {
  vec3 position;
  vec3 normal;
  vec4 color;
  vec2 uv;
  vec4 custom;
  vec4 clip;
};

out vec3 v_world;
#ifdef VO_FLAT_NORMAL
flat out vec3 v_normal;  // each triangle's vertices share one normal: nothing to interpolate
#else
out vec3 v_normal;
#endif
#ifdef VO_GREY_COLOR
out float v_grey;  // the colour, grey and opaque at every vertex: one value carries it
#else
out vec4 v_color;
#endif
out vec2 v_uv;
out vec4 v_custom;
out float v_view_depth;
#ifdef VO_FLAT_TINT
flat out vec4 v_tint;
#endif
#ifdef VO_SHADOW_VERTEX
out vec3 v_shadow;
#ifndef VO_FRONT_ONLY
flat out vec3 v_shadow_back;  // what a back face's pixels, their normal turned round, take off it
#endif
#endif

#pragma vo_user

uniform mat4 VO_LIGHT_VP;  // shadow pass

void main() {
  Vertex v;
  v.position = a_position;
  v.normal = a_normal;
  v.color = a_color;
  v.uv = a_uv;
  v.custom = a_custom;
  v.clip = vec4(0.0);
#ifdef VO_USER_VERTEX
  vertex(v);
#endif
  mat4 model = VO_MODEL;
#ifdef VO_INSTANCED
  model = VO_MODEL * a_instance;
#endif
  vec4 color = v.color;
#ifdef VO_INSTANCE_COLOR
  color *= a_instance_color;
#endif
#ifdef VO_BILLBOARD
  vec3 origin = model[3].xyz;
  vec3 sx = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  vec3 world = origin + (VO_CAMERA_RIGHT * v.position.x * sx.x + VO_CAMERA_UP * v.position.y * sx.y) * VO_BILLBOARD_SCALE;
  vec3 n = -VO_CAMERA_FWD;
#else
  vec3 world = (model * vec4(v.position, 1.0)).xyz;
  vec3 n = normalize(mat3(model) * v.normal);
#endif
  v_world = world;
#ifdef VO_FLAT_NORMAL
  // Normalised as the pixel would normalise the interpolated normal.
  v_normal = normalize(n);
#else
  v_normal = n;
#endif
#ifdef VO_SHADOW_VERTEX
  v_shadow = vo_shadow_coord(world, v_normal);
#ifndef VO_FRONT_ONLY
  v_shadow_back = mat3(VO_SHADOW_MATRIX) * (v_normal * VO_SHADOW_BIAS);
#endif
#endif
#ifdef VO_GREY_COLOR
  v_grey = color.r;
#else
  v_color = color;
#endif
  v_uv = v.uv;
  v_custom = v.custom;
#ifdef VO_FLAT_TINT
  v_tint = v.custom;
#endif
#ifdef VO_SHADOW_PASS
  gl_Position = VO_LIGHT_VP * vec4(world, 1.0);
#else
  vec4 view = VO_VIEW * vec4(world, 1.0);
  v_view_depth = -view.z;
  gl_Position = VO_PROJ * view;
  if (v.clip.w != 0.0) gl_Position = v.clip;
#endif
}
#endif  // VO_VERTEX

#ifdef VO_FRAGMENT
in vec3 v_world;
#ifdef VO_FLAT_NORMAL
flat in vec3 v_normal;
#else
in vec3 v_normal;
#endif
#ifdef VO_SHADOW_VERTEX
in vec3 v_shadow;
#ifndef VO_FRONT_ONLY
flat in vec3 v_shadow_back;
#endif
#endif
#ifdef VO_GREY_COLOR
in float v_grey;
#else
in vec4 v_color;
#endif
in vec2 v_uv;
in vec4 v_custom;
in float v_view_depth;
#ifdef VO_FLAT_TINT
flat in vec4 v_tint;
#endif

out vec4 FRAG_COLOR;

// Whether the pixel lies on a front face: always, where GL culls the back faces (VO_FRONT_ONLY).
#ifdef VO_FRONT_ONLY
#define VO_FRONT_FACING true
#else
#define VO_FRONT_FACING gl_FrontFacing
#endif

struct Surface {
  vec3 albedo;
  float alpha;
  vec3 emission;
  vec3 normal;
  vec3 world_pos;
  vec2 uv;
  vec4 color;
  vec4 custom;
  vec2 screen_uv;
  float roughness;
  float ao;
};

// The light counts are the variant's: VO_DIR_COUNT sun lights (0..4), VO_SHADOW_LIGHT the index
// of the shadowed one (-1 for none) and VO_POINT_COUNT point lights (0..8), so that the loops
// below unroll and index their arrays with constants.
uniform vec3 VO_AMBIENT;  // linear colour times energy
#if VO_DIR_COUNT > 0
uniform vec3 VO_DIR_DIR[VO_DIR_COUNT];    // direction the light travels
uniform vec3 VO_DIR_COLOR[VO_DIR_COUNT];  // linear colour times energy
#endif
uniform sampler2DShadow VO_SHADOW_MAP;
uniform vec2 VO_SHADOW_TEXEL;
// VO_POINT_LINEAR: every point light of the draw fades with the exponent 1.
#if VO_POINT_COUNT > 0
uniform vec3 VO_POINT_POS[VO_POINT_COUNT];
uniform vec3 VO_POINT_COLOR[VO_POINT_COUNT];  // linear colour times energy times fade
uniform vec2 VO_POINT_RANGE[VO_POINT_COUNT];  // range, attenuation exponent
#endif
uniform vec3 VO_FOG_COLOR;                  // linear
uniform vec3 VO_FOG_PARAMS;                 // begin, end, density

#pragma vo_user

// The sun's shadow at map coordinate c (1 lit, 0 shadowed). Four bilinear compares half a texel
// around it filter the 3 x 3 texels nearest it (a tent); a map texel is a fraction of a world
// pixel, so the edge comes out as a wider filter's would, at less than half its taps.
float vo_shadow(vec3 c) {
  if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float z = c.z - 0.0004;
  vec2 h = VO_SHADOW_TEXEL * 0.5;
  return 0.25 * (texture(VO_SHADOW_MAP, vec3(c.xy - h, z)) + texture(VO_SHADOW_MAP, vec3(c.xy + h, z)) +
                 texture(VO_SHADOW_MAP, vec3(c.xy + vec2(h.x, -h.y), z)) +
                 texture(VO_SHADOW_MAP, vec3(c.xy + vec2(-h.x, h.y), z)));
}

void main() {
  Surface s;
  s.albedo = VO_ALBEDO.rgb;
  s.alpha = VO_ALBEDO.a;
  s.emission = VO_EMISSION;
#ifdef VO_FLAT_NORMAL
  s.normal = v_normal;
#else
  s.normal = normalize(v_normal);
#endif
  s.world_pos = v_world;
  s.uv = v_uv;
#ifdef VO_GREY_COLOR
  s.color = vec4(vec3(v_grey), 1.0);
#else
  s.color = v_color;
#endif
#ifdef VO_FLAT_TINT
  s.color *= v_tint;
#endif
  s.custom = v_custom;
  s.screen_uv = gl_FragCoord.xy / VO_VIEWPORT_SIZE;
  s.roughness = VO_ROUGHNESS;
  s.ao = 1.0;
#ifdef VO_VERTEX_COLOR
#ifdef VO_VERTEX_COLOR_SRGB
  s.albedo *= VO_SRGB(s.color.rgb);
#else
  s.albedo *= s.color.rgb;
#endif
  s.alpha *= s.color.a;
#endif
#ifdef VO_TEXTURE
  vec4 tex = texture(VO_ALBEDO_TEXTURE, v_uv);
  s.albedo *= tex.rgb;
  s.alpha *= tex.a;
#endif
#ifdef VO_USER_FRAGMENT
  fragment(s);
#endif
#ifdef VO_SHADOW_PASS
#ifndef VO_SHADOW_OPAQUE
  if (s.alpha < 0.5) discard;
#endif
  FRAG_COLOR = vec4(1.0);
#else
#ifdef VO_ALPHA_SCISSOR
  if (s.alpha < 0.5) discard;
#endif
#ifdef VO_UNSHADED
  vec3 col = s.albedo + s.emission;
#else
  vec3 n = s.normal;
  if (!VO_FRONT_FACING) n = -n;
  vec3 light = VO_AMBIENT * s.ao;
#ifdef VO_SPECULAR
  vec3 viewdir = normalize(VO_CAMERA_POS - v_world);
  float spec_k = (1.0 - s.roughness) * 0.5;
  float shininess = mix(64.0, 4.0, s.roughness);
#endif
  vec3 spec = vec3(0.0);
  // The shadowed light's shadow, looked up once, before the loop (a software rasterizer runs the
  // code of every branch and loop pass for all pixels of a block).
  float shadow = 1.0;
#ifdef VO_RECEIVE_SHADOW
#ifdef VO_SHADOW_VERTEX
#ifdef VO_FRONT_ONLY
  if (dot(n, -VO_DIR_DIR[VO_SHADOW_LIGHT]) > 0.0) shadow = vo_shadow(v_shadow);
#else
  if (dot(n, -VO_DIR_DIR[VO_SHADOW_LIGHT]) > 0.0) shadow = vo_shadow(gl_FrontFacing ? v_shadow : v_shadow - v_shadow_back);
#endif
#else
  if (dot(n, -VO_DIR_DIR[VO_SHADOW_LIGHT]) > 0.0) shadow = vo_shadow(vo_shadow_coord(v_world, n));
#endif
#endif
#if VO_DIR_COUNT > 0
  for (int i = 0; i < VO_DIR_COUNT; ++i) {
    vec3 l = -VO_DIR_DIR[i];
    float d = max(dot(n, l), 0.0);
    float sh = i == VO_SHADOW_LIGHT ? shadow : 1.0;
    light += VO_DIR_COLOR[i] * d * sh;
#ifdef VO_SPECULAR
    if (spec_k > 0.0) spec += VO_DIR_COLOR[i] * sh * spec_k * pow(max(dot(n, normalize(l + viewdir)), 0.0), shininess);
#endif
  }
#endif
#if VO_POINT_COUNT > 0
  for (int i = 0; i < VO_POINT_COUNT; ++i) {
    vec3 dv = VO_POINT_POS[i] - v_world;
    float dist = length(dv);
    float r = VO_POINT_RANGE[i].x;
    if (dist >= r) continue;
    vec3 l = dv / max(dist, 1e-4);
#ifdef VO_POINT_LINEAR
    float att = 1.0 - dist / r;
#else
    float att = pow(1.0 - dist / r, VO_POINT_RANGE[i].y);
#endif
    light += VO_POINT_COLOR[i] * max(dot(n, l), 0.0) * att;
  }
#endif
  vec3 col = s.albedo * light + spec + s.emission;
#endif
// VO_FOG is the pass's fog: 0 none, 1 by depth, 2 exponential.
#if VO_FOG == 1
  float f = clamp((v_view_depth - VO_FOG_PARAMS.x) / max(VO_FOG_PARAMS.y - VO_FOG_PARAMS.x, 1e-4), 0.0, 1.0);
  col = mix(col, VO_FOG_COLOR, f);
#elif VO_FOG == 2
  float f = 1.0 - exp(-VO_FOG_PARAMS.z * v_view_depth);
  col = mix(col, VO_FOG_COLOR, clamp(f, 0.0, 1.0));
#endif
  FRAG_COLOR = vec4(col, s.alpha);
#endif
}
#endif  // VO_FRAGMENT
