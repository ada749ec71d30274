#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/files.h"
#include "game/shell/crash_report.h"
#include "temp_dir_test.h"

using namespace vo;
using namespace vo::shell;
namespace fs = std::filesystem;

namespace {
class CrashDir : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(dir_ / "logs");
  }
  void log(const std::string& name, const std::string& text) {
    ASSERT_TRUE(files::write_atomic(dir_ / "logs" / name, text));
  }
  CrashReporter::Config config() {
    return {dir_ / "em_jogo.flag", dir_ / "logs", dir_ / "logs" / "volmir.log", "http://127.0.0.1:9/api/crash"};
  }
};
}  // namespace

TEST_F(CrashDir, PreviousLogChoice) {
  EXPECT_EQ(previous_log_tail(dir_ / "nao_existe", "volmir.log"), "");
  EXPECT_EQ(previous_log_tail(dir_ / "logs", "volmir.log"), "");
  log("volmir.log", "current run");
  log("volmir_2026-12-30_10.00.00.log.txt", "not a log");
  EXPECT_EQ(previous_log_tail(dir_ / "logs", dir_ / "logs" / "volmir.log"), "");
  log("volmir_2026-12-29_23.59.59.log", "older");
  log("volmir_2026-12-30_08.15.00.log", "newest earlier");
  log("volmir_2026-12-30_07.00.00.log", "middle");
  EXPECT_EQ(previous_log_tail(dir_ / "logs", dir_ / "logs" / "volmir.log"), "newest earlier");

  // A long log gives its last 9000 characters, cut on a character boundary.
  std::string big(20000 - 2, 'a');
  big += "çé";  // two 2-byte characters at the end: 20000 characters
  big.replace(0, 2, "ã");
  log("volmir_2026-12-31_00.00.00.log", big);
  std::string tail = previous_log_tail(dir_ / "logs", dir_ / "logs" / "volmir.log");
  EXPECT_EQ(tail.size(), 9000u + 2);
  EXPECT_TRUE(tail.ends_with("çé"));
}

TEST(CrashReport, BodyHasItsMembersInOrder) {
  CrashFacts f{"0.1.0", "PC", "Mesa / Intel", "opengl3", 8ull * 1073741824ull + 107374182ull, 8, "Linux 6.1"};
  std::string body = crash_report_body(f, "{\"res\": 1}", "linha\n\xff fim");
  auto j = nlohmann::ordered_json::parse(body);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "model", "gpu", "renderer", "mem_gb", "cores",
                                            "android", "settings", "log"}));
  EXPECT_EQ(j["mem_gb"], "8.1");
  EXPECT_EQ(j["cores"], 8);
  EXPECT_EQ(j["gpu"], "Mesa / Intel");
  EXPECT_EQ(j["settings"], "{\"res\": 1}");
  EXPECT_TRUE(j["log"].get<std::string>().starts_with("linha\n"));  // bad bytes replaced, not fatal
}

TEST_F(CrashDir, FlagProtocol) {
  std::vector<std::string> sent;
  auto make = [&] {
    return std::make_unique<CrashReporter>(config(), CrashFacts{"0.1.0", "", "", "", 0, 1, ""}, [] { return std::string("{}"); },
                                           [&](const std::string& url, const std::string& body) {
                                             sent.push_back(url + " " + body);
                                           });
  };
  log("volmir_2026-12-30_08.15.00.log", "ultimas linhas");
  {
    auto r = make();
    EXPECT_FALSE(r->start(false));  // first start: no flag, nothing sent
    EXPECT_TRUE(r->flag_present());
    EXPECT_EQ(files::read_text(dir_ / "em_jogo.flag"), "0.1.0");
    r->on_pause();
    EXPECT_FALSE(r->flag_present());
    r->on_resume();
    EXPECT_TRUE(r->flag_present());
    // Killed in the foreground: the orderly end never runs, so the flag stays. The object is
    // freed here and the flag put back as the kill would have left it.
    const std::string left = files::read_text(dir_ / "em_jogo.flag").value_or("");
    r.reset();
    ASSERT_TRUE(files::write_atomic(dir_ / "em_jogo.flag", left));
  }
  EXPECT_TRUE(sent.empty());
  {
    auto r = make();
    EXPECT_TRUE(r->start(false));  // the flag was left: one report
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].starts_with("http://127.0.0.1:9/api/crash {"));
    EXPECT_NE(sent[0].find("ultimas linhas"), std::string::npos);
    EXPECT_TRUE(r->flag_present());  // written again right after
  }  // orderly end removes it
  EXPECT_FALSE(fs::exists(dir_ / "em_jogo.flag"));
  {
    auto r = make();
    EXPECT_FALSE(r->start(false));
    r->on_close();
    EXPECT_FALSE(r->flag_present());
  }
  // Headless: a left flag is neither reported nor written at start.
  ASSERT_TRUE(files::write_atomic(dir_ / "em_jogo.flag", std::string_view("x")));
  {
    auto r = make();
    EXPECT_FALSE(r->start(true));
  }
  EXPECT_EQ(sent.size(), 1u);
}

