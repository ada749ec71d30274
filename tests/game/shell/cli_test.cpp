/*
 * Checks how command-line text becomes options, numbers, developer values and the screen the
 * client starts on. Arguments are parsed into an ordered list of name and value pairs; bad values
 * can then be removed from it and unknown names reported, and the start mode is picked from what
 * remains. Because removal changes that choice, refusing bad values has to come before picking the
 * mode. The tests run in memory on tables of cases, with no window or server.
 */
#include <gtest/gtest.h>

#include "game/shell/cli.h"

using namespace vo::shell;

namespace {
// Copies the literals into owned strings, the form CommandLine::parse takes, so short cases can be
// written inline.
CommandLine parse(std::initializer_list<const char*> args) {
  std::vector<std::string> v(args.begin(), args.end());
  return CommandLine::parse(v);
}
}  // namespace

TEST(CommandLine, ParsesUserArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> want;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--shot=/tmp/a.png"}, {{"shot", "/tmp/a.png"}}},
      {{"--select"}, {{"select", "1"}}},
      {{"class=arcanista"}, {{"class", "arcanista"}}},         // no dashes names the option too
      {{"--app="}, {{"app", ""}}},                               // trailing '=' gives empty
      {{"--gfx=a=b=c"}, {{"gfx", "a=b=c"}}},                     // value is all after the first '='
      {{"--hour=3", "--hour=9"}, {{"hour", "9"}}},               // later replaces earlier
      {{"----x=1"}, {{"--x", "1"}}},                             // only one leading "--" goes
      {{"--a=1", "--b", "--a=2"}, {{"a", "2"}, {"b", "1"}}},     // first position kept
  };
  for (const Case& c : cases) {
    CommandLine cl = CommandLine::parse(c.args);
    // Entries are compared in order as well as by content, which is what pins the position of a
    // repeated option. The first case has no arguments, hence the guard before args[0].
    EXPECT_EQ(cl.entries(), c.want) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(CommandLine, NumbersAreLenient) {
  struct Case {
    const char* text;
    double real;
    int whole;
  };
  // Leading digits count and the rest is dropped, so "7x" is 7. Whole numbers cut toward zero
  // (-3.9 gives -3) and stop at the largest int for 1e99. Hex, "nan" and "inf" give 0, although
  // strtod would accept them.
  const Case cases[] = {{"12", 12, 12},     {"2.5", 2.5, 2},   {"-3.9", -3.9, -3}, {"abc", 0, 0},
                        {"", 0, 0},         {"7x", 7, 7},      {"nan", 0, 0},      {"inf", 0, 0},
                        {"1e99", 1e99, 2147483647}, {"0x10", 0, 0}, {" -0X1p4", 0, 0},
                        {"  8", 8, 8}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(to_real(c.text), c.real) << c.text;
    EXPECT_EQ(to_whole(c.text), c.whole) << c.text;
  }
  CommandLine cl = parse({"--delay=abc", "--zoom=20"});
  EXPECT_EQ(cl.real("delay", 4.0), 0.0);  // present but not a number: 0
  EXPECT_EQ(cl.real("hour", 4.0), 4.0);   // absent: the fallback
  EXPECT_EQ(cl.whole("zoom"), 20);
}

TEST(CommandLine, RefusesValuesThatWouldCrashOrIndexPastATable) {
  struct Case {
    const char* arg;
    bool kept;
  };
  // Pairs of rows mark the edges: floor 3 stays and 4 goes, gear 5 stays and 6 goes, castat runs
  // from -1 to 3. "abc" reads as 0, so daylen refuses it just as it refuses 0. A negative value is
  // not wrong in itself: level and hour keep theirs.
  const Case cases[] = {
      {"--daylen=0", false},     {"--daylen=-5", false},   {"--daylen=abc", false},
      {"--daylen=600", true},    {"--zoom=0", false},      {"--zoom=12.5", true},
      {"--class=mago", false},   {"--class=sombra", true}, {"--create=x", false},
      {"--selclass=clerigo", true}, {"--floor=4", false},  {"--floor=3", true},
      {"--floor=-1", false},     {"--deep=9", false},      {"--gear=6", false},
      {"--gear=5", true},        {"--outfit=5", false},    {"--outfit=4", true},
      {"--castat=4", false},     {"--castat=-1", true},    {"--castat=3", true},
      {"--ctab=7", false},       {"--uiscale=0", false},   {"--tablet=0.85", true},
      {"--level=-3", true},      {"--hour=-2", true},
  };
  for (const Case& c : cases) {
    CommandLine cl = parse({c.arg});
    // The name is taken before the refusal, since a refused option leaves the list and front()
    // would then have no entry to read.
    std::string name = cl.entries().front().first;
    auto lines = cl.refuse_bad_values();
    EXPECT_EQ(cl.has(name), c.kept) << c.arg;
    if (c.kept) {
      EXPECT_TRUE(lines.empty()) << c.arg;
    } else {
      // A refusal gives exactly one line, and that line names the option so the user can see which
      // argument was dropped.
      ASSERT_EQ(lines.size(), 1u) << c.arg;
      EXPECT_NE(lines[0].find("--" + name + "="), std::string::npos) << lines[0];
    }
  }
}

TEST(CommandLine, EveryOptionOfTheTableIsKnown) {
  const char* all[] = {"create", "class", "slotstest", "select", "login", "shot", "delay",
                       "selclass", "app", "ctab", "gfx", "uiscale", "tablet", "hud", "nohud",
                       "hudoff", "nolabels", "showload", "loadhold", "demo", "yaw", "hour", "daylen", "zoom",
                       "novox", "start", "deep", "floor", "sevent", "side", "level", "at",
                       "nettest", "online", "markettest", "gold", "loot", "castat", "combostep",
                       "gear", "spec", "ether", "forgedemo", "profdemo", "mounttest", "shoptest",
                       "taptest", "housetest", "forttest", "pvptest", "mythictest", "party",
                       "weather", "auctiontest", "outfit", "open", "way", "tfill", "passxp",
                       "boxgo", "perf", "framelog"};
  CommandLine cl;
  // The value is "1" throughout, even where it would be refused, because unknown_options is asked
  // only about names. A name dropped from the table would show up here.
  for (const char* a : all) cl.set(a, "1");
  EXPECT_TRUE(cl.unknown_options().empty());
  // A misspelt "shot" is still stored, and it is reported on its own among all the known names.
  cl.set("shto", "x");
  auto unknown = cl.unknown_options();
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_NE(unknown[0].find("--shto"), std::string::npos);
}

TEST(CommandLine, SplitsDeveloperValues) {
  std::vector<std::string> bad;
  // A piece needs a name before its colon: "aa" has no colon and ":2" has no name, so both go to
  // bad in the order met. The empty piece after the last comma is skipped without a report.
  auto pairs = split_pairs("res:3,aa,:2,grass:1,", &bad);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"res", "3"}, {"grass", "1"}}));
  EXPECT_EQ(bad, (std::vector<std::string>{"aa", ":2"}));
  EXPECT_EQ(split_xz("12.5,-40"), std::make_optional(std::make_pair(12.5, -40.0)));
  EXPECT_EQ(split_xz("12"), std::nullopt);
  EXPECT_EQ(split_range("3-7"), std::make_optional(std::make_pair(3, 7)));
  // The first minus is a sign and the second is the separator, so a split at the first "-" would
  // break this case.
  EXPECT_EQ(split_range("-2-4"), std::make_optional(std::make_pair(-2, 4)));
  EXPECT_EQ(split_range("5"), std::nullopt);
  EXPECT_EQ(split_size("800x480"), std::make_optional(std::make_pair(800, 480)));
  EXPECT_EQ(split_size("720x1280"), std::make_optional(std::make_pair(720, 1280)));
  // These fail for a missing side, a negative side, a side too small or too large, letters in
  // place of zeros, and a third part.
  for (const char* bad : {"800", "800x", "x480", "-800x480", "800x48", "99999x480", "8OOx480", "800x480x2"})
    EXPECT_EQ(split_size(bad), std::nullopt) << bad;
}

