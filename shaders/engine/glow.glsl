// Glow: a bright pass (VO_GLOW_BRIGHT) followed by separable blurs at reduced size, each its own
// program, so that neither runs the other's work.
#ifdef VO_FRAGMENT
in vec2 v_uv;
out vec4 FRAG_COLOR;
uniform sampler2D SRC;
uniform float THRESHOLD;
uniform float BLOOM;
uniform vec2 STEP;         // blur direction times texel size
void main() {
#ifdef VO_GLOW_BRIGHT
  vec3 c = texture(SRC, v_uv).rgb;
  float l = max(c.r, max(c.g, c.b));
  vec3 bright = c * clamp(l - THRESHOLD, 0.0, 1e4) / max(l, 1e-4);
  FRAG_COLOR = vec4(bright + c * BLOOM, 1.0);
#else
  const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
  vec3 c = texture(SRC, v_uv).rgb * w[0];
  for (int i = 1; i < 5; ++i) {
    c += texture(SRC, v_uv + STEP * float(i)).rgb * w[i];
    c += texture(SRC, v_uv - STEP * float(i)).rgb * w[i];
  }
  FRAG_COLOR = vec4(c, 1.0);
#endif
}
#endif
