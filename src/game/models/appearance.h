// Hero appearance: the option tables of the character builder (names in Portuguese, colours),
// the class outfit palettes, headgear and armour names, and the default and random looks.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rng.h"
#include "core/value.h"
#include "game/models/cells.h"

namespace vo::models {

struct NamedColor {
  const char* name;
  Color color;
};
struct Outfit {
  std::string name;
  Color a, b, c;
  std::optional<Color> glow;
};

extern const char* const kSexes[2];
extern const char* const kBodies[3];
extern const char* const kHairStyles[16];
extern const char* const kBeards[8];
extern const char* const kMarks[8];
extern const int kEyeGlow[3];
extern const NamedColor kSkins[12];
extern const NamedColor kHairColors[20];
extern const NamedColor kEyes[14];
extern const NamedColor kCloth[20];

// Per class (unknown ids: guardiao's tables).
const std::vector<Outfit>& outfits(std::string_view cls);
const std::vector<std::string>& hats(std::string_view cls);
const std::vector<std::string>& armors(std::string_view cls);

// An AppearanceRecord as a dict: sex, name and the numeric keys.
Value default_appearance(std::string_view cls);
// A random look of the class with free outfits only, drawn from `rng`.
Value random_appearance(std::string_view cls, Pcg32& rng);
// The same from the process-wide source (seeded once from the clock).
Value random_appearance(std::string_view cls);

// The stored form of a look received from elsewhere: only `sex` ("f" or "m"), `name` (text) and
// the thirteen numeric keys, each a whole number clamped to 0..40; anything else is dropped.
Value clean_appearance(const Value& app);
extern const char* const kAppearanceNumbers[13];

// An outfit record from a dict (`name`, `a`, `b`, `c`, optional `glow`), as the cosmetic shop
// writes it; missing colours fall back to white.
Outfit outfit_from(const Value& rec);
Value outfit_value(const Outfit& o);

}  // namespace vo::models
