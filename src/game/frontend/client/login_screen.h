// The login screen: over slowly panning artwork with rising embers, the logo and a panel where
// the player enters an account and a password and logs in, creates the account, or plays
// offline. The last account name is kept in "login.cfg"; the password never leaves memory.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/value.h"
#include "game/frontend/client/front_kit.h"
#include "platform/scene/signal.h"

namespace vo::net {
class NetClient;
}

namespace vo::frontend {

class LoginScreen : public Screen {
 public:
  LoginScreen(net::NetClient* net, std::filesystem::path last_account_file);
  ~LoginScreen() override;

  Signal<Value> logged_in;
  Signal<> offline;

  // "Entrar" (create false) and "Criar conta" (create true).
  void start_login(bool create);
  bool busy() const { return busy_; }
  ui::TextField* account() const { return acc_; }
  ui::TextField* password() const { return pw_; }
  ui::Label* status() const { return status_; }
  ui::Button* enter_button() const { return enter_; }
  ui::Button* create_button() const { return create_; }
  ui::Button* offline_button() const { return offline_btn_; }
  const std::string& address() const { return address_; }

 protected:
  void layout(glm::vec2 size) override;
  void frame(double dt) override;

 private:
  void on_result(bool ok, const std::string& msg, const Value& data);
  void draw_back(ui::Painter& p, glm::vec2 size);
  net::NetClient* net_;
  std::filesystem::path file_;
  std::string address_;
  bool busy_ = false, seen_connected_ = false, embers_placed_ = false;
  ui::Drawn* back_ = nullptr;
  ui::Drawn* logo_ = nullptr;
  ui::Panel* panel_ = nullptr;
  ui::TextField *acc_ = nullptr, *pw_ = nullptr;
  ui::Label* status_ = nullptr;
  ui::Label* version_ = nullptr;
  ui::Button *enter_ = nullptr, *create_ = nullptr, *offline_btn_ = nullptr;
  std::vector<render::TextureRef> pictures_;
  render::TextureRef logo_tex_;
  int pic_ = 0;
  double timer_ = 0.0, fade_ = -1.0;
  struct Ember {
    glm::vec2 pos, vel;
    float size, age;
  };
  std::vector<Ember> embers_;
  uint32_t seed_ = 12345;
  float rnd();
  void spawn_ember(Ember& e, glm::vec2 size, bool anywhere);
};

}  // namespace vo::frontend
