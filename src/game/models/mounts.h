// Mount catalogue (23 mounts), body types, riding constants and the box layout of each mount's
// model. The layout is graphics-free: a list of boxes (size, centre, turn, colour, emission) under
// the root or under one of the four leg joints; the client builds them with the box kit.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/models/cells.h"

namespace vo::models::mounts {

constexpr double kSpeedMult = 1.7;
constexpr float kScale = 1.6f;

struct Entry {
  const char* id;
  const char* name;
  const char* how;
  int price = -1;  // cavalo only: free (0) from `level`
  int level = 0;
};
// In the order the mounts window lists them.
const std::vector<Entry>& list();
// The short-legged and the large mounts; every other mount is of normal build.
extern const char* const kLow[10];
extern const char* const kBig[4];
const Entry* find(std::string_view id);
bool is_low(std::string_view id);
bool is_big(std::string_view id);

struct Box {
  glm::vec3 size{1.0f};
  glm::vec3 pos{0.0f};   // centre, relative to the root or to its joint
  glm::vec3 turn{0.0f};  // Euler angles about x, y, z (z applied first, then x, then y)
  Color color{1.0f};
  glm::vec3 emission{0.0f};
  float alpha = 1.0f;  // below 1: translucent
  int joint = -1;      // -1: the root; 0..3: that leg joint
};
struct Model {
  std::vector<Box> boxes;
  std::array<glm::vec3, 4> joints{};  // front left, front right, back left, back right
  std::string look;                   // "" for plain
};
// Any text builds something: an unknown id is the plain brown horse of normal build.
Model layout(std::string_view id);

float saddle_top(std::string_view id);
float seat_height(std::string_view id);
// The riding pose's rotations: left leg, right leg, left arm, right arm.
extern const glm::vec3 kRiderPose[4];

// The skinned mounts' (look, body, mane), for the shop's swatches; nullptr for other ids.
struct Skin {
  const char* id;
  const char* look;
  Color body, mane;
};
const Skin* skin(std::string_view id);

}  // namespace vo::models::mounts
