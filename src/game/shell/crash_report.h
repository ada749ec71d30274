// The crash reporter: a flag file ("em_jogo.flag" in the data folder) is present while the client
// runs in the foreground; one found at start means the last run ended abruptly, and the tail of
// that run's log goes out as one JSON POST with the device facts and the options in force.
// The POST runs on its own thread with a 15 s time-out for the whole request; its outcome is
// not read or retried.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace vo::shell {

struct CrashFacts {
  std::string version;
  std::string model;     // device model
  std::string gpu;       // "<adapter> / <vendor>"
  std::string renderer;  // rendering method in use
  uint64_t mem_bytes = 0;
  int cores = 0;
  std::string os;        // operating-system version text
};

inline constexpr size_t kCrashLogChars = 9000;
inline constexpr int kCrashTimeoutSeconds = 15;

// The newest earlier log in `log_dir` (by name, ".log" files other than `current`), its last
// `max_chars` characters; "" when there is none or the folder cannot be read.
std::string previous_log_tail(const std::filesystem::path& log_dir,
                              const std::filesystem::path& current, size_t max_chars = kCrashLogChars);
// The report's JSON text, members in their fixed order.
std::string crash_report_body(const CrashFacts& facts, std::string_view settings_text,
                              std::string_view log);

// Crash endpoint: $VOLMIR_CRASH_URL when set, else http://<default server host>:8091/api/crash.
std::string crash_endpoint(std::string_view default_server);

// One POST in the background. The destructor waits for a finished request and leaves a running
// one to end with the process.
class BackgroundPost {
 public:
  BackgroundPost(std::string url, std::string body, int timeout_s = kCrashTimeoutSeconds);
  ~BackgroundPost();
  bool done() const { return state_->done.load(); }
  // HTTP status (0 when no answer), valid once done().
  int status() const { return state_->status.load(); }

 private:
  struct State {
    std::atomic<bool> done{false};
    std::atomic<int> status{0};
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
};

class CrashReporter {
 public:
  using Sender = std::function<void(const std::string& url, const std::string& body)>;
  struct Config {
    std::filesystem::path flag_file;    // em_jogo.flag
    std::filesystem::path log_dir;      // the "logs" folder
    std::filesystem::path current_log;  // this run's log, skipped
    std::string endpoint;
  };
  CrashReporter(Config cfg, CrashFacts facts, std::function<std::string()> settings_text, Sender send);
  ~CrashReporter();  // an orderly end: the flag goes

  // With no display (or a headless run) nothing is sent and no flag is written. Returns whether a
  // report was sent.
  bool start(bool headless);
  void on_pause();   // removes the flag
  void on_resume();  // writes it again
  void on_close();   // window close request: removes the flag
  bool flag_present() const;

  // The default sender: a BackgroundPost kept alive by `keep`.
  static Sender background_sender(std::unique_ptr<BackgroundPost>& keep);

 private:
  void write_flag();
  void remove_flag();
  Config cfg_;
  CrashFacts facts_;
  std::function<std::string()> settings_text_;
  Sender send_;
};

}  // namespace vo::shell
