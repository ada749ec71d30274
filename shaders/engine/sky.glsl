// Procedural four-colour sky with a sun disk, drawn behind everything (at the far plane).
#ifdef VO_FRAGMENT
in vec2 v_uv;
out vec4 FRAG_COLOR;
uniform mat4 VO_INV_VIEW_PROJ;
uniform vec3 VO_CAMERA_FWD;
uniform int VO_ORTHO;
uniform vec3 SKY_TOP;         // all linear
uniform vec3 SKY_HORIZON;
uniform vec3 GROUND_HORIZON;
uniform vec3 GROUND_BOTTOM;
uniform vec2 SKY_CURVES;      // sky curve, ground curve
uniform vec3 SUN_DIR;         // toward the sun
uniform vec3 SUN_COLOR;
uniform float SUN_SIZE;
uniform vec4 FOG;             // linear colour, amount over the sky
void main() {
  vec2 ndc = v_uv * 2.0 - 1.0;
  vec4 a = VO_INV_VIEW_PROJ * vec4(ndc, -1.0, 1.0);
  vec4 b = VO_INV_VIEW_PROJ * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  if (VO_ORTHO == 1) {
    // Parallel rays would give one flat colour: spread them as a wide virtual lens would.
    vec3 right = normalize(cross(VO_CAMERA_FWD, vec3(0.0, 1.0, 0.0)) + vec3(1e-5, 0.0, 0.0));
    vec3 up = cross(right, VO_CAMERA_FWD);
    dir = normalize(VO_CAMERA_FWD + right * ndc.x * 0.8 + up * ndc.y * 0.6);
  }
  float e = dir.y;
  vec3 col;
  if (e >= 0.0) {
    float t = 1.0 - pow(1.0 - e, 1.0 / max(SKY_CURVES.x * 10.0, 0.01));
    col = mix(SKY_HORIZON, SKY_TOP, clamp(t, 0.0, 1.0));
  } else {
    float t = 1.0 - pow(1.0 + e, 1.0 / max(SKY_CURVES.y * 10.0, 0.01));
    col = mix(GROUND_HORIZON, GROUND_BOTTOM, clamp(t, 0.0, 1.0));
  }
  if (SUN_SIZE > 0.0) {
    float ang = acos(clamp(dot(dir, SUN_DIR), -1.0, 1.0));
    col += SUN_COLOR * (1.0 - smoothstep(SUN_SIZE * 0.7, SUN_SIZE, ang));
  }
  col = mix(col, FOG.rgb, FOG.a);
  FRAG_COLOR = vec4(col, 1.0);
}
#endif
