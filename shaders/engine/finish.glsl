// Turns a target's linear HDR picture into its final 8-bit picture: ambient occlusion (from
// ssao.glsl), glow, exposure, tone mapping, colour adjustment, sRGB encoding. Alpha passes
// through (transparent targets). With VO_PICTURE_IN_FINISH the window picture's own step
// (picture.glsl, put in at the pragma below) runs on the finished pixel as its 8-bit picture
// stores it, into a second picture: the window picture's pass at the source's size, in this pass.
// The steps a frame leaves out are left out of the program by its defines (VO_FXAA, VO_AO,
// VO_GLOW, VO_TONEMAP 0 linear, 1 filmic, 2 aces): a software rasterizer runs both sides of every
// branch on every pixel, so a step switched off by a uniform would still cost its full price.
// VO_STORED_OUT writes the value the 8-bit picture would store, for a finish drawn straight into
// the window in place of the picture that would show it.
#ifdef VO_FRAGMENT
in vec2 v_uv;
layout(location = 0) out vec4 FRAG_COLOR;
#ifdef VO_PICTURE_IN_FINISH
layout(location = 1) out vec4 PICTURE_COLOR;
#pragma vo_user
#endif
#if defined(VO_PICTURE_IN_FINISH) || defined(VO_STORED_OUT)
// The value an 8-bit picture stores for `c` and gives back when read: each channel clamped,
// rounded to the nearest of 255 steps (ties to even, as the conversion of the store).
vec4 stored8(vec4 c) { return roundEven(clamp(c, 0.0, 1.0) * 255.0) / 255.0; }
#endif
uniform sampler2D HDR;
uniform sampler2D GLOW;
uniform float GLOW_INTENSITY;
uniform float EXPOSURE;
uniform float FILMIC_WHITE;   // the filmic curve at the white point (times the bias 2)
uniform vec3 ADJUST;           // brightness, contrast, saturation
uniform vec2 TEXEL;
uniform sampler2D AO;          // ambient occlusion at half the picture's size (ssao.glsl)
uniform float AO_INTENSITY;
// VO_AO_IN_GLOW: the occlusion's place in the picture it shares with the glow's rows (the
// occlusion above them, from its left edge): its share of the picture's width and height and
// where its rows start; the centres of its last column and its first row.
uniform vec3 AO_PLACE;
uniform vec2 AO_CLAMP;

vec3 filmic(vec3 x) {
  const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
vec3 aces(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// The picture's texel at this pixel plus an offset (clamped to the picture): the finish runs at
// the picture's own size, so every read lands on a texel centre and needs no filtering.
vec4 fetch(ivec2 o) {
  return texelFetch(HDR, clamp(ivec2(gl_FragCoord.xy) + o, ivec2(0), textureSize(HDR, 0) - 1), 0);
}
vec4 fxaa() {
  vec4 m = fetch(ivec2(0));
  float lm = luma(m.rgb);
  float ln = luma(fetch(ivec2(0, 1)).rgb), ls = luma(fetch(ivec2(0, -1)).rgb);
  float le = luma(fetch(ivec2(1, 0)).rgb), lw = luma(fetch(ivec2(-1, 0)).rgb);
  float lo = min(lm, min(min(ln, ls), min(le, lw))), hi = max(lm, max(max(ln, ls), max(le, lw)));
  if (hi - lo < max(0.0312, hi * 0.125)) return m;
  ivec2 dir = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm) ? ivec2(0, 1) : ivec2(1, 0);
  return (m * 2.0 + fetch(dir) + fetch(-dir)) * 0.25;
}
void main() {
#ifdef VO_FXAA
  vec4 c = fxaa();
#else
  vec4 c = fetch(ivec2(0));
#endif
  vec3 col = c.rgb;
#ifdef VO_AO
  // Each occlusion texel holds the value of the lower-left picture pixel of its 2 x 2 block, so
  // that pixel's value sits half a picture texel off the occlusion texel's centre.
  vec2 ao_at = v_uv + 0.5 * TEXEL;
#ifdef VO_AO_IN_GLOW
  // Past its last column's and below its first row's centres the read clamps there, as its own
  // picture's edges would (the picture's own edges are its left and top ones).
  ao_at = vec2(min(ao_at.x * AO_PLACE.x, AO_CLAMP.x), max(ao_at.y * AO_PLACE.y + AO_PLACE.z, AO_CLAMP.y));
#endif
  col *= clamp(1.0 - texture(AO, ao_at).r * AO_INTENSITY, 0.0, 1.0);
#endif
#ifdef VO_GLOW
  col += texture(GLOW, v_uv).rgb * GLOW_INTENSITY;
#endif
  col *= EXPOSURE;
#if VO_TONEMAP == 1
  col = filmic(col * 2.0) / FILMIC_WHITE;  // exposure bias 2 on both
#elif VO_TONEMAP == 2
  col = aces(col);
#endif
  col = clamp(col, 0.0, 1.0);
  col = col * ADJUST.x;
  col = (col - 0.5) * ADJUST.y + 0.5;
  col = mix(vec3(luma(col)), col, ADJUST.z);
  col = clamp(col, 0.0, 1.0);
  col = mix(col * 12.92, 1.055 * pow(col, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), col));
  FRAG_COLOR = vec4(col, clamp(c.a, 0.0, 1.0));
#ifdef VO_PICTURE_IN_FINISH
  PICTURE_COLOR = picture(stored8(FRAG_COLOR), v_uv);
#endif
#ifdef VO_STORED_OUT
  FRAG_COLOR = stored8(FRAG_COLOR);
#endif
}
#endif
