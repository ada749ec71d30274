// Lighter outlines for the lighter renderers: silhouettes only (a neighbour much farther away
// darkens the pixel), from the four direct neighbours' depths; the picture under the quad is
// multiplied by each pixel's shade.
#ifdef VO_VERTEX
void vertex(inout Vertex v) { v.clip = vec4(v.position.xy, 1.0, 1.0); }
#endif

#ifdef VO_FRAGMENT
const float SILHOUETTE_DEPTH = 0.35;
const float SILHOUETTE_SHADE = 0.4;

float outline_depth(float raw) {
  float z = raw * 2.0 - 1.0;
  if (VO_PROJ[3][3] == 1.0) return (VO_PROJ[3][2] - z) / VO_PROJ[2][2];
  return VO_PROJ[3][2] / (z + VO_PROJ[2][2]);
}

// The raw depth of the picture pixel (dx, dy) away from this one, clamped to the picture (the
// depth texture is sampled nearest and clamped to its edge, at this pixel's centre).
#define OUTLINE_RAW(dx, dy) textureLodOffset(DEPTH_TEXTURE, at, 0.0, ivec2(dx, dy)).r

void fragment(inout Surface s) {
  vec2 at = gl_FragCoord.xy / vec2(textureSize(DEPTH_TEXTURE, 0));
  float c = outline_depth(OUTLINE_RAW(0, 0));
  float far = max(max(outline_depth(OUTLINE_RAW(-1, 0)), outline_depth(OUTLINE_RAW(1, 0))),
                  max(outline_depth(OUTLINE_RAW(0, -1)), outline_depth(OUTLINE_RAW(0, 1))));
  s.albedo = vec3(far - c > SILHOUETTE_DEPTH ? SILHOUETTE_SHADE : 1.0);
  s.alpha = 1.0;
}
#endif
