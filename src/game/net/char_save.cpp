/*
 * Gathers a player's state into one dict, writes such a dict back into a world, and turns values
 * into base64 text and back. Saving and loading walk the same key list. Loading checks each
 * section's type and skips what does not fit, so a partial save still applies.
 */
#include "game/net/char_save.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vo::net {

Value collect_save(const SaveWorld& w) {
  Value d = Value::dict();
  for (auto key : PLAYER_KEYS) d[key] = w.player_field(key).clone();
  if (w.has_quests()) {
    d["quests"] = w.quest_state().clone();
    d["rep"] = w.reputation().clone();
    d["tracked"] = Value(w.tracked_quest());
  }
  // With no position saved, loading does not teleport the player.
  if (!w.in_instance()) d["pos"] = Value(w.player_position());
  if (w.has_waystones()) {
    Value list = Value::list();
    for (auto& id : w.known_waystones()) list.push(Value(id));
    d["waystones"] = list;
  }
  return d;
}

void apply_save(SaveWorld& w, const Value& d) {
  if (!d.is_dict()) return;
  for (auto key : PLAYER_KEYS) {
    const Value& saved = d.get(key);
    if (saved.is_null()) continue;
    Value cur = w.player_field(key);
    // A field the player does not hold yet takes whatever was saved.
    if (cur.is_null()) {
      w.set_player_field(key, saved.clone());
      continue;
    }
    // A list or dict is replaced only by its own type: a saved list never lands on a dict field.
    if (cur.is_list() || cur.is_dict() || saved.is_list() || saved.is_dict()) {
      if (cur.type() == saved.type()) w.set_player_field(key, saved.clone());
      continue;
    }
    w.set_player_field(key, saved);
  }
  // Without a quests dict, saved rep and tracked are ignored too.
  if (w.has_quests() && d.get("quests").is_dict()) {
    w.set_quest_state(d.get("quests").clone());
    if (d.get("rep").is_dict()) {
      // Saved entries overlay the current ones: {a: 5} over {a: 1, b: 2} gives {a: 5, b: 2}.
      Value rep = w.reputation().clone();
      for (auto& [k, v] : d.get("rep").as_dict()) rep.dict_mut().set(k, v.clone());
      w.set_reputation(rep);
    }
    const Value& t = d.get("tracked");
    w.set_tracked_quest(t.is_text() ? t.as_text() : std::string());
  }
  if (w.has_waystones() && d.get("waystones").is_list())
    for (auto& id : d.get("waystones").as_list())
      w.mark_waystone(id.is_text() ? id.as_text() : id.to_text());
  w.recalc_and_heal();
  if (d.get("pos").is_vec3()) {
    glm::vec3 p = d.get("pos").as_vec3();
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) w.teleport_player(p);
  }
  w.refresh_portrait();
}

std::string encode_blob(const Value& v) { return encode_blob(encode(v)); }

std::string encode_blob(std::span<const uint8_t> bytes) {
  if (sodium_init() < 0) return {};
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing NUL: 3 bytes reserve 5 characters, cut here to 4.
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<Value> decode_blob(std::string_view text) {
  if (text.empty() || sodium_init() < 0) return std::nullopt;
  // Decoded bytes never outnumber the text's characters, so this size is enough; 8 characters give
  // at most 6 bytes.
  std::vector<uint8_t> bytes(text.size());
  size_t len = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &len,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(len);
  return decode(bytes);
}

}  // namespace vo::net
