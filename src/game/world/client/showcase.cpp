/*
 * Places models under the given parent at fixed spots and collects their nodes in the result. A
 * local helper makes the named, placed and scaled node, and a rig or a merged mesh is then hung on
 * it. The nodes belong to the parent; the result holds plain pointers that are valid only while
 * the parent keeps them.
 */
#include "game/world/client/showcase.h"

#include <array>
#include <string_view>

#include "game/models/appearance.h"
#include "game/models/client/vox_loader.h"
#include "platform/render/nodes.h"

namespace vo::world {

Showcase build_showcase(Node3D& parent, float y, bool side, Pcg32& rng) {
  Showcase out;
  const float yaw = 3.14159265f + (side ? 0.5f : 0.0f);
  auto figure = [&](std::string_view name, glm::vec3 at, float scale) {
    auto* n = parent.add<Node3D>(std::string("Showcase_") + std::string(name));
    n->set_position(at);
    n->set_rotation({0.0f, yaw, 0.0f});
    n->set_scale(glm::vec3(scale));
    out.figures.push_back(n);
    return n;
  };
  static constexpr std::array<std::string_view, 6> kClasses = {"guardiao", "berserker", "clerigo",
                                                               "arcanista", "cacador",   "sombra"};
  models::vox::MaterialList mats;
  for (size_t i = 0; i < kClasses.size(); ++i) {
    Value app = models::default_appearance(kClasses[i]);
    // Only odd places draw from rng, so the same generator state gives the same line-up.
    if (i % 2 == 1) {
      app = models::random_appearance(kClasses[i], rng);
      // Set after the random roll, since these two override whatever it chose.
      app["sex"] = Value("f");
      app["beard"] = Value(int64_t(0));
    }
    // Steps of 2 from x = -6 put the six classes at -6 to 4; the goblin takes the next step, 6.
    Node3D* n = figure(kClasses[i], {-6.0f + 2.0f * float(i), y, 0.5f}, 1.0f);
    models::Joints j = models::rig_hero(kClasses[i], app, n, mats);
    models::poses::apply(j, kClasses[i]);
  }
  models::rig("goblin", figure("goblin", {-6.0f + 2.0f * 6.0f, y, 0.5f}, 0.82f), mats);
  models::rig("rei_goblin", figure("rei_goblin", {-2.0f, y, -4.5f}, 1.4f), mats);
  models::rig("golem", figure("golem", {3.0f, y, -4.5f}, 2.1f), mats);
  static constexpr std::array<std::string_view, 6> kProps = {"arvore", "carvalho", "arvore_seca",
                                                             "pedra",  "arbusto",  "cogumelo"};
  for (size_t i = 0; i < kProps.size(); ++i) {
    Node3D* n = figure(kProps[i], {-9.0f + 3.6f * float(i), y, -10.0f}, 1.0f);
    // Without a mesh the node stays empty but keeps its place in figures.
    if (render::MeshRef mesh = models::merged_mesh(kProps[i])) n->add<render::MeshInstance3D>(mesh, nullptr, "Mesh");
  }
  out.hero_at = {0.5f, y + 0.2f, -3.0f};
  return out;
}

}  // namespace vo::world