TEST(CrashReport, EndpointAndBackgroundPost) {
  unsetenv("VOLMIR_CRASH_URL");
  EXPECT_EQ(crash_endpoint("127.0.0.1:7272"), "http://127.0.0.1:8091/api/crash");
  EXPECT_EQ(crash_endpoint("jogo.exemplo.br"), "http://jogo.exemplo.br:8091/api/crash");
  EXPECT_EQ(crash_endpoint(""), "http://127.0.0.1:8091/api/crash");
  setenv("VOLMIR_CRASH_URL", "http://10.0.0.1:8080/api/crash", 1);
  EXPECT_EQ(crash_endpoint("127.0.0.1:7272"), "http://10.0.0.1:8080/api/crash");
  unsetenv("VOLMIR_CRASH_URL");

  // A refused connection ends the request quietly, off the calling thread.
  BackgroundPost post("http://127.0.0.1:1/api/crash", "{}", 2);
  for (int i = 0; i < 400 && !post.done(); ++i) usleep(10000);
  EXPECT_TRUE(post.done());
  EXPECT_EQ(post.status(), 0);
}

TEST(CrashReport, PostReachesALoopbackEndpoint) {
  httplib::Server srv;
  std::string body, type;
  srv.Post("/api/crash", [&](const httplib::Request& req, httplib::Response& res) {
    body = req.body;
    type = req.get_header_value("Content-Type");
    res.set_content("{}", "application/json");
  });
  int port = srv.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread t([&] { srv.listen_after_bind(); });
  const std::string report = crash_report_body(CrashFacts{"0.1.0", "PC", "", "", 0, 2, ""}, "{}", "fim");
  {
    BackgroundPost post("http://127.0.0.1:" + std::to_string(port) + "/api/crash", report);
    for (int i = 0; i < 500 && !post.done(); ++i) usleep(10000);
    EXPECT_TRUE(post.done());
    EXPECT_EQ(post.status(), 200);
  }
  srv.stop();
  t.join();
  EXPECT_EQ(body, report);
  EXPECT_EQ(type, "application/json");
}

TEST(CrashReport, TheTimeOutCoversTheWholeRequest) {
  // An endpoint that answers a byte at a time never lets a single read time out; the request
  // still ends once its time is up, long before the answer would be complete.
  httplib::Server srv;
  std::atomic<bool> sent_all{false};
  srv.Post("/api/crash", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      for (int i = 0; i < 20; ++i) {
        if (!sink.write("x", 1)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      sent_all = true;
      sink.done();
      return true;
    });
  });
  int port = srv.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread t([&] { srv.listen_after_bind(); });
  {
    BackgroundPost post("http://127.0.0.1:" + std::to_string(port) + "/api/crash", "{}", 1);
    while (!post.done() && !sent_all) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(post.done());
    EXPECT_FALSE(sent_all);
    EXPECT_EQ(post.status(), 0);
  }
  srv.stop();
  t.join();
}
