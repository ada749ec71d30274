// The hero as a part of the world: the client's hero node together with what it asks of the
// world, answered from the parts it is handed (the terrain's model, the place, the camera rig,
// the hero slot, the services) and the hub's move, which tells the server of a teleport.
#pragma once
#include <functional>
#include <optional>

#include "game/actors/client/hero.h"
#include "game/actors/hero_ground.h"
#include "game/net/client.h"
#include "game/services/services.h"
#include "game/world/client/camera_rig.h"
#include "game/world/client/streaming.h"
#include "game/world/hero_slot.h"
#include "game/world/place_state.h"
#include "game/world/start_values.h"

namespace vo::world {

class Hud;

class WorldHero : public actors::Hero {
 public:
  // Puts the hero at a position; `announce` tells the server first that it is a teleport.
  using Move = std::function<void(glm::vec3 pos, bool announce)>;
  struct Parts {
    const Streaming& streaming;
    const PlaceState& place;
    const CameraRig& rig;
    services::Services services;
    render::RenderTarget* target = nullptr;  // the world picture the mouse aims into
    Move move;
    std::function<void()> note_teleport;  // the server is told of a jump without a move
    std::function<Hud*()> hud;            // the HUD that shows the rules' banners and log lines
    actors::Effects* fx = nullptr;        // the world's combat effects
    std::function<glm::vec3()> respawn;   // where the hero comes back in the current place
    std::function<void(Node*)> interact;  // uses a target the hero walked to
    std::function<net::NetClient*()> net;  // the Net service while the world plays online, else null
  };

  // A fresh hero of the start values' class and look.
  WorldHero(const StartValues& start, Parts parts);

  // The mouse's point on the plane 0.5 above the feet; the position plus facing when it misses.
  glm::vec3 aim_point() const;

  // Online, the rules' economy operations go to the server through the Net service.
  bool online() const override;
  void econ(std::string_view op, ValueList args) override;
  // The rules' texts go to the HUD's log and banner.
  bool has_hud() const override;
  void log(std::string_view text, glm::vec3 color) override;
  void banner(std::string_view text, double seconds) override;
  void cast_bar(std::string_view text, double frac) override;
  // A new look or equipment also renders the HUD's portrait again.
  void gear_changed() override;
  void look_changed() override;

 private:
  class Link : public actors::HeroWorld {
   public:
    explicit Link(WorldHero& h) : h_(h) {}
    const actors::HeroGround* ground() const override;
    bool in_instance() const override { return h_.parts_.place.in_dungeon; }
    glm::mat3 cam_basis() const override { return h_.parts_.rig.cam_basis(); }
    glm::vec3 respawn_point() const override {
      return h_.parts_.respawn ? h_.parts_.respawn() : h_.parts_.place.spawn_point;
    }
    void interact_with(Node* target) override {
      if (h_.parts_.interact) h_.parts_.interact(target);
    }
    void teleport_player(glm::vec3 pos) override { h_.parts_.move(pos, true); }
    void note_teleport() override;
    bool demo() const override { return h_.demo_; }
    glm::vec3 mouse_point() const override { return h_.aim_point(); }
    void play(std::string_view sound, float db, float pitch_var) override;
    void play_at(std::string_view sound, glm::vec3 at, float db, float pitch_var) override;
    actors::Effects& fx() override { return h_.parts_.fx ? *h_.parts_.fx : actors::quiet_effects(); }
    void listener(glm::vec3 pos) override;
    bool few_lights() const override { return h_.parts_.services.few_lights(); }
    void screen_flash(glm::vec3 color, double alpha, double dur) override;

   private:
    WorldHero& h_;
    mutable std::optional<actors::WorldGround> ground_;
  };

  Parts parts_;
  bool demo_;
  Link link_{*this};
};

}  // namespace vo::world