TEST(StartMode, FirstPresentRowDecides) {
  struct Case {
    std::vector<std::string> args;
    StartMode want;
  };
  // Most rows set an option against the next one in rank, so together they give the order: create,
  // class, nettest, slotstest, select, then shot. In the row with --login the winner comes last on
  // the command line, so rank decides and not position. Options such as delay and hour do not
  // affect the choice.
  const Case cases[] = {
      {{}, StartMode::Login},
      {{"--create=sombra", "--class=guardiao"}, StartMode::Creator},
      {{"--class=guardiao", "--nettest=a"}, StartMode::World},
      {{"--nettest=a", "--slotstest"}, StartMode::NetTest},
      {{"--slotstest", "--select"}, StartMode::SlotsTest},
      {{"--select", "--shot=/tmp/x.png"}, StartMode::Select},
      {{"--shot=/tmp/x.png"}, StartMode::ShotWorld},
      {{"--shot=/tmp/x.png", "--login"}, StartMode::Login},
      {{"--delay=2", "--hour=5"}, StartMode::Login},
  };
  for (const Case& c : cases) {
    CommandLine cl = CommandLine::parse(c.args);
    EXPECT_EQ(pick_start_mode(cl), c.want) << start_mode_name(pick_start_mode(cl));
  }
  // A refused class no longer picks the world; the screenshot default (guardiao) applies.
  CommandLine cl = parse({"--class=mago", "--shot=/tmp/x.png"});
  // Without this call the option would still be present and would select World, whatever its
  // value.
  cl.refuse_bad_values();
  EXPECT_EQ(pick_start_mode(cl), StartMode::ShotWorld);
}
