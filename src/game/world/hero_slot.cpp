#include "game/world/hero_slot.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "game/actors/hero_body.h"

namespace vo::world {

HeroSlot::HeroSlot(const StartValues& start) {
  hero_fields["level"] = Value(int64_t(std::clamp(start.level.value_or(1), 1, 140)));
}

glm::vec3 HeroSlot::position() const {
  if (Node3D* p = player.get()) return p->global_position();
  return stand_in_;
}

actors::HeroBody* HeroSlot::body() const { return dynamic_cast<actors::HeroBody*>(player.get()); }

bool HeroSlot::put(glm::vec3 pos) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) {
    log::printf("mundo: posição inválida recusada");
    return false;
  }
  // The hero lands on the free spot nearest the point, never inside a wall.
  if (auto* body = dynamic_cast<actors::HeroBody*>(player.get())) body->place_at(pos);
  else if (Node3D* p = player.get()) p->set_position(pos);
  else stand_in_ = pos;
  return true;
}

void HeroSlot::set_physics(bool on) {
  if (Node3D* p = player.get(); p && p->is_physics_processing() != on) p->set_physics_process(on);
}

}  // namespace vo::world
