// Factions, reputation ranks, quest givers, the quest table and the faction shops. Read-only.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace vo::data {

struct FactionDef {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
};

struct RankDef {
  int64_t threshold;
  std::string_view name;
};

struct NpcDef {
  std::string_view id;
  std::string_view name;
  std::string_view faction;
  std::string_view greet;
  std::string_view region;  // region of the post it stands at; empty for the capital square
  bool at_outpost;          // the Sylvar outpost (lyra)
};

struct ObjectiveDef {
  std::string_view type;  // "kill", "collect", "reach", "talk", "boss", "dungeon"
  std::string_view kind;  // kill: monster kind
  int count = 0;          // kill / collect
  std::string_view region;  // kill: optional region key
  bool night = false;       // kill: only monsters spawned at night
  std::string_view item;    // collect: trophy name
  std::string_view from;    // collect: monster kind
  double chance = 0.0;      // collect
  double x = 0.0, z = 0.0, r = 0.0;  // reach
  std::string_view npc;     // talk
  std::string_view boss;    // boss: "rei_goblin" or "golem"

  // The objective's goal: its count, or 1 where it has none.
  int goal() const { return count > 0 ? count : 1; }
};

struct RepGain {
  std::string_view faction;
  int64_t amount = 0;
};

struct QuestDef {
  std::string_view id;
  std::string_view type;     // "story" or "kingdom"
  std::string_view chapter;  // story only
  std::string_view giver;    // kingdom only
  std::string_view title;
  std::string_view desc;
  int level;    // 0: no level field (taken as 1; rewards use the hero's level)
  bool repeat;
  ObjectiveDef obj;
  int64_t xp;   // fixed reward; 0: level-scaled
  double xpk;   // factor of the level-scaled reward
  int64_t gold;
  std::array<RepGain, 3> rep_gains;  // unused entries have no faction
  std::string_view mount;  // empty: none

  // Reputation gained per faction, in the record's order.
  std::span<const RepGain> rep() const {
    size_t n = 0;
    while (n < rep_gains.size() && !rep_gains[n].faction.empty()) ++n;
    return std::span<const RepGain>(rep_gains.data(), n);
  }

  bool has_level() const { return level > 0; }
  int level_needed() const { return level > 0 ? level : 1; }
};

struct ShopEntry {
  std::string_view faction;
  int rank;
  std::string_view name;
  std::string_view kind;   // item kind, or empty
  int rarity;
  std::string_view mount;  // mount id, or empty
  int64_t price;
  bool soon;  // shown as coming later; never purchasable

  bool purchasable() const { return !soon && price > 0 && (!kind.empty() || !mount.empty()); }
};

std::span<const FactionDef> factions();
const FactionDef* find_faction(std::string_view id);
std::span<const RankDef> ranks();
// The highest rank whose threshold is at most `rep` (0 below every threshold).
int rank_index(int64_t rep);
std::span<const NpcDef> npcs();
const NpcDef* find_npc(std::string_view id);
std::span<const QuestDef> quests();
// The quest with this id, or nullptr (callers do nothing).
const QuestDef* find_quest(std::string_view id);
inline const QuestDef* find(std::string_view id) { return find_quest(id); }
std::span<const ShopEntry> faction_shop(std::string_view faction);
std::span<const std::string_view> chapter_labels();

// The quest's XP reward before the social multiplier: `xp` when set, otherwise the whole part
// of xp_at(L) * xpk with L its level (the hero's level when it has none).
int64_t quest_xp_reward(const QuestDef& q, int hero_level);
// Whether killing `killed` counts for a kill objective of kind `objective_kind` (a goblin
// objective also counts "bruto").
bool kill_counts(std::string_view objective_kind, std::string_view killed);

}  // namespace vo::data
