// Terrain blocks: the atlas tile lit by the scene, darkened by the per-vertex occlusion shade
// (vertex colour red). A face may cover several blocks of one tile: its uv counts blocks across
// it and colour green is the atlas u where the tile begins, so the tile repeats block by block. Blocks that stand between the camera and the hero, above the hero's head,
// are thinned with a screen-door pattern so the hero stays visible behind walls and roofs.
uniform sampler2D atlas;
uniform vec3 player_pos;
uniform vec3 cam_fwd;
uniform float tile_width;  // atlas u of one tile

#ifdef VO_FRAGMENT
void fragment(inout Surface s) {
#ifdef VO_SHADOW_PASS
  return;  // depth only: no colour, and no occluder thinning punched into the shadows
#endif
  // The atlas is an sRGB texture: the sampler already returns linear colours.
  // A margin keeps the nearest texel inside the tile at a block's edges.
  vec2 f = 0.002 + 0.996 * fract(s.uv);
  vec4 t = texture(atlas, vec2(s.color.g + f.x * tile_width, f.y));
  float shade = s.color.r;
  s.albedo = t.rgb * shade;
  s.ao = shade;
  // Occluder thinning: in front of the hero along the view, near its line of sight, above it.
  vec3 d = s.world_pos - player_pos;
  float ahead = -dot(d, cam_fwd);
  vec3 across = d + cam_fwd * ahead;
  if (ahead > 1.5 && length(across) < 2.6 && s.world_pos.y > player_pos.y + 1.6) {
    vec2 p = floor(gl_FragCoord.xy);
    if (mod(p.x + p.y, 2.0) < 1.0) discard;
  }
}
#endif
