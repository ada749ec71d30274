// A portal: the one generic thing the hero walks up to and uses with the interact key — a glowing
// box, framed by a stone arch with steps when `arch` is set, with a floating hint and a point
// light, that runs its creator's action when used. Dungeon and raid entrances and exits, the
// stairs between deep-dungeon floors and the home stone are portals. It is in the group
// "interactable" and has no verb of its own, so the interact button reads "Sair" or "Entrar" by
// its label.
#pragma once
#include <functional>
#include <string>

#include "game/services/services.h"
#include "game/world/client/interactable.h"
#include "platform/render/nodes.h"
#include "platform/render/text.h"

namespace vo::world {

// The glow's alpha at animation time t: 0.35 + 0.12 sin(3t).
float portal_glow_alpha(double t);
// The hint's text: the label, and the subtitle on a second line when there is one.
std::string portal_hint_text(const std::string& label, const std::string& subtitle);

class Portal : public Node3D, public WorldInteractable {
 public:
  Portal();

  // Set by the creator before the portal enters the tree.
  const HeroSlot* hero = nullptr;
  services::Sounds* sounds = nullptr;
  std::string label_text = "[F] Entrar";
  std::string subtitle;
  glm::vec3 color{0.6f, 0.4f, 1.0f};
  // What using it does; it looks its target part up when it runs.
  std::function<void()> action;
  bool arch = false;
  double t = 0.0;

  bool near_player() const override;
  // Plays "portal", then runs the action when there is one.
  void interact() override;
  std::string_view label() const override { return label_text; }

  render::Label3D* hint = nullptr;
  render::MeshInstance3D* glow = nullptr;
  render::PointLight3D* light = nullptr;

  void enter() override;
  void process(double dt) override;

 private:
  bool built_ = false;
  bool hint_shown_ = false;
  render::MaterialRef glow_mat_;
};

}  // namespace vo::world
