// A picture stretched over the window, optionally through a picture shader's post().
#ifdef VO_FRAGMENT
in vec2 v_uv;
out vec4 FRAG_COLOR;
uniform sampler2D SCREEN_TEXTURE;
uniform vec2 SCREEN_SIZE;   // source picture size in pixels
uniform vec2 PIXEL_SIZE;    // 1 / SCREEN_SIZE
uniform vec2 VO_WINDOW_SIZE;
uniform float VO_TIME;
uniform vec4 VO_MODULATE;
uniform int VO_PREMULTIPLIED;  // colour already multiplied by alpha (a target's picture)
#pragma vo_user
void main() {
  vec4 color = texture(SCREEN_TEXTURE, v_uv);
#ifdef VO_USER_POST
  post(color, v_uv);
#endif
  color *= VO_MODULATE;
  if (VO_PREMULTIPLIED == 1) color.rgb *= VO_MODULATE.a;
  FRAG_COLOR = color;
}
#endif
