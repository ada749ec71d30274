// A draw of no pixels that reads up to four pictures: its three corners are one point, so nothing
// is rasterized, but the draw reads its pictures as any other would. A software rasterizer that
// finishes what is queued when a draw reads a picture some scene drew makes that wait here, where
// the frame buffer's scene holds nothing yet, and not at a later draw that would end the scene
// begun so far (its clear and draws) as a scene of its own.
#ifdef VO_VERTEX
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
#endif
#ifdef VO_FRAGMENT
uniform sampler2D SRC0;
uniform sampler2D SRC1;
uniform sampler2D SRC2;
uniform sampler2D SRC3;
out vec4 FRAG_COLOR;
void main() {
  vec2 uv = vec2(0.5);
  FRAG_COLOR = texture(SRC0, uv) + texture(SRC1, uv) + texture(SRC2, uv) + texture(SRC3, uv);
}
#endif
