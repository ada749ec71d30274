// A picture stretched over the whole frame buffer by a whole factor, each pixel taking the
// picture's texel it falls in (nearest): one read and one write a pixel, over a quad (a strip of
// four vertices) that covers the frame buffer exactly. On the software rasterizer this costs
// about two thirds of the driver's copy.
#ifdef VO_VERTEX
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 1) - 1.0, float(gl_VertexID & 2) - 1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
#endif
#ifdef VO_FRAGMENT
in vec2 v_uv;
out vec4 FRAG_COLOR;
uniform sampler2D SRC;
void main() { FRAG_COLOR = texture(SRC, v_uv); }
#endif
