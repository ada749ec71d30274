/*
 * Holds account records as JSON-like values in a sorted map, beside an index of lower-cased
 * character names and a table of selected slots. load fills the records and the names; later edits
 * change the records in place, and the caller then reports them through mark_dirty or write_soon,
 * since the editing methods set no flag themselves. service writes in the background once due_ is
 * set, while persist writes on the calling thread. The counters changes_, in_flight_changes_ and
 * written_ tell how far the file has caught up with memory.
 */
#include "game/net/server/accounts.h"

#include <chrono>

#include "core/files.h"
#include "core/utf8.h"
#include "core/value_json.h"
#include "game/net/protocol.h"

namespace vo::net {

AccountStore::AccountStore(std::filesystem::path file) : file_(std::move(file)) {}

// The running job uses this store and in_flight_ through pointers, so it must end before the
// members are destroyed.
AccountStore::~AccountStore() { writing_.wait(); }

// Running it again on a normalised account changes nothing, so character and put_character call it
// before they index the list. Afterwards "chars" has at least SLOTS entries, all dicts, and "slot"
// is an integer from 0 to SLOTS - 1.
void AccountStore::normalize(Value& account) {
  ValueDict& a = account.dict_mut();
  const Value* chars = a.find("chars");
  if (!chars || !chars->is_list()) {
    const Value* legacy = a.find("char");
    Value first = legacy && legacy->is_dict() ? *legacy : Value::dict();
    a.set(Value("chars"), Value::list({first, Value::dict(), Value::dict()}));
  }
  ValueList& list = a["chars"].list_mut();
  for (auto& c : list)
    if (!c.is_dict()) c = Value::dict();
  while (list.size() < size_t(SLOTS)) list.push_back(Value::dict());
  // Dropped even when "chars" was already a list; in that case the old record is not consulted.
  a.erase("char");
  const Value* slot = a.find("slot");
  if (!slot || !slot->is_int() || slot->as_int() < 0 || slot->as_int() >= SLOTS)
    a.set(Value("slot"), Value(0));
}

AccountStore::Load AccountStore::load(std::filesystem::path* aside) {
  accounts_.clear();
  foreign_.clear();
  current_.clear();
  name_owner_.clear();
  dirty_ = false;
  std::error_code ec;
  // Temporary files of writes a kill cut short: the renamed file is whole, these are not.
  const std::string stem = file_.filename().string() + ".tmp";
  // The error_code forms keep a missing or unreadable directory from throwing; the loop just ends.
  // The rfind at position 0 is a prefix test, so "accounts.json.tmp7" is removed and
  // "accounts.json" is kept.
  for (auto it = std::filesystem::directory_iterator(file_.parent_path(), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind(stem, 0) == 0) {
      std::error_code rm;
      std::filesystem::remove(it->path(), rm);
    }
  ec.clear();
  if (!std::filesystem::exists(file_, ec)) return Load::Missing;
  auto text = files::read_text(file_);
  std::optional<Value> doc;
  if (text) doc = parse_json_text(*text);
  // A failed read, broken JSON and a document that is not an object all end here. The file is
  // moved away before a later write can replace it.
  if (!doc || !doc->is_dict()) {
    auto moved = files::keep_aside(file_);
    if (aside && moved) *aside = *moved;
    return Load::Unreadable;
  }
  for (auto& [key, rec] : doc->as_dict()) {
    if (!key.is_text()) continue;
    if (!rec.is_dict()) {
      foreign_[key.as_text()] = rec;
      continue;
    }
    // dirty_ stays false, so bringing an old record to the current layout does not by itself ask
    // for a write.
    Value account = rec;
    normalize(account);
    const std::string& acc = key.as_text();
    for (auto& c : account.get("chars").as_list()) {
      std::string name = c.get_text("name");
      // If two records hold the same name in any letter case, the one read later owns it.
      if (!name.empty()) name_owner_[utf8::to_lower(name)] = acc;
    }
    accounts_[acc] = std::move(account);
  }
  return Load::Ok;
}

AccountStore::Snapshot AccountStore::snapshot() const {
  Snapshot doc;
  doc.reserve(foreign_.size() + accounts_.size());
  // An account wins over a foreign entry with the same key, so no key appears twice in the written
  // object.
  for (auto& [key, rec] : foreign_)
    if (!accounts_.count(key)) doc.emplace_back(key, rec);
  for (auto& [acc, rec] : accounts_) doc.emplace_back(acc, rec);
  return doc;
}

namespace {

// Compact JSON text of a value, as to_json_text writes it, appended to `out`. Texts of plain
// printable ASCII (every encoded save and economy state) are copied as they are; anything else
// goes through the JSON library, so the bytes are the same either way.
void append_json(const Value& v, std::string& out) {
  auto text = [&](const std::string& t) {
    // A single quote mark, backslash, control or non-ASCII byte sends the whole string to the
    // library: "Ana" is copied, "João" is not.
    for (unsigned char ch : t)
      if (ch < 0x20 || ch >= 0x7f || ch == '"' || ch == '\\') {
        out += to_json_text(Value(t));
        return;
      }
    out += '"';
    out += t;
    out += '"';
  };
  switch (v.type()) {
    case Value::Type::Text: return text(v.as_text());
    case Value::Type::List: {
      out += '[';
      bool first = true;
      for (auto& e : v.as_list()) {
        if (!first) out += ',';
        first = false;
        append_json(e, out);
      }
      out += ']';
      return;
    }
    case Value::Type::Dict: {
      out += '{';
      bool first = true;
      for (auto& [k, e] : v.as_dict()) {
        if (!first) out += ',';
        first = false;
        // JSON object keys must be strings, so an integer key 7 is written as "7".
        if (k.is_text()) text(k.as_text());
        else out += to_json_text(Value(k.is_int() ? std::to_string(k.as_int()) : k.to_text()));
        out += ':';
        append_json(e, out);
      }
      out += '}';
      return;
    }
    default: out += to_json_text(v);
  }
}

// An estimate used only to reserve memory; escapes can make the real text longer, which costs a
// regrowth. A dict with "gold" holding the text "5" counts 2 + (4 + 4) + (1 + 2) = 13, and its
// text takes 12 bytes.
size_t text_size(const Value& v) {
  if (v.is_text()) return v.as_text().size() + 2;
  size_t n = 2;
  if (v.is_list())
    for (auto& e : v.as_list()) n += text_size(e) + 1;
  else if (v.is_dict())
    for (auto& [k, e] : v.as_dict()) n += k.as_text().size() + 4 + text_size(e);
  else
    n += 24;
  return n;
}

}  // namespace

// Runs on the writer thread: reads the snapshot only, so no reference count changes there.
// The text is the compact JSON of one object, written entry by entry.
std::string AccountStore::write_file(const Snapshot& doc) const {
  size_t size = 2;
  for (auto& [key, rec] : doc) size += key.size() + 4 + text_size(rec);
  std::string text;
  text.reserve(size);
  text += '{';
  for (auto& [key, rec] : doc) {
    if (text.size() > 1) text += ',';
    append_json(Value(key), text);
    text += ':';
    append_json(rec, text);
  }
  text += '}';
  std::string err;
  // An empty result means success, so a failure that brings no message is reported as "?".
  if (!files::write_atomic(file_, text, 0600, &err)) return err.empty() ? "?" : err;
  return {};
}

// Gives nothing in three cases: no write was started, one is still running and wait is false, or
// the write succeeded.
std::optional<std::string> AccountStore::finish_write(bool wait) {
  if (!writing_.valid() || (!wait && !writing_.done())) return std::nullopt;
  std::string err;
  // An exception thrown inside the job surfaces in take and is treated like a write error.
  try {
    Written w = writing_.take();
    err = std::move(w.error);
    last_write_s_ = w.seconds;
  } catch (const std::exception& e) {
    err = e.what();
  }
  writing_ = {};
  in_flight_.clear();  // the last references to records changed meanwhile go here
  ++writes_done_;
  if (err.empty()) {
    // Credits only what the snapshot held: taken at change 7, with two more changes since,
    // written_ becomes 7 while changes_ is 9.
    written_ = in_flight_changes_;
    return std::nullopt;
  }
  dirty_ = true;
  return err;
}

std::optional<std::string> AccountStore::service() {
  // Taken in first, so a write that has just finished frees the writer for the next one in the
  // same call.
  auto failed = finish_write(false);
  if (due_ && !writing_.valid()) {
    if (!writer_) writer_ = std::make_unique<WorkerPool>(1);
    due_ = dirty_ = false;
    in_flight_ = snapshot();
    in_flight_changes_ = changes_;
    // The job reads the member itself. It stays untouched meanwhile, because a new snapshot needs
    // writing_ to be empty and finish_write clears it only after take.
    const Snapshot* doc = &in_flight_;
    writing_ = writer_->submit([this, doc] {
      const auto t0 = std::chrono::steady_clock::now();
      Written w{write_file(*doc)};
      w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      return w;
    });
  }
  return failed;
}

bool AccountStore::persist(std::string* error) {
  // An error of the earlier write is dropped here, as the full snapshot written next replaces its
  // result.
  finish_write(true);
  due_ = false;
  std::string err = write_file(snapshot());
  if (!err.empty()) {
    dirty_ = true;
    if (error) *error = err;
    return false;
  }
  dirty_ = false;
  written_ = changes_;
  return true;
}

Value* AccountStore::find(const std::string& acc) {
  auto it = accounts_.find(acc);
  return it == accounts_.end() ? nullptr : &it->second;
}

// Replaces a record already stored under this name without asking, and forgets its selected slot.
Value& AccountStore::create(const std::string& acc, const std::string& salt,
                            const std::string& verifier, double created, const std::string& email) {
  Value rec = Value::dict({{"salt", Value(salt)}, {"verifier", Value(verifier)},
                           {"created", Value(created)}});
  if (!email.empty()) rec["email"] = Value(email);
  rec["chars"] = Value::list({Value::dict(), Value::dict(), Value::dict()});
  rec["slot"] = Value(0);
  current_.erase(acc);
  return accounts_[acc] = std::move(rec);
}

Value AccountStore::slot_list(const std::string& acc) {
  Value out = Value::list();
  Value* a = find(acc);
  // An unknown account still gives SLOTS empty records.
  for (int i = 0; i < SLOTS; ++i) {
    Value* c = a ? character(acc, i) : nullptr;
    if (!c) {
      out.push(Value::dict());
      continue;
    }
    const Value& lvl = c->get("level");
    out.push(Value::dict({{"name", c->get("name")},
                          {"cls", c->get("cls")},
                          {"app", c->get("app")},
                          {"level", Value(lvl.is_number() ? lvl.as_int(1) : 1)}}));
  }
  return out;
}

// The pointer leads into the stored record, so edits through it change the account directly.
Value* AccountStore::character(const std::string& acc, int slot) {
  Value* a = find(acc);
  if (!a || slot < 0 || slot >= SLOTS) return nullptr;
  normalize(*a);
  Value& c = (*a)["chars"].list_mut()[size_t(slot)];
  if (!c.is_dict() || c.as_dict().empty()) return nullptr;
  return &c;
}

int AccountStore::current(const std::string& acc) const {
  auto it = current_.find(acc);
  return it == current_.end() ? -1 : it->second;
}

void AccountStore::set_current(const std::string& acc, int slot) {
  if (slot < 0) current_.erase(acc);
  else current_[acc] = slot;
}

Value* AccountStore::current_character(const std::string& acc) {
  int s = current(acc);
  return s < 0 ? nullptr : character(acc, s);
}

// Does nothing for an unknown account or slot. The name index is left alone, so the caller pairs
// this with own_name or release_name.
void AccountStore::put_character(const std::string& acc, int slot, Value record) {
  Value* a = find(acc);
  if (!a || slot < 0 || slot >= SLOTS) return;
  normalize(*a);
  (*a)["chars"].list_mut()[size_t(slot)] = std::move(record);
}

void AccountStore::clear_slot(const std::string& acc, int slot) { put_character(acc, slot, Value::dict()); }

bool AccountStore::name_taken(const std::string& name) const {
  return name_owner_.count(utf8::to_lower(name)) != 0;
}
void AccountStore::own_name(const std::string& name, const std::string& acc) {
  name_owner_[utf8::to_lower(name)] = acc;
}
void AccountStore::release_name(const std::string& name) { name_owner_.erase(utf8::to_lower(name)); }

}  // namespace vo::net
