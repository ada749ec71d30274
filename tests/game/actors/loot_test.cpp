// Loot pickups: the arming time, the collection radius, offline credit, the full bag's reminder,
// the online claims ("pickup" for a server reward, "grant" for one made here) and expiry.
#include "game/actors/loot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vo::actors {
namespace {

// Records what a pickup reports and never answers it. With on set, claims pile up in sent in call
// order and nothing here credits the hero.
struct Recorder : HeroEvents {
  bool on = false;
  std::vector<std::pair<std::string, ValueList>> sent;
  std::vector<std::string> logs;
  bool online() const override { return on; }
  void econ(std::string_view op, ValueList args) override { sent.emplace_back(std::string(op), std::move(args)); }
  bool has_hud() const override { return true; }
  void log(std::string_view text, glm::vec3) override { logs.emplace_back(text); }
};

struct Field : LootWorld {
  Pcg32 rng{3};
  // Must stay below rng, which its initialiser draws from; members are initialised in order of
  // declaration.
  HeroState h = fresh_hero("cacador", rng);
  glm::vec3 at{0.0f};
  Recorder ev;
  std::vector<std::string> popups;
  // Declared last and so destroyed first, while the hero and the recorder that pickups reach
  // through world still exist.
  SceneTree tree;
  HeroState* hero() override { return &h; }
  glm::vec3 hero_position() const override { return at; }
  HeroEvents& events() override { return ev; }
  void popup(std::string_view text, glm::vec3, glm::vec3) override { popups.emplace_back(text); }

  // Leaves the pickup owned by the tree and hands back a Ref, which tests false once the pickup is
  // gone; the tests use that to tell taken or expired from still lying there. The default loot_id
  // of -1 marks a drop without a server reward, which online is claimed by "grant" instead of
  // "pickup".
  Ref<LootPickup> drop(glm::vec3 where, int64_t gold, int64_t ether = 0, std::optional<data::ItemRecord> item = {},
                       int64_t loot_id = -1) {
    auto* p = tree.root()->add<LootPickup>();
    p->world = this;
    p->gold = gold;
    p->ether = ether;
    p->item = std::move(item);
    p->loot_id = loot_id;
    p->set_position(where);
    return Ref<LootPickup>(p);
  }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so 119.9 s gives 7194 steps even if the product
    // falls a hair short.
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) tree.step(1.0 / 60.0);
  }
};

TEST(Loot, ArmingReachAndOfflineCredit) {
  struct Case {
    const char* name;
    glm::vec3 where;
    double wait;
    bool taken;
  };
  // The pairs bracket both limits: 18 frames are too young and 30 are enough, 1.29 is in reach and
  // 1.31 is not. In the last case height counts too: sqrt(0.81 + 0.8464 + 0.01) is about 1.291,
  // still inside.
  const Case cases[] = {
      {"under the hero, 0.3 s old", {0, 0, 0}, 0.3, false},
      {"under the hero, 0.5 s old", {0, 0, 0}, 0.5, true},
      {"1.29 away", {1.29f, 0, 0}, 0.5, true},
      {"1.31 away", {0, 0, 1.31f}, 0.5, false},
      {"1.29 away, partly above", {0.9f, 0.92f, 0.1f}, 0.5, true},
  };
  for (const auto& c : cases) {
    Field f;
    int64_t before = f.h.gold;
    Ref<LootPickup> p = f.drop(c.where, 12);
    f.run(c.wait);
    EXPECT_EQ(!p, c.taken) << c.name;
    EXPECT_EQ(f.h.gold, before + (c.taken ? 12 : 0)) << c.name;
    if (c.taken) EXPECT_EQ(f.popups, std::vector<std::string>{"+12 ouro"}) << c.name;
  }
  Field e;
  int64_t ether = e.h.ether;
  Ref<LootPickup> p = e.drop({0, 0, 0}, 50, 7);  // ether wins over gold
  EXPECT_EQ(p->kind(), LootPickup::Kind::ether);
  e.run(0.5);
  EXPECT_EQ(e.h.ether, ether + 7);
  EXPECT_EQ(e.popups, std::vector<std::string>{"+7 Éter"});

  Field i;
  data::ItemRecord bow = data::make(i.rng, "arma", 3, 10, "cacador");
  // The item is taken by value, so bow keeps its name for the checks below.
  Ref<LootPickup> q = i.drop({0, 0, 0}, 0, 0, bow);
  i.run(0.5);
  EXPECT_FALSE(q);
  EXPECT_EQ(i.ev.logs, std::vector<std::string>{"Você pegou: " + bow.name});
  EXPECT_TRUE(std::any_of(i.h.inventory.begin(), i.h.inventory.end(),
                          [&](const auto& slot) { return slot && slot->name == bow.name; }));
}

