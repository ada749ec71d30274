/*
 * Builds and checks voice line names from three tables: the fixed names, the keeper ids and the
 * endings that follow a character's id. A character's line counts only when its id is a keeper or
 * known to find_npc and its ending is in the table. is_voice_name takes a name apart by the same
 * rule by which voice_names puts the list together, so the two have to change together.
 */
#include "game/data/voices.h"

#include <algorithm>

#include "game/data/quests_data.h"

namespace vo::data {
namespace {

constexpr std::string_view kFixed[] = {
    "narr_quest", "narr_boss",  "narr_level", "narr_rift", "arena_win", "arena_lose",
    "fort_taken", "fort_attack", "hilda_ok",  "hilda_fail", "orin_sold",
};

constexpr std::string_view kKeepers[] = {"brann", "hilda", "orin", "varga"};

constexpr std::string_view kEndings[] = {kVoiceGreet, kVoiceAccept, kVoiceDone};

}  // namespace

std::span<const std::string_view> fixed_voice_lines() { return kFixed; }
std::span<const std::string_view> keeper_ids() { return kKeepers; }

bool is_voiced_character(std::string_view id) {
  return std::find(std::begin(kKeepers), std::end(kKeepers), id) != std::end(kKeepers) ||
         find_npc(id) != nullptr;
}

std::optional<std::string> character_voice(std::string_view id, std::string_view ending) {
  if (std::find(std::begin(kEndings), std::end(kEndings), ending) == std::end(kEndings)) return std::nullopt;
  if (!is_voiced_character(id)) return std::nullopt;
  return std::string(id) + std::string(ending);
}

std::vector<std::string> voice_names() {
  std::vector<std::string> out(std::begin(kFixed), std::end(kFixed));
  auto add = [&](std::string_view id) {
    for (std::string_view e : kEndings) out.push_back(std::string(id) + std::string(e));
  };
  for (std::string_view id : kKeepers) add(id);
  for (const NpcDef& n : npcs()) add(n.id);
  return out;
}

bool is_voice_name(std::string_view name) {
  if (std::find(std::begin(kFixed), std::end(kFixed), name) != std::end(kFixed)) return true;
  // The ending is cut off and the rest tested as an id: "brann_greet" leaves "brann", a keeper. A
  // bare "_greet" fails the size test, so an empty id is not looked up.
  for (std::string_view e : kEndings)
    if (name.size() > e.size() && name.ends_with(e) && is_voiced_character(name.substr(0, name.size() - e.size())))
      return true;
  return false;
}

}  // namespace vo::data
