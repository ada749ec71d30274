// Lighter outlines for the lighter renderers: silhouettes only (a neighbour much farther away
// darkens the pixel), from the four direct neighbours' depths; the picture under the quad is
// multiplied by each pixel's shade.
#ifdef VO_VERTEX
void vertex(inout Vertex v) { v.clip = vec4(v.position.xy, 1.0, 1.0); }
#endif

#ifdef VO_FRAGMENT
const float SILHOUETTE_DEPTH = 0.35;
const float SILHOUETTE_SHADE = 0.4;

float outline_depth(ivec2 p, ivec2 size) {
  float z = texelFetch(DEPTH_TEXTURE, clamp(p, ivec2(0), size - 1), 0).r * 2.0 - 1.0;
  if (VO_PROJ[3][3] == 1.0) return (VO_PROJ[3][2] - z) / VO_PROJ[2][2];
  return VO_PROJ[3][2] / (z + VO_PROJ[2][2]);
}

void fragment(inout Surface s) {
  ivec2 size = textureSize(DEPTH_TEXTURE, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  float c = outline_depth(p, size);
  float far = max(max(outline_depth(p + ivec2(-1, 0), size), outline_depth(p + ivec2(1, 0), size)),
                  max(outline_depth(p + ivec2(0, -1), size), outline_depth(p + ivec2(0, 1), size)));
  s.albedo = vec3(far - c > SILHOUETTE_DEPTH ? SILHOUETTE_SHADE : 1.0);
  s.alpha = 1.0;
}
#endif
