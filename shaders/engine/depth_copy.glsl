// Rectangles of one depth map copied into the depth of the frame buffer drawn into: each
// rectangle is two triangles (six vertices) over its texels exactly, and each pixel writes the
// texel under it as its depth (16-bit depth goes through the float unchanged). The rasterizer
// runs this among its other draws, on all its threads; a frame-buffer blit of depth would first
// wait for everything queued and then copy on one thread.
#ifdef VO_VERTEX
uniform vec4 RECTS[12];  // x0, y0, x1, y1 in texels
uniform vec2 SIZE;       // the map's size in texels
void main() {
  vec4 r = RECTS[gl_VertexID / 6];
  int k = gl_VertexID % 6;  // corners (x0,y0) (x1,y0) (x0,y1), then (x0,y1) (x1,y0) (x1,y1)
  vec2 c = vec2(k == 1 || k == 4 || k == 5 ? r.z : r.x, k == 2 || k == 3 || k == 5 ? r.w : r.y);
  gl_Position = vec4(c / SIZE * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef VO_FRAGMENT
uniform sampler2D SRC;  // read through a sampler with no comparison and no filtering
void main() { gl_FragDepth = texelFetch(SRC, ivec2(gl_FragCoord.xy), 0).r; }
#endif
