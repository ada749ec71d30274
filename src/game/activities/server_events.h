// The server-event calendar's tables and clock rules: real time is cut into hour slots, each with
// one event picked from the slot's number by a fixed hash, active in the first half of its hour.
// The server and every client agree on the event from the clock alone. Stateless: every call
// takes the clock (Unix seconds, offset included) and the forced event, if any.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vo::activities {

inline constexpr double SLOT = 3600.0;
inline constexpr double LENGTH = 1800.0;
inline constexpr std::array<std::string_view, 8> TYPES = {"xp2", "ouro", "invasao", "sorte",
                                                          "tita", "xp2", "invasao", "tita"};
inline constexpr std::array<std::string_view, 12> REGIONS = {
    "savana", "deserto", "geleira", "ancestral", "selva", "canions",
    "necropole", "vazio", "pantano", "picos", "forjas", "fendas"};

struct CalendarEvent {
  int64_t slot = 0;
  std::string type, region, name, desc;
  bool active = false;  // `current` only
  double left = 0.0;    // `current` only: seconds to the end while active, else to the next slot
};

// The display name and description of a type ("" for an unknown one).
std::string_view event_name(std::string_view type);
std::string_view event_desc(std::string_view type);

// The event of any slot. `force` ("type" or "type:region") replaces the drawn type and region.
CalendarEvent describe(int64_t slot, std::string_view force = {});
// The event of the slot holding `now` (Unix seconds), with `active` and `left`.
CalendarEvent current(double now, std::string_view force = {});

// The reward multipliers at `now`: experience 2.0 during "xp2" and 1.5 in the invaded region
// (never for an empty region) during "invasao"; gold and ether 2.0 during "ouro"; item drop
// chance 1.5 during "sorte"; 1.0 otherwise.
double xp_mult(double now, std::string_view region = {}, std::string_view force = {});
double gold_mult(double now, std::string_view force = {});
double drop_mult(double now, std::string_view force = {});

// Whether a forced event names a known type and, when given, a known terrain region.
bool valid_force(std::string_view force);

}  // namespace vo::activities
