// The voice lines the game can play, by name: the narrator's, arena, fort and keeper lines, and
// for every speaking character its greeting, its quest acceptance and its quest hand-in. The
// sound service plays only names in this table, so an id from a save, a peer or a quest record
// never becomes a file name as it comes. Read-only.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vo::data {

// Lines with a fixed name ("narr_quest", "arena_win", "hilda_ok", ...).
std::span<const std::string_view> fixed_voice_lines();
// The four keepers of the capital ("brann", "hilda", "orin", "varga"), who greet from their
// windows and have no giver record.
std::span<const std::string_view> keeper_ids();
// Whether `id` is a character with voice lines: a keeper or a quest giver.
bool is_voiced_character(std::string_view id);
// The endings a character's line name takes after its id.
inline constexpr std::string_view kVoiceGreet = "_greet";
inline constexpr std::string_view kVoiceAccept = "_accept";
inline constexpr std::string_view kVoiceDone = "_done";
// The line `id` + `ending` when `id` is a voiced character and `ending` one of the three; else
// nullopt (nothing is played).
std::optional<std::string> character_voice(std::string_view id, std::string_view ending);
// Every voice name: the fixed lines, then the keepers' and the givers' three lines each.
std::vector<std::string> voice_names();
// Whether `name` is one of `voice_names()`.
bool is_voice_name(std::string_view name);

}  // namespace vo::data
