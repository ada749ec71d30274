// The client's command line: "--key=value" user options, the table of every known option,
// refusal of values that would crash or index past a table, and the start-mode choice.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vo::shell {

// Reads a number the lenient way: leading blanks, then a decimal number; anything that is not a
// number reads as 0. Whole numbers truncate toward zero and saturate at the int range.
double to_real(std::string_view text);
int to_whole(std::string_view text);

// Parsed user options, in the order they were first given (a later one replaces the value).
class CommandLine {
 public:
  CommandLine() = default;
  // Parses the user arguments (without the program name).
  static CommandLine parse(std::span<const std::string> args);
  static CommandLine parse(int argc, char** argv);  // skips argv[0]

  bool has(std::string_view key) const;
  // The value as given ("1" for a bare option); fallback when absent.
  std::string text(std::string_view key, std::string_view fallback = "") const;
  double real(std::string_view key, double fallback = 0.0) const;
  int whole(std::string_view key, int fallback = 0) const;
  void set(std::string_view key, std::string_view value);
  void erase(std::string_view key);
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

  // Drops every value that would crash or index past a table, leaving the default in force.
  // Returns one console line per refusal, each naming the option.
  std::vector<std::string> refuse_bad_values();
  // Options that no part of the game reads (a typo, usually); one console line each.
  std::vector<std::string> unknown_options() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Splits "a:1,b:2" into pairs; malformed pieces (no ':' or an empty name) go to `bad`.
std::vector<std::pair<std::string, std::string>> split_pairs(std::string_view text,
                                                             std::vector<std::string>* bad = nullptr);
// "x,z" as two reals; nullopt when the comma is missing.
std::optional<std::pair<double, double>> split_xz(std::string_view text);
// "a-b" as two whole numbers; nullopt when the dash is missing.
std::optional<std::pair<int, int>> split_range(std::string_view text);
// "WxH" as a window size in pixels; nullopt unless both sides are whole numbers in 160..8192.
std::optional<std::pair<int, int>> split_size(std::string_view text);

// Every option the client knows, with the group of the game that reads it.
struct OptionInfo {
  std::string_view name;
  std::string_view group;  // "frontend", "display", "world", "nettest", "dev"
};
std::span<const OptionInfo> known_options();
// What --help prints: every known option by group, and the server's own options.
std::string client_usage();

// Where the client goes after start-up; the first row of this order whose option is given wins.
enum class StartMode { Creator, World, NetTest, SlotsTest, Select, ShotWorld, Login };
StartMode pick_start_mode(const CommandLine& cli);
std::string_view start_mode_name(StartMode m);

}  // namespace vo::shell
