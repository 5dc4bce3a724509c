// Preference store: cost of one durable write and of a read.
#include "engine/prefs/preference_store.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A store in a fresh temp folder, removed afterwards.
struct TempStore {
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "ph_prefs_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        store = ph::PreferenceStore::open(dir / ph::kPrefsFileName);
    }
    ~TempStore() {
        store.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<ph::PreferenceStore> store;
};

std::vector<std::string> make_keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("settings.key." + std::to_string(i));
    return keys;
}

// Each set is its own committed transaction.
void BM_SetInt(benchmark::State& state) {
    TempStore t;
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    size_t i = 0;
    int32_t v = 0;
    for (auto _ : state) {
        t.store->set_int(keys[i], ++v);
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt)->Arg(1)->Arg(100)->Arg(10000);

// The other way to keep preferences: one key file rewritten whole on every change (written to
// a temporary file and renamed over the old one, so a killed process never leaves half a file).
void BM_RewriteKeyFile(benchmark::State& state) {
    TempStore t;
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    const fs::path file = t.dir / "prefs.ini", temp = t.dir / "prefs.ini.new";
    int32_t v = 0;
    for (auto _ : state) {
        ++v;
        {
            std::ofstream out(temp, std::ios::trunc);
            for (const auto& k : keys) out << k << '=' << v << '\n';
        }
        fs::rename(temp, file);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RewriteKeyFile)->Arg(100);

void BM_GetInt(benchmark::State& state) {
    TempStore t;
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    for (size_t k = 0; k < keys.size(); ++k) t.store->set_int(keys[k], static_cast<int32_t>(k));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.store->get_int(keys[i]));
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt)->Arg(1)->Arg(100)->Arg(10000);

void BM_GetIntAbsent(benchmark::State& state) {
    TempStore t;
    for (const auto& k : make_keys(100)) t.store->set_int(k, 1);
    for (auto _ : state) benchmark::DoNotOptimize(t.store->get_int("not.there"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntAbsent);

}  // namespace
