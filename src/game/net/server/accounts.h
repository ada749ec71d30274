// The server's accounts: every account and its three character slots, kept in memory and
// written whole to "accounts.json" (mode 0600) through a temporary file and a rename.
// Writes run on a writer thread of their own from a snapshot of the records: values share
// their storage on copy, so the snapshot costs one reference per account, and a change made
// while a write runs copies only the records it touches. Changes made during a write are
// gathered into the next one.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "platform/jobs/worker_pool.h"

namespace vo::net {

class AccountStore {
 public:
  enum class Load { Ok, Missing, Unreadable };

  explicit AccountStore(std::filesystem::path file = {});
  // Waits for a write still running.
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;
  void set_file(std::filesystem::path file) { file_ = std::move(file); }
  const std::filesystem::path& file() const { return file_; }

  // Reads the file and normalises every account. A file that is not a JSON object of
  // accounts is moved aside (its new path in `aside`) and nothing is loaded.
  Load load(std::filesystem::path* aside = nullptr);
  // Writes every account now on the calling thread, after any write still running (for a
  // clean stop); on failure the store stays dirty and `error` says why.
  bool persist(std::string* error = nullptr);
  bool dirty() const { return dirty_; }
  // A change the next timed write takes along.
  void mark_dirty() {
    dirty_ = true;
    ++changes_;
  }
  // A change that goes to the file as soon as the writer is free.
  void write_soon() {
    dirty_ = due_ = true;
    ++changes_;
  }
  // Changes counted so far, and how many of them the file holds.
  uint64_t changes() const { return changes_; }
  uint64_t written() const { return written_; }
  // Once a frame on the owning thread: takes in a finished write and, when a write is due and
  // none is running, hands a snapshot to the writer. Gives the error of a write that failed
  // since the last call (the store is then dirty again).
  std::optional<std::string> service();
  bool writing() const { return writing_.valid(); }
  // Finished background writes (for tools that check the writer's pace), and how long the last
  // one took, in seconds.
  uint64_t writes_done() const { return writes_done_; }
  double last_write_seconds() const { return last_write_s_; }

  size_t size() const { return accounts_.size(); }
  bool exists(const std::string& acc) const { return accounts_.count(acc) != 0; }
  // The account record (salt, verifier, created, email, chars, slot), or null.
  Value* find(const std::string& acc);
  Value& create(const std::string& acc, const std::string& salt, const std::string& verifier,
                double created, const std::string& email = {});

  // ---- character slots ----
  // The slot list as sent to clients: per slot an empty record or name, cls, app, level.
  Value slot_list(const std::string& acc);
  // The character record of a slot (a dict), or null for an empty or invalid slot.
  Value* character(const std::string& acc, int slot);
  // The current character's slot (-1 when none is selected); never written to the file.
  int current(const std::string& acc) const;
  void set_current(const std::string& acc, int slot);
  Value* current_character(const std::string& acc);
  void put_character(const std::string& acc, int slot, Value record);
  void clear_slot(const std::string& acc, int slot);

  // ---- unique character names (lower-case) ----
  bool name_taken(const std::string& name) const;
  void own_name(const std::string& name, const std::string& acc);
  void release_name(const std::string& name);

  // Brings an account to the current layout: a single "char" of the older layout becomes the
  // first slot, "chars" is filled up to three entries, the "char" field is dropped.
  static void normalize(Value& account);

 private:
  std::filesystem::path file_;
  std::map<std::string, Value> accounts_;
  // Entries of the file that are not account records: kept and written back unchanged.
  std::map<std::string, Value> foreign_;
  std::unordered_map<std::string, int> current_;
  std::unordered_map<std::string, std::string> name_owner_;
  bool dirty_ = false, due_ = false;
  // Every entry of the file in order; the snapshot being written is held here so that it is
  // released on the owning thread.
  using Snapshot = std::vector<std::pair<std::string, Value>>;
  Snapshot in_flight_;
  struct Written {
    std::string error;  // empty on success
    double seconds = 0.0;
  };
  TaskHandle<Written> writing_;
  std::unique_ptr<WorkerPool> writer_;
  uint64_t writes_done_ = 0;
  uint64_t changes_ = 0, written_ = 0, in_flight_changes_ = 0;
  double last_write_s_ = 0.0;

  Snapshot snapshot() const;
  std::string write_file(const Snapshot& doc) const;
  std::optional<std::string> finish_write(bool wait);
};

}  // namespace vo::net
