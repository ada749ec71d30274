// Pixel look of the world picture. The picture is stretched with nearest filtering, so each of its
// pixels shows as a sharp square; here its colours are brought down to a small palette with a
// light ordered dither, a little more saturation, and the picture edges darkened a touch. Each
// result depends on its picture pixel alone, so the renderer runs this once per picture pixel.
const float LEVELS = 20.0;
const float BAYER[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                  3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);

void post(inout vec4 color, vec2 uv) {
  vec2 px = floor(uv * SCREEN_SIZE);
  int i = int(mod(px.y, 4.0)) * 4 + int(mod(px.x, 4.0));
  float dither = (BAYER[i] + 0.5) / 16.0 - 0.5;
  vec3 c = color.rgb;
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(luma), c, 1.12);
  c = floor(c * LEVELS + 0.5 + dither * 0.6) / LEVELS;
  vec2 d = (px + 0.5) / SCREEN_SIZE - 0.5;  // per picture pixel, like everything else here
  c *= 1.0 - 0.18 * dot(d, d);
  color.rgb = clamp(c, 0.0, 1.0);
}
