// Glow at reduced size: the bright part of the picture blurred by two rounds of separable 9-tap
// blurs (taps 1.5 texels apart, read filtered: each round's kernel spans 13 texels).
// Two ways, each its own program so that none runs another's work:
// - VO_GLOW_BRIGHT, then the blur (no define) four times: the bright pass into a texture, then
//   horizontal, vertical, horizontal, vertical blurs, each reading the last one's texture;
// - VO_GLOW_ROWS, then VO_GLOW_COLUMNS: the two rounds of each direction composed into one
//   kernel of 25 texels (KERNEL), with the weights of the texels nearest the picture's edges
//   (EDGE) as the rounds' reads clamped to the edge give them; the rows pass takes the bright
//   value of each texel it reads straight from the picture, the columns pass reads the rows'
//   texture. The two directions' blurs act on different axes, so their order does not change the
//   result: the same glow, in two passes. The rows' texture is a strip of blocks a few texels high
//   (gl_resources.cpp ensure_glow): a software rasterizer shares a pass's tiles among its threads,
//   and the glow's own size would keep most of them idle.
#ifdef VO_FRAGMENT
in vec2 v_uv;
out vec4 FRAG_COLOR;
uniform sampler2D SRC;
uniform float THRESHOLD;
uniform float BLOOM;
uniform vec2 STEP;         // blur direction times texel size
uniform ivec2 GLOW_SIZE;   // the glow's texture size
uniform int BLOCK;         // the glow's columns in a block of the rows' texture
uniform float KERNEL[25];  // the composed kernel, texels -12 .. 12
uniform float EDGE[150];   // per texel 0 .. 5 from the first edge: its 25 weights

vec3 bright(vec3 c) {
  float l = max(c.r, max(c.g, c.b));
  return c * clamp(l - THRESHOLD, 0.0, 1e4) / max(l, 1e-4) + c * BLOOM;
}

void main() {
#if defined(VO_GLOW_ROWS) || defined(VO_GLOW_COLUMNS)
  ivec2 at = ivec2(gl_FragCoord.xy);
#ifdef VO_GLOW_ROWS
  // This texel of the rows' texture holds the glow's texel (i, j): the glow's columns lie along
  // the texture's rows, BLOCK of them (one above the other) a block, the blocks side by side.
  int block = at.x / GLOW_SIZE.y;
  int j = at.x - block * GLOW_SIZE.y;
  int i = block * BLOCK + at.y, n = GLOW_SIZE.x;
  if (i >= n) {
    FRAG_COLOR = vec4(0.0);
    return;
  }
#else
  int i = at.y, n = GLOW_SIZE.y;
  int block = at.x / BLOCK;
  ivec2 column = ivec2(block * GLOW_SIZE.y, at.x - block * BLOCK);  // where the rows hold this column
#endif
  float w[25];
  for (int k = 0; k < 25; ++k) w[k] = KERNEL[k];
  int d = min(i, n - 1 - i);
  if (d < 6) {
    // Near an edge (the other edge is out of reach): its table, mirrored at the far edge.
    bool first = i == d;
    for (int k = 0; k < 25; ++k) w[k] = EDGE[d * 25 + (first ? k : 24 - k)];
  }
  vec3 sum = vec3(0.0);
  for (int k = 0; k < 25; ++k) {
    int p = clamp(i + k - 12, 0, n - 1);
#ifdef VO_GLOW_ROWS
    sum += w[k] * bright(texture(SRC, (vec2(p, j) + 0.5) / vec2(GLOW_SIZE)).rgb);
#else
    sum += w[k] * texelFetch(SRC, column + ivec2(p, 0), 0).rgb;
#endif
  }
  FRAG_COLOR = vec4(sum, 1.0);
#elif defined(VO_GLOW_BRIGHT)
  FRAG_COLOR = vec4(bright(texture(SRC, v_uv).rgb), 1.0);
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
