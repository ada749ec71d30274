/*
 * Works out the hourly server event and its reward multipliers from the clock and an optional
 * forced event, with no stored state. describe settles type, region and texts for a slot, current
 * adds the timing, and the three multiplier functions ask current and reduce its answer to one
 * factor. An invalid force is ignored, so the drawn event stands.
 */
#include "game/activities/server_events.h"

#include <algorithm>
#include <cmath>

#include "core/hash.h"
#include "game/terrain/world.h"

namespace vo::activities {

namespace {

struct TypeText {
  std::string_view type, name, desc;
};

constexpr TypeText kTexts[] = {
    {"xp2", "Hora do XP em Dobro", "Todo XP vale o dobro!"},
    {"ouro", "Chuva de Ouro", "Ouro e Éter em dobro!"},
    {"sorte", "Bênção da Sorte", "Itens caem com mais frequência!"},
    {"invasao", "Invasão", "Monstros invadem a região: eventos sem parar e +50% de XP lá."},
    {"tita", "Titã Errante", "Um Titã gigante caminha pelo continente!"},
};

const TypeText* text_of(std::string_view type) {
  for (const TypeText& t : kTexts)
    if (t.type == type) return &t;
  return nullptr;
}

}  // namespace

std::string_view event_name(std::string_view type) {
  const TypeText* t = text_of(type);
  return t ? t->name : std::string_view();
}

std::string_view event_desc(std::string_view type) {
  const TypeText* t = text_of(type);
  return t ? t->desc : std::string_view();
}

bool valid_force(std::string_view force) {
  // Without a colon the whole text is the type, because substr takes npos as "to the end".
  const size_t colon = force.find(':');
  if (!text_of(force.substr(0, colon))) return false;
  return colon == std::string_view::npos || terrain::region_from_id(force.substr(colon + 1)).has_value();
}

CalendarEvent describe(int64_t slot, std::string_view force) {
  CalendarEvent e;
  e.slot = slot;
  // The hashed text must be the same on server and clients, or they would draw different events.
  // With h = 100, 100 % 8 = 4 picks "tita", and 100 / 7 = 14, 14 % 12 = 2 picks "geleira".
  const uint32_t h = djb2(std::to_string(slot) + "volmir");
  e.type = std::string(TYPES[h % TYPES.size()]);
  e.region = std::string(REGIONS[(h / 7) % REGIONS.size()]);
  if (!force.empty() && valid_force(force)) {
    const size_t colon = force.find(':');
    e.type = std::string(force.substr(0, colon));
    // A type forced without a region keeps the region drawn above.
    if (colon != std::string_view::npos) e.region = std::string(force.substr(colon + 1));
  }
  e.name = std::string(event_name(e.type));
  if (e.type == "invasao" || e.type == "tita")
    if (auto r = terrain::region_from_id(e.region)) e.name += " · " + std::string(terrain::region_info(*r).name);
  e.desc = std::string(event_desc(e.type));
  return e;
}

CalendarEvent current(double now, std::string_view force) {
  const int64_t slot = int64_t(std::floor(now / SLOT));
  // At now = 9000 the slot is 2 and 1800 seconds of it have passed: the drawn event has just ended
  // and the next slot is 1800 seconds away.
  const double into = now - double(slot) * SLOT;
  CalendarEvent e = describe(slot, force);
  // A valid forced event is active in both halves of the slot.
  e.active = into < LENGTH || (!force.empty() && valid_force(force));
  e.left = e.active ? LENGTH - into : SLOT - into;
  return e;
}

double xp_mult(double now, std::string_view region, std::string_view force) {
  const CalendarEvent e = current(now, force);
  if (!e.active) return 1.0;
  if (e.type == "xp2") return 2.0;
  if (e.type == "invasao" && !region.empty() && region == e.region) return 1.5;
  return 1.0;
}

double gold_mult(double now, std::string_view force) {
  const CalendarEvent e = current(now, force);
  return e.active && e.type == "ouro" ? 2.0 : 1.0;
}

double drop_mult(double now, std::string_view force) {
  const CalendarEvent e = current(now, force);
  return e.active && e.type == "sorte" ? 1.5 : 1.0;
}

}  // namespace vo::activities
