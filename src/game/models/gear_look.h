// Gear look: makes equipped items visible on the hero figure by writing overlay keys into a copy
// of the appearance, and a short signature of the equipment by which the hero knows when its
// model must be rebuilt. Stateless.
#pragma once
#include <string>
#include <string_view>

#include "core/value.h"
#include "game/data/items.h"
#include "game/models/cells.h"

namespace vo::models::gear_look {

extern const Color kMetal[6];
extern const Color kTrim[6];
extern const Color kCapeCloth[6];

// One token per slot in the order arma, secundaria, elmo, ombreiras, peitoral, luvas, botas,
// capa, amuleto, anel1, anel2: "-" for an empty slot, else "<slot><rarity>+<plus>"; joined by ",".
std::string signature(const Value& eq);
// Writes the overlay keys of `eq` (slot -> item record or null) into `app`.
void decorate(Value& app, const Value& eq, std::string_view cls);
// The same for the hero's equipment (slots in slot order).
std::string signature(const data::Equipment& eq);
void decorate(Value& app, const data::Equipment& eq, std::string_view cls);

}  // namespace vo::models::gear_look
