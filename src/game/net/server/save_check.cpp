#include "game/net/server/save_check.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/vec3.hpp>

#include "game/data/professions.h"
#include "game/data/talents.h"
#include "game/models/mounts.h"

namespace vo::net {

namespace {

// A whole number from a value: reals are floored, anything else gives the fallback.
int64_t whole(const Value& v, int64_t fallback) {
  if (v.is_int()) return v.as_int();
  if (v.is_real()) {
    double r = v.as_real();
    if (!std::isfinite(r)) return fallback;
    return int64_t(std::clamp(std::floor(r), -1e15, 1e15));
  }
  return fallback;
}

// The checks of the fields the client keeps (materials, professions, talents, specialisation,
// cart, mounts). Each entry or field that fails is removed and named in `dropped`.
class FieldCheck {
 public:
  FieldCheck(Value& out, std::vector<std::string>* dropped) : out_(out), dropped_(dropped) {}

  // The field when present with the wanted type; otherwise it is removed (when present).
  Value* field(std::string_view key, Value::Type type) {
    Value* v = out_.dict_mut().find(key);
    if (!v || v->is_null()) return nullptr;
    if (v->type() == type) return v;
    drop(key);
    return nullptr;
  }
  void drop(std::string_view key) {
    out_.dict_mut().erase(key);
    note(key);
  }
  void note(std::string_view what) {
    if (dropped_) dropped_->emplace_back(what);
  }
  // Keeps the dict entries that `keep` accepts (it may rewrite the value), naming the others.
  template <class Keep>
  void filter_dict(std::string_view key, Keep keep) {
    Value* d = field(key, Value::Type::Dict);
    if (!d) return;
    ValueDict kept;
    for (const auto& [k, v] : d->as_dict()) {
      Value nv = v;
      if (k.is_text() && keep(k.as_text(), nv)) kept.set(k, std::move(nv));
      else note(std::string(key) + "." + (k.is_text() ? k.as_text() : k.to_text()));
    }
    *d = Value(std::move(kept));
  }
  // Keeps the texts of a list that `keep` accepts, each once, naming the others.
  template <class Keep>
  void filter_list(std::string_view key, Keep keep) {
    Value* l = field(key, Value::Type::List);
    if (!l) return;
    ValueList kept;
    for (const Value& e : l->as_list()) {
      const bool dup = std::find(kept.begin(), kept.end(), e) != kept.end();
      if (e.is_text() && !dup && keep(e.as_text())) kept.push_back(e);
      else note(std::string(key) + "[" + (e.is_text() ? e.as_text() : e.to_text()) + "]");
    }
    *l = Value(std::move(kept));
  }

 private:
  Value& out_;
  std::vector<std::string>* dropped_;
};

// A count within 1..SAVE_COUNT_MAX, rewritten as a whole number.
bool valid_count(Value& v) {
  if (!v.is_number()) return false;
  const int64_t n = whole(v, 0);
  if (n < 1 || n > SAVE_COUNT_MAX) return false;
  v = Value(n);
  return true;
}

void check_client_fields(Value& out, std::string_view cls, int64_t level,
                         std::vector<std::string>* dropped) {
  FieldCheck f(out, dropped);
  f.filter_dict("materials", [](const std::string& id, Value& n) {
    return data::find_material(id) && valid_count(n);
  });
  f.filter_dict("prof", [](const std::string& id, Value& skill) {
    if (!data::find_profession(id) || !skill.is_number()) return false;
    const int64_t n = whole(skill, -1);
    if (n < 0 || n > data::kMaxSkill) return false;
    skill = Value(n);
    return true;
  });
  const auto production = data::production_professions();
  f.filter_list("prod_chosen", [&](const std::string& id) {
    return std::find(production.begin(), production.end(), id) != production.end();
  });
  if (Value* chosen = out.dict_mut().find("prod_chosen");
      chosen && chosen->size() > size_t(data::kMaxProduction))
    f.drop("prod_chosen");
  // Talents: nodes of the class's tree, within their points and level, each hanging from a
  // node with points; all of them within the points the level grants.
  f.filter_dict("talents", [&](const std::string& id, Value& pts) {
    const data::TalentNode* node = data::find_talent(cls, id);
    if (!node || !pts.is_number()) return false;
    const int64_t n = whole(pts, 0);
    if (n < 1 || n > node->max || level < node->lvl) return false;
    pts = Value(n);
    return true;
  });
  if (Value* t = out.dict_mut().find("talents"); t && t->is_dict()) {
    int64_t spent = 0;
    bool hanging = true;
    for (const auto& [k, v] : t->as_dict()) {
      spent += v.as_int();
      const data::TalentNode* node = data::find_talent(cls, k.as_text());
      if (!node->req.empty() && t->get(node->req).as_int() < 1) hanging = false;
    }
    if (spent > data::points_for_level(int(level)) || !hanging) f.drop("talents");
  }
  if (Value* spec = f.field("spec", Value::Type::Text);
      spec && !spec->as_text().empty() &&
      (level < data::kSpecLevel || !data::find_spec(cls, spec->as_text())))
    f.drop("spec");
  f.field("has_cart", Value::Type::Bool);
  f.filter_list("mounts_owned", [](const std::string& id) { return models::mounts::find(id) != nullptr; });
  if (Value* active = f.field("mount_active", Value::Type::Text); active && !active->as_text().empty()) {
    const Value& owned = out.get("mounts_owned");
    const auto& list = owned.as_list();
    if (std::find(list.begin(), list.end(), *active) == list.end()) f.drop("mount_active");
  }
}

}  // namespace

Value validate_save(const Value& data, const Value& stored, std::string_view cls,
                    std::vector<std::string>* dropped) {
  Value out = data.clone();
  if (!out.is_dict()) out = Value::dict();
  const bool has_stored = stored.is_dict() && !stored.as_dict().empty();
  int64_t cap = has_stored ? whole(stored.get("level"), 1) + 5 : 3;
  int64_t level = std::clamp<int64_t>(whole(out.get("level"), 1), 1, 140);
  out["level"] = Value(std::min(level, std::max<int64_t>(cap, 1)));
  out["xp"] = Value(std::max<int64_t>(whole(out.get("xp"), 0), 0));
  int64_t ether_cap = (has_stored ? std::max<int64_t>(whole(stored.get("ether_level"), 0), 0) : 0) + 20;
  out["ether_level"] = Value(std::clamp<int64_t>(whole(out.get("ether_level"), 0), 0, ether_cap));
  for (auto key : {"gold", "ether", "potions", "inventory", "equipment"}) out.dict_mut().erase(key);
  check_client_fields(out, cls, out.get_int("level", 1), dropped);
  const Value& pos = out.get("pos");
  if (!pos.is_null()) {
    glm::vec3 p = pos.as_vec3(glm::vec3(NAN));
    if (!pos.is_vec3() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      out.dict_mut().erase("pos");
  }
  return out;
}

}  // namespace vo::net
