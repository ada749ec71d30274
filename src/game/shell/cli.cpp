/*
 * Keeps the command line as an ordered list of unique names with text values, and answers the
 * shell's questions from it. Values turn into numbers only when real() or whole() reads them, and
 * unreadable text reads as 0, so refuse_bad_values() has to run before an option is used as a
 * divisor or an index. One table holds the value rules; another names the known options and feeds
 * both the typo check and the help text. The split functions take apart values that carry several
 * parts.
 */
#include "game/shell/cli.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/log.h"
#include "game/data/game_data.h"

namespace vo::shell {

double to_real(std::string_view text) {
  std::string s(text);
  const char* p = s.c_str();
  // strtod also reads hexadecimal ("0x10" as 16); read decimally, such a text is its leading 0.
  size_t at = s.find_first_not_of(" \t\n\v\f\r");
  // Steps over a sign so that "-0x10" is caught as well. For a lone "+" this leaves at equal to
  // the size, a position compare() accepts.
  if (at != std::string::npos && (s[at] == '+' || s[at] == '-')) ++at;
  if (at != std::string::npos && s.compare(at, 2, "0x") == 0) return 0.0;
  if (at != std::string::npos && s.compare(at, 2, "0X") == 0) return 0.0;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(p, &end);
  // end == p means no number was found. strtod also reads "inf" and "nan" and turns "1e999" into
  // infinity; these give 0 too. Text after a number is ignored: "12abc" is 12.
  if (end == p || !std::isfinite(v)) return 0.0;
  return v;
}

int to_whole(std::string_view text) {
  double v = std::trunc(to_real(text));
  // The limits are tested before the cast because converting a double outside the int range is
  // undefined. "3000000000" gives INT_MAX and "-2.9" gives -2.
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

CommandLine CommandLine::parse(std::span<const std::string> args) {
  CommandLine cl;
  for (const std::string& raw : args) {
    std::string_view a(raw);
    // The dashes are optional: "--zoom=2" and "zoom=2" store the same entry. Only the first '='
    // splits, so a value may contain more of them, and "--zoom=" stores an empty value that has()
    // still reports.
    if (a.starts_with("--")) a.remove_prefix(2);
    size_t eq = a.find('=');
    if (eq == std::string_view::npos)
      cl.set(a, "1");
    else
      cl.set(a.substr(0, eq), a.substr(eq + 1));
  }
  return cl;
}

CommandLine CommandLine::parse(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(args);
}

bool CommandLine::has(std::string_view key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return true;
  return false;
}

std::string CommandLine::text(std::string_view key, std::string_view fallback) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return v;
  return std::string(fallback);
}

// The fallback stands in for an absent option only; one given with unreadable text reads as 0.
// whole() works the same way.
double CommandLine::real(std::string_view key, double fallback) const {
  return has(key) ? to_real(text(key)) : fallback;
}

int CommandLine::whole(std::string_view key, int fallback) const {
  return has(key) ? to_whole(text(key)) : fallback;
}

void CommandLine::set(std::string_view key, std::string_view value) {
  // Replacing in place keeps names unique and in first-given order, which lets has() and text()
  // stop at the first match.
  for (auto& [k, v] : entries_)
    if (k == key) {
      v = std::string(value);
      return;
    }
  entries_.emplace_back(std::string(key), std::string(value));
}

void CommandLine::erase(std::string_view key) {
  std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
}

namespace {

// Values that the game reads as a divisor, a size or an index into a fixed table.
enum class Check { Positive, ClassId, Range };
// lo and hi are inclusive and are read for Check::Range only.
struct Rule {
  std::string_view name;
  Check check;
  int lo = 0, hi = 0;
};
// An option is checked only when it was given. INT_MIN as lo, as for "castat", means no lower
// limit and selects the shorter message.
constexpr Rule kRules[] = {
    {"daylen", Check::Positive},      {"zoom", Check::Positive},
    {"uiscale", Check::Positive},     {"tablet", Check::Positive},
    {"class", Check::ClassId},        {"create", Check::ClassId},
    {"selclass", Check::ClassId},     {"deep", Check::Range, 0, 3},
    {"floor", Check::Range, 0, 3},    {"gear", Check::Range, 0, 5},
    {"outfit", Check::Range, 0, 4},   {"castat", Check::Range, INT_MIN, 3},
    {"ctab", Check::Range, 0, 3},
};

// Rows of one group must stay together, because client_usage() starts a new heading whenever the
// group changes. An option missing here is reported as unknown even if some code reads it.
constexpr OptionInfo kOptions[] = {
    {"create", "frontend"},   {"class", "frontend"},     {"slotstest", "frontend"},
    {"select", "frontend"},   {"login", "frontend"},     {"shot", "frontend"},
    {"delay", "frontend"},    {"selclass", "frontend"},  {"app", "frontend"},
    {"ctab", "frontend"},     {"gfx", "display"},        {"uiscale", "display"},
    {"tablet", "display"},    {"hud", "display"},        {"nohud", "display"},
    {"hudoff", "display"},    {"showload", "display"},   {"loadhold", "display"},
    {"window", "display"},    {"nolabels", "display"},   {"glthread", "display"},
    {"demo", "world"},        {"yaw", "world"},          {"hour", "world"},
    {"daylen", "world"},      {"zoom", "world"},         {"novox", "world"},
    {"start", "world"},       {"deep", "world"},         {"floor", "world"},
    {"sevent", "world"},      {"side", "world"},         {"level", "world"},
    {"at", "world"},          {"nettest", "nettest"},    {"online", "nettest"},
    {"markettest", "nettest"}, {"gold", "dev"},          {"loot", "dev"},
    {"castat", "dev"},        {"combostep", "dev"},      {"gear", "dev"},
    {"spec", "dev"},          {"ether", "dev"},          {"forgedemo", "dev"},
    {"profdemo", "dev"},      {"mounttest", "dev"},      {"shoptest", "dev"},
    {"taptest", "dev"},       {"housetest", "dev"},      {"forttest", "dev"},
    {"pvptest", "dev"},       {"mythictest", "dev"},     {"party", "dev"},
    {"weather", "dev"},       {"auctiontest", "dev"},    {"outfit", "dev"},
    {"open", "dev"},          {"way", "dev"},            {"tfill", "dev"},
    {"passxp", "dev"},        {"boxgo", "dev"},          {"perf", "dev"},
    {"framelog", "dev"},
    // Options of the program itself rather than of the client scene.
    {"server", "program"},    {"port", "program"},       {"testserver", "program"},
    {"version", "program"},   {"help", "program"},
};

}  // namespace

std::vector<std::string> CommandLine::refuse_bad_values() {
  std::vector<std::string> lines;
  for (const Rule& r : kRules) {
    if (!has(r.name)) continue;
    std::string v = text(r.name);
    std::string why;
    switch (r.check) {
      case Check::Positive:
        // Unreadable text becomes 0 and is refused here too, so "zoom=abc" does not reach a
        // division.
        if (!(to_real(v) > 0.0)) why = "precisa ser maior que zero";
        break;
      case Check::ClassId:
        if (!data::find_class(v)) why = "classe desconhecida";
        break;
      case Check::Range: {
        // The check sees the truncated number: "gear=5.9" counts as 5 and passes, "gear=6" is
        // refused.
        int n = to_whole(v);
        if (n < r.lo || n > r.hi)
          why = r.lo == INT_MIN ? vo::format("precisa ser no máximo %d", r.hi)
                                : vo::format("precisa estar entre %d e %d", r.lo, r.hi);
        break;
      }
    }
    if (why.empty()) continue;
    lines.push_back(vo::format("opção --%s=%s recusada: %s; usando o padrão", std::string(r.name).c_str(),
                               v.c_str(), why.c_str()));
    // With the entry gone, has() is false and readers fall back to their own default. The message
    // is built first, from copies of the value.
    erase(r.name);
  }
  return lines;
}

std::vector<std::string> CommandLine::unknown_options() const {
  std::vector<std::string> lines;
  for (const auto& [k, v] : entries_) {
    // The comparison is exact, so "Zoom" is reported although "zoom" is known.
    bool known = std::any_of(std::begin(kOptions), std::end(kOptions),
                             [&](const OptionInfo& o) { return o.name == k; });
    if (!known) lines.push_back(vo::format("opção desconhecida: --%s", k.c_str()));
  }
  return lines;
}

std::span<const OptionInfo> known_options() { return kOptions; }

// Cuts pieces off the front at each comma and splits a piece at its first colon. "a:1,,b,c:2:3"
// gives a with "1" and c with "2:3"; "b" goes to bad, and the empty piece is dropped silently.
// Repeated names are kept, in order.
std::vector<std::pair<std::string, std::string>> split_pairs(std::string_view text,
                                                             std::vector<std::string>* bad) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    // After the last piece the text becomes empty, which ends the loop.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (piece.empty()) continue;
    size_t colon = piece.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      if (bad) bad->emplace_back(piece);
      continue;
    }
    out.emplace_back(std::string(piece.substr(0, colon)), std::string(piece.substr(colon + 1)));
  }
  return out;
}

