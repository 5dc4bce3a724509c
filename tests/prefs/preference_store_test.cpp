/*
 * Exercises PreferenceStore against real SQLite files, each test in a temporary directory of its
 * own. The fixture's open() gives a new store on the same path, so tests prove durability by
 * destroying one store and opening another. Where the store's own view is not enough, they use a
 * plain SQLite connection, a raw byte comparison or a forked child process. Bad files are
 * table-driven: each case builds one, and a shared test checks the error text and that the bytes
 * stay unchanged. The last fixture saves and restores environment variables, because the default
 * directory depends on them.
 */
#include "engine/prefs/preference_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <type_traits>

namespace fs = std::filesystem;
using ph::PreferenceStore;
using ph::PrefsError;
using testing::HasSubstr;

static_assert(!std::is_copy_constructible_v<PreferenceStore> && !std::is_copy_assignable_v<PreferenceStore>);
static_assert(std::is_nothrow_move_constructible_v<PreferenceStore> && std::is_nothrow_move_assignable_v<PreferenceStore>);

namespace {

// A file that cannot be opened reads as an empty string, so comparing two reads does not by itself
// prove that the file exists.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream's destructor flushes and closes the file before the
// function returns, so callers can open it at once.
void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a file with a plain connection, as another tool would.
void run_sql(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    // An ASSERT here leaves just this helper, not the calling test, which is why the helper must
    // return void.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // The message is copied out and the connection closed before the result is asserted, so a
    // failing statement leaks neither the error buffer nor the handle.
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// A real store with enough keys to span several pages, closed cleanly.
void make_store_file(const fs::path& p, int keys = 400) {
    // The local unique_ptr closes the store on return. The default 400 keys carry over 18,000
    // bytes of keys and values: key 27, for example, holds forty times 'b', since 27 % 26 is 1.
    auto store = PreferenceStore::open(p);
    for (int i = 0; i < keys; ++i) store->set_string("key " + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique suffix over the X's in place, so it needs a mutable buffer,
        // and dir_ can take the name only after the call.
        std::string tmpl = (fs::path(testing::TempDir()) / "ph_prefs_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ / ph::kPrefsFileName;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The caller owns the store. Used as a temporary, as in open()->set_int(...), it is destroyed
    // at the end of that statement, so the next open() is a genuine reopen.
    std::unique_ptr<PreferenceStore> open() { return PreferenceStore::open(file_); }

    fs::path dir_;
    // Tests may point this elsewhere before calling open(), but it should stay under dir_ so that
    // TearDown removes it.
    fs::path file_;
};

TEST_F(PrefsTest, AbsentKeysReadAsDefaults) {
    auto store = open();
    EXPECT_EQ(store->get_int("missing"), 0);
    EXPECT_EQ(store->get_string("missing"), "");
    EXPECT_FALSE(store->has_key("missing"));
    EXPECT_EQ(store->path(), file_);
}

TEST_F(PrefsTest, CreatesMissingParentDirectories) {
    file_ = dir_ / "a" / "b" / ph::kPrefsFileName;
    open()->set_int("x", 1);
    EXPECT_EQ(open()->get_int("x"), 1);
}

TEST_F(PrefsTest, KeyTakesTheTypeOfItsLastWrite) {
    auto store = open();
    store->set_int("k", 42);
    EXPECT_EQ(store->get_string("k"), "");  // an int is not readable as a string
    store->set_string("k", "42");
    // A read of the wrong type gives the same default as an absent key, 0 or "", rather than
    // throwing or converting.
    EXPECT_EQ(store->get_int("k"), 0);  // and digits stay text
    EXPECT_EQ(store->get_string("k"), "42");
    store->set_int("k", -7);
    EXPECT_EQ(store->get_int("k"), -7);
    EXPECT_EQ(store->get_string("k"), "");
    EXPECT_TRUE(store->has_key("k"));
}

TEST_F(PrefsTest, ValuesSurviveReopen) {
    {
        auto store = open();
        store->set_int("min", INT32_MIN);
        store->set_int("max", INT32_MAX);
        store->set_int("zero", 0);
        store->set_string("name", "Pat");
        store->set_string("empty", "");
        store->set_int("overwritten", 1);
        store->set_int("overwritten", 2);
    }
    auto store = open();
    EXPECT_EQ(store->get_int("min"), INT32_MIN);
    EXPECT_EQ(store->get_int("max"), INT32_MAX);
    // get_int returns 0 for an absent key too, so has_key is what shows that a stored zero is
    // kept. The same goes for the empty string below.
    EXPECT_TRUE(store->has_key("zero"));
    EXPECT_EQ(store->get_string("name"), "Pat");
    EXPECT_TRUE(store->has_key("empty"));
    EXPECT_EQ(store->get_int("overwritten"), 2);
}

TEST_F(PrefsTest, DeleteAllRemovesEveryKeyDurably) {
    {
        auto store = open();
        store->set_int("a", 1);
        store->set_string("b", "two");
        store->delete_all();
        EXPECT_FALSE(store->has_key("a"));
        EXPECT_FALSE(store->has_key("b"));
        store->set_int("after", 3);  // still usable
    }
    auto store = open();
    EXPECT_FALSE(store->has_key("a"));
    EXPECT_FALSE(store->has_key("b"));
    EXPECT_EQ(store->get_int("after"), 3);
}

TEST_F(PrefsTest, OddKeysAndValuesRoundTrip) {
    // The explicit length 10 (3 letters, the NUL, 6 letters) keeps the embedded NUL. Without it
    // the string would end at "nul" and duplicate the next key.
    const std::vector<std::string> keys = {
        "",
        "o'brien",
        "say \"hi\"",
        "'); DROP TABLE prefs; --",
        "a;b;c",
        "?1 :name @x $y",
        "ключ",
        "キー🎃",
        std::string("nul\0inside", 10),
        std::string("nul"),  // must not collide with the one above
        "Case",
        "case",
        std::string(5000, 'k'),
    };
    {
        auto store = open();
        for (size_t i = 0; i < keys.size(); ++i) {
            // Index and key are both part of the value, so "o'brien" holds "v1 o'brien" and two
            // keys that got mixed up would show in the comparison.
            store->set_string(keys[i], "v" + std::to_string(i) + " " + keys[i]);
            // The suffix gives the integer an entry of its own. Under the same key it would
            // replace the string just written.
            store->set_int(keys[i] + "#int", static_cast<int32_t>(i));
        }
        store->set_string("nul value", std::string("a\0b", 3));
    }
    auto store = open();
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "key #" << i);
        EXPECT_EQ(store->get_string(keys[i]), "v" + std::to_string(i) + " " + keys[i]);
        EXPECT_EQ(store->get_int(keys[i] + "#int"), static_cast<int32_t>(i));
    }
    EXPECT_EQ(store->get_string("nul value"), std::string("a\0b", 3));
    EXPECT_TRUE(store->has_key(std::string_view()));  // a null empty view is the empty key, not SQL NULL
}

TEST_F(PrefsTest, MovedStoreKeepsWorking) {
    auto store = open();
    store->set_int("x", 5);
    PreferenceStore moved = std::move(*store);
    // Destroys the moved-from object while its successor is in use, so its destructor must not
    // close what the move handed over.
    store.reset();
    moved.set_int("y", 6);
    EXPECT_EQ(moved.get_int("x") + moved.get_int("y"), 11);
}

TEST_F(PrefsTest, SaveAndCheckpointFoldTheWalIntoTheFile) {
    auto store = open();
    store->set_int("x", 5);
    store->save();
    store->checkpoint();
    // Another connection reading the main file alone (no WAL) sees the value.
    const fs::path copy = dir_ / "copy.sqlite3";
    // The copy has a new name and no -wal file beside it, so SQLite finds just what is in the main
    // file. The store is still open, so closing it cannot be what put the value there.
    fs::copy_file(file_, copy);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'x'", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 5);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PrefsTest, SetSurvivesSigkillRightAfter) {
    { open()->set_int("before", 1); }
    // The store that wrote "before" is already closed, since an SQLite connection must not be
    // carried across a fork. The child opens its own.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = PreferenceStore::open(file_);
        store->set_int("score", 1234);
        store->set_string("name", "killed");
        // SIGKILL cannot be caught and no destructor runs, so the values can survive only if each
        // set had already handed them to the operating system. This covers the death of the
        // process, not a loss of power.
        raise(SIGKILL);
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms the child died by the signal. A normal exit would mean that the abrupt end was not
    // tested.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    auto store = open();
    EXPECT_EQ(store->get_int("score"), 1234);
    EXPECT_EQ(store->get_string("name"), "killed");
    EXPECT_EQ(store->get_int("before"), 1);
}

TEST_F(PrefsTest, FailedWriteNamesThePath) {
    auto store = open();
    store->set_int("x", 1);
    // Another connection holding the write lock makes our write give up after the busy timeout.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing any data, so the ROLLBACK
    // below just releases it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        store->set_int("x", 2);
        // Records a failure without throwing, so the catch below cannot mistake it for the
        // expected error.
        ADD_FAILURE() << "set_int did not throw";
    } catch (const PrefsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(file_.string()));
        EXPECT_THAT(e.what(), HasSubstr("'x'"));
        EXPECT_THAT(e.what(), HasSubstr("locked"));
    }
    EXPECT_THROW(store->set_string("y", "z"), PrefsError);
    EXPECT_THROW(store->delete_all(), PrefsError);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store->get_int("x"), 1);  // the failed write left nothing behind
    store->set_int("x", 3);             // and the store recovers
    EXPECT_EQ(store->get_int("x"), 3);
}

