/*
 * Tests the text and file helpers: UTF-8 handling, atomic writes, the typed config format and the
 * rotating log. Tests that touch the disk each work in their own directory from temp_dir. Config
 * values are taken through text and through a saved file and must come back with the same types.
 * The log keeps global state, so its test opens, closes and restores the quiet flag in that order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/config.h"
#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"

namespace fs = std::filesystem;

namespace {
// The process id keeps parallel runs apart, and clearing first removes what an earlier process
// with the same id may have left.
fs::path temp_dir(const char* name) {
  fs::path d = fs::temp_directory_path() / ("volmir_core_" + std::string(name) + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
}  // namespace

TEST(Utf8, CaseTrimLengthCut) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"Ação", "ação", "AÇÃO"},
      {"ÉGUA Ñ ü", "égua ñ ü", "ÉGUA Ñ Ü"},
      {"ÀÁÂÃÇÉÊÍÓÔÕÚ", "àáâãçéêíóôõú", "ÀÁÂÃÇÉÊÍÓÔÕÚ"},
      {"abc123_", "abc123_", "ABC123_"},
      {"Œuvre", "œuvre", "ŒUVRE"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(vo::utf8::to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(vo::utf8::to_upper(c.in), c.upper) << c.in;
  }
  EXPECT_EQ(vo::utf8::trim("  \t olá \n"), "olá");
  EXPECT_EQ(vo::utf8::trim("   "), "");
  // Lengths and positions count code points, not bytes: "coração" has 7 code points in 9 bytes.
  EXPECT_EQ(vo::utf8::length("coração"), 7u);
  EXPECT_EQ(vo::utf8::cut("coração", 5), "coraç");
  EXPECT_EQ(vo::utf8::substr("ãbç", 1, 1), "b");
  EXPECT_EQ(vo::utf8::length("\xff\xfe"), 2u);  // invalid bytes count as one replacement each
  // 0xC3 opens a two-byte sequence, and its second byte is absent.
  EXPECT_FALSE(vo::utf8::valid("\xc3"));
  EXPECT_TRUE(vo::utf8::valid("ção"));
  // The literals are split because a hex escape takes every hex digit that follows: "\x01b" would
  // be the single byte 0x1B. The pair C2 85 is the control character U+0085.
  EXPECT_EQ(vo::utf8::strip_control("a\x01" "b\nc\x7f\xc2\x85" "d"), "abcd");
  EXPECT_EQ(vo::utf8::strip_control("a\nb", true), "a\nb");
}

TEST(Files, AtomicWriteReplacesWholeFileWithMode) {
  fs::path d = temp_dir("files");
  fs::path f = d / "sub" / "a.json";
  // Only d exists so far, so the write has to create "sub" itself.
  ASSERT_TRUE(vo::files::write_atomic(f, std::string_view("first"), 0600));
  ASSERT_TRUE(vo::files::write_atomic(f, std::string_view("second"), 0600));
  EXPECT_EQ(*vo::files::read_text(f), "second");
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file may stay beside the target after the two writes.
  for (auto& e : fs::directory_iterator(d / "sub")) EXPECT_EQ(e.path().filename(), "a.json");
  // A folder where the file should be: the write fails, says why, and nothing is replaced.
  std::string err;
  EXPECT_FALSE(vo::files::write_atomic(d / "sub", std::string_view("x"), 0644, &err));
  EXPECT_FALSE(err.empty());
  auto aside = vo::files::keep_aside(f);
  ASSERT_TRUE(aside);
  EXPECT_FALSE(fs::exists(f));
  EXPECT_EQ(*vo::files::read_text(*aside), "second");
  // A file that cannot be read gives no value, which differs from an empty text.
  EXPECT_FALSE(vo::files::read_text(d / "none"));
}

TEST(ConfigFile, TypedValuesRoundTrip) {
  vo::ConfigFile c;
  c.set("opcoes", "versao", 2);
  c.set("opcoes", "escala", 0.5);
  c.set("opcoes", "inteiro_real", 3.0);
  // Quotes, a backslash and a line break have to be escaped, or the value would break the
  // line-based format.
  c.set("opcoes", "nome", "Conta \"x\" \\ ção\nfim");
  c.set("opcoes", "ligado", true);
  c.set("estado", "lista", vo::Value::list({1, 2.5, "a"}));
  c.set("estado", "ponto", glm::vec3(1, -2, 3.5f));
  std::string text = c.to_text();
  vo::ConfigFile d;
  ASSERT_TRUE(d.parse(text)) << text;
  for (auto sec : {"opcoes", "estado"})
    for (auto& k : c.keys(sec)) {
      EXPECT_EQ(d.get(sec, k), c.get(sec, k)) << sec << "." << k;
      // The type is checked too, so that 3.0 does not come back as the integer 3.
      EXPECT_EQ(d.get(sec, k).type(), c.get(sec, k).type()) << sec << "." << k;
    }
  EXPECT_EQ(d.sections(), (std::vector<std::string>{"opcoes", "estado"}));
  EXPECT_EQ(d.get("x", "y", 7).as_int(), 7);
  fs::path f = temp_dir("config") / "opcoes.cfg";
  ASSERT_TRUE(c.save(f));
  vo::ConfigFile e;
  ASSERT_TRUE(e.load(f));
  EXPECT_EQ(e.to_text(), text);
  vo::ConfigFile bad;
  EXPECT_FALSE(bad.parse("[a]\nsem_igual\nb=1\nc=\"aberto\n"));
  EXPECT_EQ(bad.get("a", "b").as_int(), 1);  // good lines are still read
}

TEST(Log, KeepsCurrentAndDatedEarlierLogs) {
  fs::path d = temp_dir("log");
  vo::log::set_quiet(true);
  // Each open sets the previous log aside, keeping two: after runs 0 to 3, run 3 is current, runs
  // 2 and 1 are the earlier ones, newest first, and run 0 is gone.
  for (int run = 0; run < 4; ++run) {
    vo::log::open(d, "volmir", 2);
    vo::log::printf("run %d", run);
    // Distinct dated names need distinct modification times.
    fs::last_write_time(vo::log::current_file(), fs::file_time_type::clock::now() - std::chrono::hours(10 - run));
  }
  vo::log::close();
  vo::log::set_quiet(false);
  EXPECT_EQ(*vo::files::read_text(d / "logs" / "volmir.log"), "run 3\n");
  auto earlier = vo::log::earlier_files();
  ASSERT_EQ(earlier.size(), 2u);
  EXPECT_EQ(*vo::files::read_text(earlier[0]), "run 2\n");
  EXPECT_EQ(vo::format("%d-%s-%.2f", 3, "x", 1.5), "3-x-1.50");
  // Long output must not be cut at some fixed buffer size.
  EXPECT_EQ(vo::format("%s", std::string(2000, 'a').c_str()).size(), 2000u);
}
