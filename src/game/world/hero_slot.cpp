#include "game/world/hero_slot.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"

namespace vo::world {

HeroSlot::HeroSlot(const StartValues& start) {
  hero_fields["level"] = Value(int64_t(std::clamp(start.level.value_or(1), 1, 140)));
}

glm::vec3 HeroSlot::position() const {
  if (Node3D* p = player.get()) return p->position();
  return stand_in_;
}

bool HeroSlot::put(glm::vec3 pos) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) {
    log::printf("mundo: posição inválida recusada");
    return false;
  }
  if (Node3D* p = player.get()) p->set_position(pos);
  else stand_in_ = pos;
  return true;
}

void HeroSlot::set_physics(bool on) {
  if (Node3D* p = player.get(); p && p->is_physics_processing() != on) p->set_physics_process(on);
}

}  // namespace vo::world
