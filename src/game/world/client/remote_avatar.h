// Another player in view, drawn on this client: the hero's voxel body from the class and look the
// server sent, a floating name plate, an optional mount, and a light procedural animation driven
// by the relayed animation code. It smooths the 10 Hz states into continuous motion and takes
// no part in combat. The online presence creates it under the hub, feeds it and frees it.
#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/models/client/vox_kit.h"
#include "game/models/client/vox_loader.h"
#include "game/world/presence.h"
#include "platform/render/text.h"

namespace vo::world {

// Class id -> display name.
extern const std::map<std::string, std::string, std::less<>> CLASS_NAMES;

// The plate's text: "name · NV level\nclass" ("?" for a missing name, level 1 when missing, an
// empty class line for a class not in CLASS_NAMES); control characters are taken out of the name.
std::string plate_text(const ValueDict& info);

class RemoteAvatar : public RemoteBody {
 public:
  explicit RemoteAvatar(ValueDict info);

  // The latest relayed state: position, yaw (radians), animation code, mount id ("" for none).
  void set_state(glm::vec3 pos, double y, int a, const std::string& m) override;

  ValueDict info;  // name, cls, app, level
  glm::vec3 target{0.0f};
  double yaw = 0.0;
  int anim = 0;
  std::string mount;
  bool has_state = false;
  double t = 0.0;  // seconds since the first state

  Ref<Node3D> model, roll;
  models::Joints j;
  Ref<Node3D> mount_node;
  std::vector<Ref<Node3D>> mount_legs;
  render::Label3D* plate = nullptr;

  void enter() override;
  void process(double dt) override;

 private:
  void change_mount(const std::string& m);
  Node3D* joint(std::string_view name) const;
  bool built_ = false;
  models::vox::MaterialList mats_;
};

}  // namespace vo::world
