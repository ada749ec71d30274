// Water: a blue surface, alpha-blended, with slow moving ripples and a brighter rim where the
// surface catches the light.
#ifdef VO_FRAGMENT
void fragment(inout Surface s) {
  vec2 p = s.world_pos.xz;
  float w = sin(p.x * 1.7 + VO_TIME * 1.3) * 0.5 + sin(p.y * 1.3 - VO_TIME * 1.1) * 0.5;
  float w2 = sin((p.x + p.y) * 0.9 + VO_TIME * 0.7);
  float ripple = 0.5 + 0.25 * w + 0.25 * w2;
  vec3 deep = VO_SRGB(vec3(0.12, 0.32, 0.55));
  vec3 shallow = VO_SRGB(vec3(0.3, 0.62, 0.8));
  s.albedo = mix(deep, shallow, ripple);
  s.roughness = 0.25;
  s.alpha = 0.74;
  float glint = step(0.93, ripple) * 0.25;
  s.emission += vec3(glint);
}
#endif
