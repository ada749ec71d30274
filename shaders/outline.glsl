// Outlines of the world picture, drawn on a small quad held in front of the camera and stretched
// over the whole picture, multiplying the picture under it by each pixel's shade. Each pixel compares its depth with its four neighbours: where a
// neighbour lies much farther away the pixel sits on a silhouette and is darkened strongly;
// where the depth bends (the second difference is large against the size of a pixel, as along
// block edges and the foot of a wall) it is darkened lightly. Edges are one picture pixel wide,
// which the nearest-filtered stretch of the picture turns into crisp pixel lines.
#ifdef VO_VERTEX
void vertex(inout Vertex v) { v.clip = vec4(v.position.xy, 1.0, 1.0); }
#endif

#ifdef VO_FRAGMENT
const float SILHOUETTE_DEPTH = 0.35;  // world units of depth step that make a silhouette
const float CREASE_PIXELS = 1.2;      // depth bend, in pixel widths, that makes a crease
const float SILHOUETTE_SHADE = 0.38;
const float CREASE_SHADE = 0.72;

// Distance from the camera plane of the scene for a raw depth.
float outline_depth(float raw) {
  float z = raw * 2.0 - 1.0;
  if (VO_PROJ[3][3] == 1.0) return (VO_PROJ[3][2] - z) / VO_PROJ[2][2];  // orthographic
  return VO_PROJ[3][2] / (z + VO_PROJ[2][2]);
}

// The raw depth of the picture pixel (dx, dy) away from this one, clamped to the picture: the
// depth texture is sampled nearest and clamped to its edge, at this pixel's centre, so the
// sampler does the clamping.
#define OUTLINE_RAW(dx, dy) textureLodOffset(DEPTH_TEXTURE, at, 0.0, ivec2(dx, dy)).r

void fragment(inout Surface s) {
  ivec2 size = textureSize(DEPTH_TEXTURE, 0);
  vec2 at = gl_FragCoord.xy / vec2(size);
  float raw = OUTLINE_RAW(0, 0);
  float c = outline_depth(raw);
  float l = outline_depth(OUTLINE_RAW(-1, 0)), r = outline_depth(OUTLINE_RAW(1, 0));
  float d = outline_depth(OUTLINE_RAW(0, -1)), u = outline_depth(OUTLINE_RAW(0, 1));
  float shade = 1.0;
  float step_out = max(max(l, r), max(d, u)) - c;
  if (raw < 1.0) {
    if (step_out > SILHOUETTE_DEPTH) {
      shade = SILHOUETTE_SHADE;
    } else {
      // World size of one picture pixel (orthographic: the view height over the pixel rows).
      float pixel = VO_PROJ[3][3] == 1.0 ? 2.0 / (VO_PROJ[1][1] * float(size.y))
                                         : 2.0 * c / (VO_PROJ[1][1] * float(size.y));
      float bend = max(abs(l + r - 2.0 * c), abs(d + u - 2.0 * c));
      if (bend > CREASE_PIXELS * pixel) shade = CREASE_SHADE;
    }
  }
  s.albedo = vec3(shade);
  s.alpha = 1.0;
}
#endif
