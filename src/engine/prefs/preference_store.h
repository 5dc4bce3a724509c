#pragma once
// Player preferences: typed key/value pairs in one SQLite file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ph {

inline constexpr const char* kPrefsFileName = "prefs.sqlite3";

// Any failure to open, read or write a store. The message reads
// "preference store <path>: <reason>".
class PrefsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::filesystem::path default_data_dir();  // $XDG_DATA_HOME/prankhouse, else $HOME/.local/share/prankhouse

// Each key holds either an int32 or a UTF-8 string and remembers which; writing the
// other type replaces it. Every set is its own autocommit in WAL mode, so it survives a
// killed process once it returns. A file that is not a sound store of ours is refused
// and left untouched. Not thread-safe: use a store from one thread at a time.
class PreferenceStore {
public:
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);  // creates dir and file if missing; throws PrefsError

    PreferenceStore(PreferenceStore&&) noexcept = default;
    PreferenceStore& operator=(PreferenceStore&&) noexcept = default;  // a moved-from store may only be destroyed or assigned
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    int32_t get_int(std::string_view key) const;                    // 0 if absent or a string
    void set_int(std::string_view key, int32_t value);              // throws PrefsError if the write fails
    std::string get_string(std::string_view key) const;             // "" if absent or an int
    void set_string(std::string_view key, std::string_view value);  // throws PrefsError if the write fails
    bool has_key(std::string_view key) const;                       // of either type
    void delete_all();                                              // removes every key
    using Value = std::variant<int32_t, std::string>;
    std::vector<std::pair<std::string, Value>> entries() const;     // every key and its value, by key
    uint64_t writes() const { return writes_; }                     // changes with every set or delete, unique in the process
    void save();       // flush point; sets are already durable, this folds the WAL into the file
    void checkpoint(); // passive WAL checkpoint, for calm moments such as scene loads
    const std::filesystem::path& path() const { return path_; }    // absolute

private:
    struct DbCloser {
        void operator()(sqlite3* db) const noexcept;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const noexcept;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    PreferenceStore(std::filesystem::path path, std::unique_ptr<sqlite3, DbCloser> db);
    [[noreturn]] void fail(const std::string& what) const;  // adds the path and SQLite's reason
    sqlite3_stmt* find(std::string_view key) const;  // stepped to its row, or nullptr if absent; reset by the caller

    std::filesystem::path path_;
    std::unique_ptr<sqlite3, DbCloser> db_;  // declared before the statements so it closes after them
    Stmt select_;
    Stmt upsert_;
    Stmt delete_all_;
    uint64_t writes_ = 0;
};

}  // namespace ph