std::optional<std::pair<double, double>> split_xz(std::string_view text) {
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // A side that is not a number reads as 0, so "5," gives 5 and 0; only a missing comma is
  // refused.
  return std::make_pair(to_real(text.substr(0, comma)), to_real(text.substr(comma + 1)));
}

std::optional<std::pair<int, int>> split_range(std::string_view text) {
  // Searching from index 1 makes "-5-10" split into -5 and 10, and "-3--1" into -3 and -1. A lone
  // "-5" has no second dash and gives nullopt. The ends are not put in order.
  size_t dash = text.find('-', 1);  // a leading '-' is the first number's sign
  if (dash == std::string_view::npos) return std::nullopt;
  return std::make_pair(to_whole(text.substr(0, dash)), to_whole(text.substr(dash + 1)));
}

// Only presence counts, not the value: "create=0" still opens the creator. With both "create" and
// "class" the creator wins, and "login" cancels "shot".
StartMode pick_start_mode(const CommandLine& cli) {
  if (cli.has("create")) return StartMode::Creator;
  if (cli.has("class")) return StartMode::World;
  if (cli.has("nettest")) return StartMode::NetTest;
  if (cli.has("slotstest")) return StartMode::SlotsTest;
  if (cli.has("select")) return StartMode::Select;
  if (cli.has("shot") && !cli.has("login")) return StartMode::ShotWorld;
  return StartMode::Login;
}

