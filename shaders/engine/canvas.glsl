// 2D drawing in window pixels: coloured, optionally textured triangles.
#ifdef VO_VERTEX
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 CANVAS_SIZE;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos.x / CANVAS_SIZE.x * 2.0 - 1.0, 1.0 - a_pos.y / CANVAS_SIZE.y * 2.0, 0.0, 1.0);
}
#endif
#ifdef VO_FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 FRAG_COLOR;
uniform sampler2D CANVAS_TEXTURE;
void main() {
#ifdef CANVAS_SHAPES
  // Shapes: the vertex colour alone (what the opaque white solid texel would give).
  FRAG_COLOR = v_color;
  return;
#endif
  vec4 t = texture(CANVAS_TEXTURE, v_uv);
#ifdef CANVAS_SRGB
  // The texture decodes sRGB when sampled: encode it back. A program of its own, so that the
  // textures without sRGB (the glyph atlas) do not pay for the encoding.
  t.rgb = mix(t.rgb * 12.92, 1.055 * pow(t.rgb, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), t.rgb));
#endif
  FRAG_COLOR = t * v_color;
}
#endif
