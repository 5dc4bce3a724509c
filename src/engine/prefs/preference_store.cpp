#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace ph {
namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 500;  // another instance holding the file: wait a little, then report
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

[[noreturn]] void fail_at(const fs::path& path, std::string_view reason) {
    std::string msg = "preference store ";
    msg += path.string();
    msg += ": ";
    msg += reason;
    throw PrefsError(msg);
}

std::string sqlite_reason(sqlite3* db) {
    std::string reason = db ? sqlite3_errmsg(db) : "no database connection";
    if (db) {
        // "unable to open database file" alone does not say why.
        const int code = sqlite3_errcode(db) & 0xff;
        const int sys = sqlite3_system_errno(db);
        if (sys != 0 && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR)) {
            reason += " (";
            reason += std::strerror(sys);
            reason += ")";
        }
    }
    return reason;
}

std::string quoted(std::string_view key) {
    constexpr size_t kMax = 64;
    std::string out = "'";
    out += key.substr(0, kMax);
    if (key.size() > kMax) out += "...";
    out += "'";
    return out;
}

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        if (stmt) sqlite3_reset(stmt);
    }
};

// Runs a query during open, returning its rows as text; throws with the path on error.
std::vector<std::vector<std::string>> query(sqlite3* db, const fs::path& path, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) fail_at(path, sqlite_reason(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    std::vector<std::vector<std::string>> rows;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail_at(path, sqlite_reason(db));
        auto& row = rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(raw); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
            row.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(raw, c))) : std::string());
        }
    }
    return rows;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Reads only: the file may be anything, and must stay as it is if it is not ours.
// Returns true if the file holds no schema yet and needs ours.
bool validate(sqlite3* db, const fs::path& path) {
    // Also the first read of the header, which rejects a non-database.
    const auto check = query(db, path, "PRAGMA quick_check(1)");
    if (check.empty() || check[0].empty()) fail_at(path, "integrity check returned nothing");
    if (check[0][0] != "ok") fail_at(path, "database disk image is malformed (" + check[0][0] + ")");

    const int version = std::atoi(query(db, path, "PRAGMA user_version").at(0).at(0).c_str());
    if (version > kSchemaVersion)
        fail_at(path, "written by a newer version of the game (schema " + std::to_string(version) + ", this build reads " +
                          std::to_string(kSchemaVersion) + ")");

    bool has_prefs = false;
    for (const auto& row : query(db, path, "SELECT type, name FROM sqlite_master")) {
        const std::string& type = row.at(0);
        const std::string& name = row.at(1);
        if (name.rfind("sqlite_", 0) == 0) continue;  // SQLite's own bookkeeping
        if (type == "table" && name == "prefs") {
            has_prefs = true;
            continue;
        }
        fail_at(path, "not a preference store (holds " + type + " '" + name + "')");
    }
    if (!has_prefs) return true;

    // cid, name, type, notnull, dflt_value, pk. The value column must have no affinity so
    // that ints and strings keep their type ("12" stays text).
    const auto columns = query(db, path, "PRAGMA table_info(prefs)");
    const bool shape_ok = columns.size() == 2 && columns[0].at(1) == "key" && iequals(columns[0].at(2), "TEXT") &&
                          columns[0].at(5) == "1" && columns[1].at(1) == "value" && columns[1].at(2).empty() &&
                          columns[1].at(5) == "0";
    if (!shape_ok) fail_at(path, "table 'prefs' has the wrong shape (expected columns: key TEXT PRIMARY KEY, value)");
    return false;
}

uint32_t big_endian(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// SQLite reads a file too short for its header as an empty database, and the missing end of a
// cut-off file as zeros; either would pass for a store and lose somebody's progress. Only reads.
std::string damaged_file_reason(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0) return "";  // new, or not a file (reported by the open)
    constexpr size_t kHeader = 100;
    if (size < kHeader) return "file is not a database (" + std::to_string(size) + " bytes, too short for one)";
    unsigned char h[kHeader];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    const size_t got = std::fread(h, 1, kHeader, f);
    std::fclose(f);
    if (got != kHeader) return "cannot read its header";
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return "";  // not a database at all: SQLite says so
    uint32_t page = big_endian(h + 16, 2);
    if (page == 1) page = 65536;
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return "database disk image is malformed (page size " + std::to_string(page) + ")";
    if (size % page != 0)
        return "database disk image is malformed: cut off (" + std::to_string(size) + " bytes is not a whole number of " +
               std::to_string(page) + "-byte pages)";
    // The page count in the header is valid when its change counter matches (bytes 24 and 92).
    const uint64_t pages = big_endian(h + 28, 4);
    if (pages != 0 && big_endian(h + 24, 4) == big_endian(h + 92, 4) && pages * page > size)
        return "database disk image is malformed: cut off (" + std::to_string(size) + " bytes, its header says " +
               std::to_string(pages * page) + ")";
    return "";
}

}  // namespace

void PreferenceStore::DbCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void PreferenceStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

// One clock for every store of the process: a cache that remembers (store, mark) never mistakes
// a new store at a freed one's address for the old one.
static uint64_t next_write_mark() {
    static std::atomic<uint64_t> clock{0};
    return ++clock;
}

PreferenceStore::PreferenceStore(fs::path path, std::unique_ptr<sqlite3, DbCloser> db)
    : path_(std::move(path)), db_(std::move(db)), writes_(next_write_mark()) {
    const auto prepare = [this](const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
            fail_at(path_, sqlite_reason(db_.get()));
        return Stmt(raw);
    };
    select_ = prepare("SELECT value FROM prefs WHERE key = ?1");
    upsert_ = prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    delete_all_ = prepare("DELETE FROM prefs");
}

PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file) {
    if (file.empty()) throw PrefsError("preference store: empty path");
    std::error_code ec;
    // Absolute so that messages say where, and so no name is taken for ":memory:".
    fs::path path = fs::absolute(file, ec);
    if (ec) path = file;

    const fs::path dir = path.parent_path();
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) fail_at(path, "cannot create directory " + dir.string() + ": " + ec.message());
    }
    if (fs::is_directory(path, ec)) fail_at(path, "is a directory");
    // Create it ourselves first: SQLite's own "unable to open" would hide why.
    if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        fail_at(path, std::string("cannot create file: ") + std::strerror(errno));
    }

    if (const std::string damaged = damaged_file_reason(path); !damaged.empty()) fail_at(path, damaged);

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) fail_at(path, sqlite_reason(raw));
    // Known before any read; checked first so that nothing, not even a -shm, is created.
    if (sqlite3_db_readonly(raw, "main") == 1) fail_at(path, "file is read-only");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    const bool fresh = validate(raw, path);

    // From here on the file is ours (or empty) and may be written.
    const auto mode = query(raw, path, "PRAGMA journal_mode = WAL");
    if (mode.empty() || mode[0].empty() || mode[0][0] != "wal")
        fail_at(path, "cannot switch to WAL journal mode (left in '" + (mode.empty() || mode[0].empty() ? "" : mode[0][0]) + "')");
    query(raw, path, "PRAGMA synchronous = NORMAL");
    query(raw, path, "PRAGMA journal_size_limit = 1048576");  // keep the -wal from staying large after a burst
    if (fresh) {
        static_assert(kSchemaVersion == 1, "kCreateSchema writes user_version 1");
        if (sqlite3_exec(raw, kCreateSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string reason = sqlite_reason(raw);
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            fail_at(path, "cannot create the prefs table: " + reason);
        }
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(path), std::move(db)));
}

void PreferenceStore::fail(const std::string& what) const { fail_at(path_, what + ": " + sqlite_reason(db_.get())); }

sqlite3_stmt* PreferenceStore::find(std::string_view key) const {
    sqlite3_stmt* stmt = select_.get();
    if (bind_text(stmt, 1, key) != SQLITE_OK) fail("cannot read key " + quoted(key));
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return stmt;
    if (rc == SQLITE_DONE) return nullptr;
    fail("cannot read key " + quoted(key));
}

int32_t PreferenceStore::get_int(std::string_view key) const {
    ResetOnExit reset{select_.get()};
    sqlite3_stmt* row = find(key);
    if (!row || sqlite3_column_type(row, 0) != SQLITE_INTEGER) return 0;
    const sqlite3_int64 v = sqlite3_column_int64(row, 0);
    // Only another tool could have stored a wider integer; it is not one of ours.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(v);
}

std::string PreferenceStore::get_string(std::string_view key) const {
    ResetOnExit reset{select_.get()};
    sqlite3_stmt* row = find(key);
    if (!row || sqlite3_column_type(row, 0) != SQLITE_TEXT) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    if (!text) fail("cannot read key " + quoted(key));  // out of memory
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
}

bool PreferenceStore::has_key(std::string_view key) const {
    ResetOnExit reset{select_.get()};
    return find(key) != nullptr;
}

void PreferenceStore::set_int(std::string_view key, int32_t value) {
    sqlite3_stmt* stmt = upsert_.get();
    ResetOnExit reset{stmt};
    if (bind_text(stmt, 1, key) != SQLITE_OK || sqlite3_bind_int(stmt, 2, value) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_DONE)
        fail("cannot write key " + quoted(key));
    writes_ = next_write_mark();
}

void PreferenceStore::set_string(std::string_view key, std::string_view value) {
    sqlite3_stmt* stmt = upsert_.get();
    ResetOnExit reset{stmt};
    if (bind_text(stmt, 1, key) != SQLITE_OK || bind_text(stmt, 2, value) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE)
        fail("cannot write key " + quoted(key));
    writes_ = next_write_mark();
}

void PreferenceStore::delete_all() {
    ResetOnExit reset{delete_all_.get()};
    if (sqlite3_step(delete_all_.get()) != SQLITE_DONE) fail("cannot delete all keys");
    writes_ = next_write_mark();
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::entries() const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM prefs ORDER BY key", -1, &raw, nullptr) != SQLITE_OK)
        fail("cannot list the keys");
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    std::vector<std::pair<std::string, Value>> out;
    for (int rc = sqlite3_step(raw); rc != SQLITE_DONE; rc = sqlite3_step(raw)) {
        if (rc != SQLITE_ROW) fail("cannot list the keys");
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        std::string k = key ? std::string(key, static_cast<size_t>(sqlite3_column_bytes(raw, 0))) : std::string();
        if (sqlite3_column_type(raw, 1) == SQLITE_INTEGER) {
            out.emplace_back(std::move(k), static_cast<int32_t>(sqlite3_column_int64(raw, 1)));
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            out.emplace_back(std::move(k), text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(raw, 1))) : std::string());
        }
    }
    return out;
}

void PreferenceStore::save() { checkpoint(); }

void PreferenceStore::checkpoint() {
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy means another connection is checkpointing; the data is safe in the WAL meanwhile.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) fail("checkpoint failed");
}

fs::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "prankhouse";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/prankhouse";
    // No HOME (a bare service environment): ask the password database.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return fs::path(found->pw_dir) / ".local/share/prankhouse";
    throw PrefsError("preference store: cannot find a data directory (neither XDG_DATA_HOME nor HOME is set)");
}

}  // namespace ph