// ---- Files that are not sound stores are refused and left exactly as they were.

struct BadFile {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Creates the bad file at the path it is given, where nothing exists yet.
    std::function<void(const fs::path&)> make;
    const char* reason;  // expected in the message
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in BadFile's namespace.
// Without it, failures would print the struct as raw bytes.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BadFileTest : public PrefsTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, ThrowsWithPathAndLeavesBytesAlone) {
    GetParam().make(file_);
    // Taken after make() has closed its connections, so any later difference comes from the
    // attempt to open.
    const std::string before = read_bytes(file_);
    try {
        open();
        ADD_FAILURE() << "open did not throw";
    } catch (const PrefsError& e) {
        EXPECT_THAT(e.what(), HasSubstr("preference store " + file_.string() + ": "));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
    }
    EXPECT_EQ(read_bytes(file_), before);
    // SQLite creates these two companions when it uses a database in WAL mode, so a leftover would
    // show that the refusal still touched the directory.
    EXPECT_FALSE(fs::exists(file_.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file_.string() + "-shm"));
    EXPECT_THROW(open(), PrefsError);  // and keeps being refused
}

std::string random_bytes(size_t n) {
    // The fixed seed gives every call the same sequence from its start, so a failure can be
    // reproduced.
    std::mt19937 rng(1234);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Overwrites `count` bytes from `offset` with garbage.
void garble(const fs::path& p, size_t offset, size_t count) {
    std::string bytes = read_bytes(p);
    ASSERT_GE(bytes.size(), offset + count);
    // Replaces as many bytes as it removes, so the file keeps its size and the damage is confined
    // to the given range.
    bytes.replace(offset, count, random_bytes(count));
    write_bytes(p, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, BadFileTest,
    testing::Values(
        BadFile{"RandomBytes", [](const fs::path& p) { write_bytes(p, random_bytes(8192)); }, "not a database"},
        BadFile{"Text", [](const fs::path& p) { write_bytes(p, "volume=7\n"); }, "not a database"},
        BadFile{"TruncatedStore",
                [](const fs::path& p) {
                    make_store_file(p);
                    // The first half keeps a valid header, so the file still passes for a
                    // database, but pages it refers to are gone. Hence "malformed" and not "not a
                    // database".
                    fs::resize_file(p, fs::file_size(p) / 2);
                },
                "malformed"},
        BadFile{"GarbledPage",
                [](const fs::path& p) {
                    make_store_file(p);
                    garble(p, 4096, 64);  // the b-tree header of the second page
                },
                "malformed"},
        BadFile{"GarbledHeader",
                [](const fs::path& p) {
                    make_store_file(p);
                    // The first 16 bytes hold SQLite's format signature. Without it the file is
                    // not recognised as a database at all, however sound the rest is.
                    garble(p, 0, 16);
                },
                "not a database"},
        BadFile{"WrongColumns",
                [](const fs::path& p) { run_sql(p, "CREATE TABLE prefs(name TEXT, value INTEGER, extra)"); },
                "wrong shape"},
        BadFile{"TypedValueColumn",  // would turn "12" into 12
                [](const fs::path& p) {
                    run_sql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER)");
                },
                "wrong shape"},
        BadFile{"SomeoneElsesDatabase",
                [](const fs::path& p) { run_sql(p, "CREATE TABLE invoices(id INTEGER PRIMARY KEY)"); },
                "not a preference store"},
        BadFile{"NewerSchema",
                [](const fs::path& p) {
                    make_store_file(p, 1);
                    // With DELETE journaling the version change goes straight into the main file,
                    // so the snapshot of its bytes includes it and no -wal file is involved.
                    run_sql(p, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 2");
                },
                "newer version"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

// ---- Places that cannot be written.

TEST_F(PrefsTest, ParentThatIsAFileThrowsWithPath) {
    write_bytes(dir_ / "blocker", "x");
    // "blocker" is a regular file, so the directory "sub" cannot be created below it. The error
    // must still name the full store path.
    file_ = dir_ / "blocker" / "sub" / ph::kPrefsFileName;
    try {
        open();
        ADD_FAILURE() << "open did not throw";
    } catch (const PrefsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(file_.string()));
    }
    EXPECT_EQ(read_bytes(dir_ / "blocker"), "x");
}

TEST_F(PrefsTest, PathThatIsADirectoryThrowsWithPath) {
    fs::create_directory(file_);
    EXPECT_THROW(
        {
            try {
                open();
            } catch (const PrefsError& e) {
                EXPECT_THAT(e.what(), HasSubstr(file_.string()));
                // Rethrown so that EXPECT_THROW still sees the exception after the message has
                // been checked.
                throw;
            }
        },
        PrefsError);
}

// Permissions do not bind root, so the check runs in a child that drops to an ordinary user.
TEST_F(PrefsTest, ReadOnlyFileOrDirectoryThrowsWithPath) {
    make_store_file(file_, 3);
    const std::string before = read_bytes(file_);
    // mkdtemp makes the directory accessible to its owner alone. Others need read and execute to
    // reach the file, or the child would fail on the directory instead of on the read-only file.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path fresh = dir_ / "locked" / ph::kPrefsFileName;  // cannot even create the directory
    // Expectations recorded in a forked child would be lost with its memory, so it sends its
    // results as text and the parent judges them.
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(pipefd[0]);
        // The group must go first, because after setuid the process no longer has the right to
        // change it. Exit code 2 tells the parent to skip the test.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string report;
        for (const fs::path& p : {file_, fresh}) {
            try {
                PreferenceStore::open(p);
                report += "opened " + p.string() + "\n";
            } catch (const PrefsError& e) {
                report += std::string(e.what()) + "\n";
            }
        }
        if (write(pipefd[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(3);
        // _exit ends the child without returning to GoogleTest, whose TearDown would otherwise
        // delete the directory the parent still uses.
        _exit(0);
    }
    // The parent must drop its own write end, or read() would wait for an end of file that never
    // comes.
    close(pipefd[1]);
    std::string report;
    char buf[4096];
    // Drains the pipe until the child closes it, and before waitpid, so the child cannot block on
    // a full pipe while the parent waits for it to exit.
    for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop privileges here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_THAT(report, HasSubstr("preference store " + file_.string() + ": file is read-only"));
    EXPECT_THAT(report, HasSubstr("preference store " + fresh.string() + ": cannot create directory"));
    EXPECT_THAT(report, testing::Not(HasSubstr("opened")));
    EXPECT_EQ(read_bytes(file_), before);
}

// ---- Where the store lives by default.

class DataDirTest : public testing::Test {
protected:
    void SetUp() override {
        // An unset variable is saved as nullopt, apart from one set to an empty string, so
        // TearDown can restore either state exactly.
        for (const char* name : {"XDG_DATA_HOME", "HOME"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, std::string(v));
            else saved_.emplace_back(name, std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) set(name, value ? value->c_str() : nullptr);
    }
    // A null value unsets the variable; an empty string sets it to empty.
    static void set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // The values are copies because the pointer from getenv may not outlive a later setenv. The
    // names can stay pointers, as they are string literals.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    // An empty XDG_DATA_HOME must count as unset: the second and third cases both fall back to
    // HOME.
    for (const Case& c : {Case{"/xdg/data", "/home/pat", "/xdg/data/prankhouse"},
                          Case{"", "/home/pat", "/home/pat/.local/share/prankhouse"},
                          Case{nullptr, "/home/pat", "/home/pat/.local/share/prankhouse"}}) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(ph::default_data_dir(), fs::path(c.want)) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace

// What a replay compares and a settings cache keys on: every entry with its type, and a write
// mark that moves with each change and is never shared by two stores.
TEST_F(PrefsTest, EntriesListEveryKeyWithItsTypeAndWritesMoveWithEachChange) {
    auto store = open();
    const uint64_t fresh = store->writes();
    store->set_int("b", -7);
    store->set_string("a", "x");
    store->set_string("b2", "");
    using V = PreferenceStore::Value;
    // Sorted by key, not by time of writing: "b" was written first but comes after "a". The
    // explicit int32_t selects the integer alternative.
    const std::vector<std::pair<std::string, V>> want = {{"a", V("x")}, {"b", V(int32_t{-7})}, {"b2", V("")}};
    EXPECT_EQ(store->entries(), want);
    const uint64_t after = store->writes();
    EXPECT_GT(after, fresh);
    EXPECT_EQ(store->get_int("b"), -7);
    EXPECT_EQ(store->writes(), after) << "reads leave the mark";
    store->delete_all();
    EXPECT_TRUE(store->entries().empty());
    EXPECT_GT(store->writes(), after);
    // Read before the store is destroyed, to compare with the mark of its successor on the same
    // file.
    const uint64_t last = store->writes();
    store.reset();
    EXPECT_NE(open()->writes(), last) << "a new store never starts on an old mark";
}
