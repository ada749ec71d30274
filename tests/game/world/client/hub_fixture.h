// A world hub in a scene tree for the hub tests, handed options the test sets (a phone layout
// with the lights option off to begin with) and sounds that record what they are asked to play.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/world/client/world_hub.h"

namespace vo::world::test {

struct FakeOptions : services::Options {
  ValueDict values;
  bool mobile = false;
  Value get_v(std::string_view id) override {
    const Value* v = values.find(id);
    return v ? *v : Value();
  }
  bool is_mobile() const override { return mobile; }
};

struct FakeSounds : services::Sounds {
  std::vector<std::string> played, voices, tracks;
  bool hold = false;
  void play(std::string_view name, std::optional<glm::vec3>, double, double) override { played.emplace_back(name); }
  void voice(std::string_view name) override { voices.emplace_back(name); }
  void music(std::string_view name) override { tracks.emplace_back(name); }
  bool menu_hold() const override { return hold; }
};

struct HubFixture {
  FakeOptions options;
  FakeSounds sounds;
  SceneTree tree;
  WorldHub* hub = nullptr;
  explicit HubFixture(StartValues sv = {}) {
    options.mobile = true;
    options.values["lights"] = Value(false);
    hub = tree.root()->add<WorldHub>(std::move(sv), services::Services{&options, &sounds});
  }
  ~HubFixture() { tree.root()->remove_child(hub); }
  // Whole physics steps of 1/60 s for `seconds`.
  void run(double seconds) {
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) tree.step(1.0 / 60.0);
  }
};

}  // namespace vo::world::test
