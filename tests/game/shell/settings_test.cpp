/*
 * Checks how Settings picks defaults for a device and how it loads, repairs and saves the option
 * file. The file holds option indexes in two sections, opcoes for the current set and seguras for
 * the last confirmed one, while estado carries the pending mark and the format version. A pending
 * save that is not confirmed makes the next load go back to seguras. The file tests play
 * successive starts of the game by building new Settings objects on the same path, so the order of
 * saves, confirms and loads matters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/config.h"
#include "core/files.h"
#include "game/shell/cli.h"
#include "game/shell/graphics_plan.h"
#include "game/shell/settings.h"
#include "temp_dir_test.h"

using namespace vo;
using namespace vo::shell;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t GiB = 1073741824ull;

// Takes fractional GiB so that tests can sit right on a tier limit. Screen size and dpi keep the
// DeviceInfo defaults, and the tablet test fills them in itself.
DeviceInfo phone(double gib, int cores) {
  DeviceInfo d;
  d.mobile = true;
  d.mem_bytes = uint64_t(gib * double(GiB));
  d.cores = cores;
  return d;
}

class SettingsFile : public TempDirTest {
 protected:
  // The base SetUp runs first because file_ is built from dir_. Only the path is formed here, so a
  // test begins without an option file until it writes or saves one.
  void SetUp() override {
    TempDirTest::SetUp();
    file_ = dir_ / "opcoes.cfg";
  }
  void write(const std::string& text) { ASSERT_TRUE(files::write_atomic(file_, text)); }
  // Uses EXPECT because the fatal gtest assertions compile only in functions that return void.
  // After a failed load the test goes on with whatever c holds.
  ConfigFile read() {
    ConfigFile c;
    EXPECT_TRUE(c.load(file_));
    return c;
  }
  fs::path file_;
};

}  // namespace

TEST(SettingsDevice, TiersAndTablets) {
  struct Tier {
    DeviceInfo dev;
    int tier;
  };
  DeviceInfo desktop;
  desktop.cores = 2;
  desktop.mem_bytes = 1 * GiB;
  // The desktop is tier 2 even with 2 cores and 1 GiB. On phones 3 or 4 cores give tier 0 whatever
  // the memory, 3.5 GiB is still tier 0, and 6.5 GiB is enough for tier 2 where 6.4 is not. A
  // memory size of 0 does not count as little memory: with 8 cores it gives tier 2.
  const Tier tiers[] = {
      {desktop, 2},          {phone(8, 4), 0}, {phone(0, 8), 2}, {phone(4.0, 8), 1},
      {phone(3.5, 8), 0},    {phone(6.5, 8), 2}, {phone(6.4, 6), 1}, {phone(0, 3), 0},
  };
  for (const Tier& t : tiers) EXPECT_EQ(Settings(t.dev).device_tier(), t.tier) << t.dev.mem_bytes;

  struct Tab {
    double inches;
    bool mobile;
    bool tablet;
    double scale;
  };
  // Both limits belong to the larger class: 7.0 inches is already a tablet and 9.0 already takes
  // the 0.75 scale. A large screen that is not mobile is no tablet, and neither is a phone whose
  // dpi is 0.
  const Tab tabs[] = {{6.9, true, false, 1.0}, {7.0, true, true, 0.85}, {8.5, true, true, 0.85},
                      {9.0, true, true, 0.75}, {12.0, false, false, 1.0}, {0.0, true, false, 1.0}};
  for (const Tab& t : tabs) {
    DeviceInfo d = phone(8, 8);
    d.mobile = t.mobile;
    // 3:4 screens at 100 dots per inch: the diagonal is exactly inches x 100 pixels.
    d.screen_w = int(t.inches * 60), d.screen_h = int(t.inches * 80);
    d.dpi = t.inches > 0 ? 100.0 : 0.0;
    Settings s(d);
    EXPECT_EQ(s.is_tablet(), t.tablet) << t.inches;
    EXPECT_DOUBLE_EQ(s.tablet_scale(), t.scale) << t.inches;
    // Tablets start at ui index 0, unlike the other phones in the next test, which start at 1.
    if (t.tablet) {
      EXPECT_EQ(s.defaults().find("ui")->as_int(), 0);
    }
  }
}

TEST(SettingsDevice, DefaultsAndPhoneLists) {
  struct Row {
    const char* id;
    int desk, t0, t1, t2;
  };
  // Columns are the desktop and then phone tiers 0, 1 and 2, all as indexes into that device's own
  // list. For outline, index 0 means on, so the 1 on weak phones turns it off.
  const Row rows[] = {{"res", 1, 0, 1, 1},     {"aa", 0, 0, 1, 1},      {"shadows", 2, 0, 0, 1},
                      {"grass", 3, 0, 1, 2},   {"dist", 1, 0, 0, 1},    {"lights", 1, 0, 0, 1},
                      {"outline", 0, 1, 1, 0}, {"fps", 3, 0, 0, 1},     {"ui", 0, 1, 1, 1},
                      {"vol_music", 3, 3, 3, 3}, {"vol_sfx", 4, 4, 4, 4}};
  // Must stay in the order of the Row columns, since the loop pairs devs[c] with want[c]. The 2, 4
  // and 8 GiB phones stand for tiers 0, 1 and 2.
  const Settings devs[] = {Settings(DeviceInfo{}), Settings(phone(2, 8)), Settings(phone(4, 8)),
                           Settings(phone(8, 8))};
  for (const Row& r : rows) {
    int want[] = {r.desk, r.t0, r.t1, r.t2};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(devs[c].defaults().find(r.id)->as_int(), want[c]) << r.id << c;
  }
  EXPECT_EQ(devs[0].option("res").values.size(), 4u);
  EXPECT_EQ(devs[3].option("aa").values.size(), 2u);
  // The same index can mean another value on another device: shadows index 1 is 1024 here, and the
  // desktop default at index 2 is 4096.
  EXPECT_EQ(devs[3].option("shadows").values.at(1).as_int(), 1024);
  EXPECT_DOUBLE_EQ(devs[3].option("res").values.at(2).as_real(), 0.6);
  EXPECT_TRUE(devs[0].option("nada").empty());

  // A preset index past the end of a phone list reads as its last value.
  Settings s(phone(8, 8), fs::temp_directory_path() / "volmir_never_written.cfg");
  s.load_all();
  s.apply_preset(presets()[3]);
  EXPECT_EQ(s.get_v("aa").as_text(), "fxaa");
  EXPECT_EQ(s.label("aa"), "FXAA");
  EXPECT_EQ(s.get_v("style").as_text(), "pix");  // presets leave style alone
  // A negative index is held at the low end, which is 30 for fps.
  s.set_index("fps", -4);
  EXPECT_EQ(s.get_v("fps").as_int(), 30);
}

TEST_F(SettingsFile, NoFileGivesDesktopDefaultsAndWritesNothing) {
  Settings s(DeviceInfo{}, file_);
  // These are the values behind the desktop default indexes: res 1 is 0.5, shadows 2 is 4096,
  // grass 3 is 1.0, fps 3 is 120.
  EXPECT_DOUBLE_EQ(s.get_v("res").as_real(), 0.5);  // reading loads first
  EXPECT_EQ(s.get_v("aa").as_text(), "off");
  EXPECT_EQ(s.get_v("shadows").as_int(), 4096);
  EXPECT_DOUBLE_EQ(s.get_v("grass").as_real(), 1.0);
  EXPECT_EQ(s.get_v("dist").as_int(), 3);
  EXPECT_FALSE(s.few_lights());
  EXPECT_TRUE(s.get_v("outline").as_bool());
  EXPECT_EQ(s.get_v("fps").as_int(), 120);
  EXPECT_DOUBLE_EQ(s.get_v("ui").as_real(), 1.0);
  EXPECT_DOUBLE_EQ(s.get_v("vol_music").as_real(), 0.75);
  EXPECT_FALSE(s.recovered());
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(SettingsFile, PendingFallsBackToTheSafeSetAndSettles) {
  Settings s(DeviceInfo{}, file_);
  s.load_all();
  s.set_index("aa", 3);
  ASSERT_TRUE(s.save_all());
  // Makes the set just saved the safe one. Without this step seguras would not hold aa at 3, and
  // the fallback below would have no msaa4 to return to.
  ASSERT_TRUE(s.confirm());  // safe: msaa4
  s.set_index("aa", 2);
  s.set_index("res", 3);
  ASSERT_TRUE(s.save_all(true));  // pending: msaa2 at full resolution, never confirmed
  ConfigFile pending = read();
  EXPECT_TRUE(pending.get("estado", "pendente").as_bool());
  EXPECT_EQ(pending.get("opcoes", "aa").as_int(), 2);
  EXPECT_EQ(pending.get("seguras", "aa").as_int(), 3);

  // Stands for the next start after a run that did not confirm. It finds pendente set and takes
  // the whole safe set, so res returns to 0.5, its value at the time of the confirm, along with
  // aa.
  Settings next(DeviceInfo{}, file_);
  next.load_all();
  EXPECT_TRUE(next.recovered());
  EXPECT_EQ(next.get_v("aa").as_text(), "msaa4");
  EXPECT_DOUBLE_EQ(next.get_v("res").as_real(), 0.5);
  ConfigFile settled = read();
  EXPECT_FALSE(settled.get("estado", "pendente").as_bool(true));
  EXPECT_EQ(settled.get("estado", "versao").as_int(), 2);
  for (const auto& o : option_table())
    EXPECT_EQ(settled.get("opcoes", o.id), settled.get("seguras", o.id)) << o.id;

  // The load above cleared the mark and made both sections equal, so a fallback is reported once
  // and not on each later start.
  Settings third(DeviceInfo{}, file_);
  third.load_all();
  EXPECT_FALSE(third.recovered());
}

TEST_F(SettingsFile, SafeSectionMissingAnOptionGivesItsDefault) {
  // The gap in seguras is filled from the defaults, not from opcoes: shadows comes out as 2,
  // although the pending set asked for 0.
  write("[opcoes]\nres=3\nshadows=0\n[seguras]\nres=2\n[estado]\npendente=true\nversao=2\n");
  Settings s(DeviceInfo{}, file_);
  s.load_all();
  EXPECT_TRUE(s.recovered());
  EXPECT_EQ(s.index("res"), 2);
  EXPECT_EQ(s.index("shadows"), 2);
}

TEST_F(SettingsFile, VersionOneUpgradeAndClamping) {
  struct Case {
    const char* file;
    DeviceInfo dev;
    std::vector<std::pair<const char*, int>> want;
  };
  // A file without versao is read as version 1 and goes through the upgrade; cases with versao=2
  // skip it. On the weak phone the reset wins over the grass step, so a stored 1 ends as 0 and not
  // 2. Text where a number belongs gives the default, as with grass at 3.
  const Case cases[] = {
      // Grass moved one place up; without an entry the default stands.
      {"[opcoes]\ngrass=2\nres=3\n", DeviceInfo{}, {{"grass", 3}, {"res", 3}}},
      {"[opcoes]\nres=0\n", DeviceInfo{}, {{"grass", 3}, {"res", 0}}},
      // Weak phones go back to their graphics defaults; volumes and ui stay.
      {"[opcoes]\nres=3\naa=1\nfps=1\nvol_music=1\nui=3\ngrass=1\n", phone(2, 8),
       {{"res", 0}, {"aa", 0}, {"fps", 0}, {"grass", 0}, {"vol_music", 1}, {"ui", 3}}},
      {"[opcoes]\nres=3\nvol_music=1\n", phone(8, 8), {{"res", 3}, {"vol_music", 1}}},
      // Indexes past a device's list are clamped on load.
      {"[opcoes]\naa=3\nfps=9\n[estado]\nversao=2\n", phone(8, 8), {{"aa", 1}, {"fps", 1}}},
      {"[opcoes]\nshadows=-2\ngrass=\"muito\"\n[estado]\nversao=2\n", DeviceInfo{},
       {{"shadows", 0}, {"grass", 3}}},
  };
  for (const Case& c : cases) {
    // Each case needs the file written anew, because loading an old one rewrites it.
    write(c.file);
    Settings s(c.dev, file_);
    s.load_all();
    for (const auto& [id, i] : c.want) EXPECT_EQ(s.index(id), i) << c.file << " " << id;
    EXPECT_FALSE(s.recovered());
  }
  // An old file is rewritten at version 2, settled, with both sections equal.
  write("[opcoes]\ngrass=1\n");
  Settings s(DeviceInfo{}, file_);
  s.load_all();
  ConfigFile c = read();
  EXPECT_EQ(c.get("estado", "versao").as_int(), 2);
  EXPECT_EQ(c.get("opcoes", "grass").as_int(), 2);
  EXPECT_EQ(c.get("seguras", "grass").as_int(), 2);
  // Loading again does not add the step twice.
  Settings again(DeviceInfo{}, file_);
  again.load_all();
  EXPECT_EQ(again.index("grass"), 2);
}

TEST_F(SettingsFile, SaveKeepsTheSafeSectionAndUnreadableFilesAreKeptAside) {
  // Leaves out opcoes, so only the safe res is stored. The pending save must add the new res of 3
  // beside it and leave the 0 in place.
  write("[seguras]\nres=0\n[estado]\nversao=2\n");
  Settings s(DeviceInfo{}, file_);
  s.load_all();
  s.set_index("res", 3);
  ASSERT_TRUE(s.save_all(true));
  ConfigFile c = read();
  EXPECT_EQ(c.get("seguras", "res").as_int(), 0);
  EXPECT_EQ(c.get("opcoes", "res").as_int(), 3);
  EXPECT_TRUE(c.get("estado", "pendente").as_bool());

  // The section header lacks its closing bracket, so the file cannot be read and res falls back to
  // its desktop default of 1.
  write("[opcoes\nres=\x01\x02 garbage\n");
  Settings bad(DeviceInfo{}, file_);
  bad.load_all();
  EXPECT_EQ(bad.index("res"), 1);
  EXPECT_FALSE(fs::exists(file_));  // moved aside, not overwritten
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir_)) aside += e.path().filename().string().find(".bad") != std::string::npos;
  EXPECT_EQ(aside, 1);
}

TEST_F(SettingsFile, GfxOptionSetsIndexesInMemory) {
  Settings s(DeviceInfo{}, file_);
  s.load_all();
  CommandLine cl;
  // A bad piece does not stop the others: aa and res are set although two more pieces fail.
  cl.set("gfx", "aa:2,res:0,bogus,nada:1");
  auto lines = apply_gfx_option(s, cl);
  EXPECT_EQ(s.get_v("aa").as_text(), "msaa2");
  EXPECT_DOUBLE_EQ(s.get_v("res").as_real(), 0.35);
  EXPECT_EQ(lines.size(), 2u);  // the piece without ':' and the unknown option
  EXPECT_FALSE(fs::exists(file_));
  ASSERT_TRUE(s.save_all());  // a later save writes them like any other index
  EXPECT_EQ(read().get("opcoes", "aa").as_int(), 2);
}
