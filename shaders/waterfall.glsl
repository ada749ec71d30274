// Waterfall sheet: streaks that run down the box, white foam near the lip and at the foot.
uniform float top_y;

#ifdef VO_FRAGMENT
void fragment(inout Surface s) {
  float depth = top_y - s.world_pos.y;  // 0 at the lip, grows downward
  float across = s.world_pos.x * 3.1 + s.world_pos.z * 2.3;
  float streak = fract(depth * 0.9 - VO_TIME * 1.8 + sin(across) * 0.35);
  float band = smoothstep(0.0, 0.25, streak) * (1.0 - smoothstep(0.55, 1.0, streak));
  vec3 water = VO_SRGB(vec3(0.45, 0.7, 0.9));
  vec3 foam = VO_SRGB(vec3(0.92, 0.97, 1.0));
  float lip = 1.0 - smoothstep(0.0, 0.35, depth);
  s.albedo = mix(water, foam, clamp(band * 0.6 + lip, 0.0, 1.0));
  s.alpha = 0.82;
  s.emission = s.albedo * 0.15;
  s.roughness = 0.3;
}
#endif
