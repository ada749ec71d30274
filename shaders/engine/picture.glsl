// A picture stretched over the window, optionally through a picture shader's post(). The finish
// (finish.glsl) takes this file with VO_PICTURE_IN_FINISH defined to run the same step on the
// pixel it has just finished: then only picture() is used.
#ifdef VO_FRAGMENT
#ifndef VO_PICTURE_IN_FINISH
in vec2 v_uv;
out vec4 FRAG_COLOR;
#endif
uniform sampler2D SCREEN_TEXTURE;
uniform vec2 SCREEN_SIZE;   // source picture size in pixels
uniform vec2 PIXEL_SIZE;    // 1 / SCREEN_SIZE
uniform vec2 VO_WINDOW_SIZE;
uniform float VO_TIME;
uniform vec4 VO_MODULATE;
uniform int VO_PREMULTIPLIED;  // colour already multiplied by alpha (a target's picture)
#pragma vo_user
vec4 picture(vec4 color, vec2 uv) {
#ifdef VO_USER_POST
  post(color, uv);
#endif
  color *= VO_MODULATE;
  if (VO_PREMULTIPLIED == 1) color.rgb *= VO_MODULATE.a;
  return color;
}
#ifndef VO_PICTURE_IN_FINISH
void main() { FRAG_COLOR = picture(texture(SCREEN_TEXTURE, v_uv), v_uv); }
#endif
#endif
