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

// Distance from the camera plane of the scene at a picture pixel (clamped to the picture).
float outline_depth(ivec2 p, ivec2 size) {
  float z = texelFetch(DEPTH_TEXTURE, clamp(p, ivec2(0), size - 1), 0).r * 2.0 - 1.0;
  if (VO_PROJ[3][3] == 1.0) return (VO_PROJ[3][2] - z) / VO_PROJ[2][2];  // orthographic
  return VO_PROJ[3][2] / (z + VO_PROJ[2][2]);
}

void fragment(inout Surface s) {
  ivec2 size = textureSize(DEPTH_TEXTURE, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  float c = outline_depth(p, size);
  float l = outline_depth(p + ivec2(-1, 0), size), r = outline_depth(p + ivec2(1, 0), size);
  float d = outline_depth(p + ivec2(0, -1), size), u = outline_depth(p + ivec2(0, 1), size);
  float shade = 1.0;
  float step_out = max(max(l, r), max(d, u)) - c;
  if (texelFetch(DEPTH_TEXTURE, clamp(p, ivec2(0), size - 1), 0).r < 1.0) {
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
