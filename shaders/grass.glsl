// Grass blades: one triangle per instance, swayed by `wind` (set by the weather) more at the tip,
// coloured from a dark base to a light tip and tinted per blade by the instance colour.
uniform float wind;

#ifdef VO_VERTEX
void vertex(inout Vertex v) {
  float h = v.position.y;
#ifdef VO_INSTANCED
  vec3 o = a_instance[3].xyz;
#else
  vec3 o = vec3(0.0);
#endif
  float sway = wind * 0.09 * h * h * sin(VO_TIME * 2.1 + o.x * 0.73 + o.z * 0.51);
  v.position.x += sway;
  v.position.z += sway * 0.5;
  v.custom = vec4(h, 0.0, 0.0, 1.0);
}
#endif

#ifdef VO_FRAGMENT
void fragment(inout Surface s) {
  float h = clamp(s.custom.x, 0.0, 1.0);
  vec3 base = VO_SRGB(vec3(0.2, 0.38, 0.12));
  vec3 tip = VO_SRGB(vec3(0.45, 0.7, 0.26));
  s.albedo = mix(base, tip, h) * s.color.rgb;
  s.normal = vec3(0.0, 1.0, 0.0);
}
#endif