std::string_view start_mode_name(StartMode m) {
  switch (m) {
    case StartMode::Creator: return "creator";
    case StartMode::World: return "world";
    case StartMode::NetTest: return "nettest";
    case StartMode::SlotsTest: return "slotstest";
    case StartMode::Select: return "select";
    case StartMode::ShotWorld: return "shot";
    case StartMode::Login: return "login";
  }
  // Reached only by a value outside the enumeration.
  return "login";
}

std::optional<std::pair<int, int>> split_size(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  // Returns 0 for a refused side, which cannot clash with a real size since the least is 160. The
  // digit test is needed because to_whole is lenient and would read "800abc" as 800; "1280x720x"
  // fails as its second side is "720x".
  auto side = [](std::string_view t) {
    if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return 0;
    const int n = to_whole(t);
    return n >= 160 && n <= 8192 ? n : 0;
  };
  const int w = side(text.substr(0, x)), h = side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::make_pair(w, h);
}

std::string client_usage() {
  std::string out =
      "Uso: volmir [--opção=valor ...]\n"
      "  --server [opções]  o servidor dedicado (volmir --server --help mostra as opções dele)\n"
      "  --version          a versão do jogo\n"
      "  --help             mostra estas opções\n"
      "Opções do jogo, por grupo:\n";
  std::string group;
  // The width used on the current output line; 0 means no group has been printed yet, so the first
  // heading gets no line break before it.
  size_t col = 0;
  for (const OptionInfo& o : known_options()) {
    if (o.group == "program") continue;
    if (o.group != group) {
      group = o.group;
      out += (col ? "\n" : "") + vo::format("  %-9s", group.c_str());
      // Two blanks and the name padded to 9 make 11 columns, the same as the indent of a wrapped
      // line. A group name longer than 9 would break this count.
      col = 11;
    } else if (col + o.name.size() + 3 > 96) {
      // An option takes its name plus 3 columns for " --"; the line wraps when that would pass
      // column 96.
      out += "\n           ";
      col = 11;
    }
    out += " --" + std::string(o.name);
    col += o.name.size() + 3;
  }
  out += "\n";
  return out;
}

}  // namespace vo::shell