TEST(Loot, FullBagRemindsAndStays) {
  Field f;
  for (auto& slot : f.h.inventory)
    if (!slot) slot = data::make(f.rng, "elmo", 0, 1, "cacador");
  Ref<LootPickup> p = f.drop({0, 0, 0}, 0, 0, data::make(f.rng, "arma", 1, 5, "cacador"));
  std::vector<int> logged_at;  // frames (of 60 per second) with a reminder
  // 240 frames are 4 s, enough to run past the second reminder window and show that it closes.
  for (int frame = 1; frame <= 240; ++frame) {
    size_t n = f.ev.logs.size();
    f.tree.step(1.0 / 60.0);
    if (f.ev.logs.size() > n) logged_at.push_back(frame);
  }
  ASSERT_TRUE(p);
  ASSERT_FALSE(logged_at.empty());
  for (int frame : logged_at) {
    double age = frame / 60.0;
    // Reminders may fall only in these two windows, with silence between them. The 1e-9 admits
    // frames 30 and 210, exactly 0.5 s and 3.5 s, because an age summed from steps of 1/60 can
    // land on either side of the limit.
    EXPECT_TRUE((age >= 0.4 && age < 0.5 + 1e-9) || (age >= 3.0 - 1e-9 && age < 3.5 + 1e-9)) << age;
  }
  EXPECT_EQ(f.ev.logs.front(), "Mochila cheia.");
  // Set below the 36 or so expected, so a frame gained or lost at a window's edge does not matter.
  EXPECT_GE(logged_at.size(), 30u);  // about 6 frames at 0.4..0.5 s and 30 at 3..3.5 s
}

TEST(Loot, OnlineClaimsAndExpiry) {
  Field f;
  f.ev.on = true;
  int64_t gold = f.h.gold;
  Ref<LootPickup> server = f.drop({0, 0, 0}, 30, 0, {}, 17);
  Ref<LootPickup> local = f.drop({0.5f, 0, 0}, 12);
  // Both pickups arm on the same frame, so the indexed checks on sent rely on their being stepped
  // in the order they were added.
  f.run(0.5);
  EXPECT_FALSE(server);
  EXPECT_FALSE(local);
  EXPECT_EQ(f.h.gold, gold);  // credited only by the server's answer
  ASSERT_EQ(f.ev.sent.size(), 2u);
  EXPECT_EQ(f.ev.sent[0].first, "pickup");
  // A server reward is claimed by its id alone; the local one below has to spell out its contents,
  // with null for no item.
  EXPECT_EQ(f.ev.sent[0].second, (ValueList{Value(17)}));
  EXPECT_EQ(f.ev.sent[1].first, "grant");
  ASSERT_EQ(f.ev.sent[1].second.size(), 2u);
  EXPECT_EQ(f.ev.sent[1].second[0], Value("local"));
  EXPECT_EQ(f.ev.sent[1].second[1], Value::dict({{"gold", Value(12)}, {"ether", Value(0)}, {"item", Value()}}));

  // Online with a full local bag an item pickup sends nothing and stays.
  for (auto& slot : f.h.inventory)
    if (!slot) slot = data::make(f.rng, "elmo", 0, 1, "cacador");
  Ref<LootPickup> sword = f.drop({0, 0, 0}, 0, 0, data::make(f.rng, "arma", 1, 5, "cacador"), 4);
  // Well past the arming time, so only the full bag can hold the claim back; the count of 2 is
  // left from the earlier claims.
  f.run(1.0);
  EXPECT_TRUE(sword);
  EXPECT_EQ(f.ev.sent.size(), 2u);

  // Nobody near: gone after 120 s while the hero lives, kept while it is dead.
  Field alive, dead;
  // Far out of reach, so that a pickup can vanish only by expiring.
  alive.at = dead.at = {50, 0, 0};
  dead.h.alive = false;
  Ref<LootPickup> lost = alive.drop({0, 0, 0}, 5), kept = dead.drop({0, 0, 0}, 5);
  alive.run(119.9);
  EXPECT_TRUE(lost);
  alive.run(1.1);
  dead.run(121);
  EXPECT_FALSE(lost);
  EXPECT_TRUE(kept);
  dead.h.alive = true;
  // Six frames are enough because the age went on counting while the hero was dead: the pickup is
  // already past 120 s and goes once the hero lives again.
  dead.run(0.1);
  EXPECT_FALSE(kept);
}

}  // namespace
}  // namespace vo::actors
