// Pixel look of the world picture. The picture is stretched with nearest filtering, so each of its
// pixels shows as a sharp square; here its colours are brought down to a small palette with a
// light ordered dither, a little more saturation, and the picture edges darkened a touch. Each
// result depends on its picture pixel alone, so the renderer runs this once per picture pixel.
const float LEVELS = 20.0;

// The 4 x 4 ordered-dither matrix (rows 0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5) at `q`, from
// its bits: from the top, bit 0 of x ^ y, bit 0 of y, bit 1 of x ^ y, bit 1 of y. Worked out
// rather than read from a table, which a software rasterizer looks up through a ladder of
// branches on every pixel.
float bayer(ivec2 q) {
  int e = q.x ^ q.y;
  return float(((e & 1) << 3) | ((q.y & 1) << 2) | (e & 2) | ((q.y >> 1) & 1));
}

void post(inout vec4 color, vec2 uv) {
  vec2 px = floor(uv * SCREEN_SIZE);
  float dither = (bayer(ivec2(mod(px, 4.0))) + 0.5) / 16.0 - 0.5;
  vec3 c = color.rgb;
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(luma), c, 1.12);
  c = floor(c * LEVELS + 0.5 + dither * 0.6) / LEVELS;
  vec2 d = (px + 0.5) / SCREEN_SIZE - 0.5;  // per picture pixel, like everything else here
  c *= 1.0 - 0.18 * dot(d, d);
  color.rgb = clamp(c, 0.0, 1.0);
}
