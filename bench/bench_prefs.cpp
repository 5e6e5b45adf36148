// Protected (PlayerPrefsSafe) against plain (PlayerPrefs) reads and writes of the same store, and the
// end-of-frame commit of a typical frame's writes to the SQLite store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/MemoryPreferenceStore.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/SqlitePreferenceStore.h"

namespace {

using propwash::PlayerPrefsSafe;
using propwash::platform::PlayerPrefs;

void InstallMemoryStore() {
    PlayerPrefs::Install(std::make_unique<propwash::platform::MemoryPreferenceStore>());
    // A store about as full as a real save: every plane's keys and the rest.
    for (const auto& key : propwash::SavedKeys::All()) {
        const int count = propwash::SavedKeys::IndexCount(key.index);
        for (int i = 0; i < count; ++i) {
            const std::string name = key.index == propwash::KeyIndex::None ? std::string(key.name)
                                                                           : propwash::keys::Indexed(key.name, i);
            PlayerPrefsSafe::ByName::SetFloat(name, 1.0f);
            PlayerPrefs::SetFloat("plain." + name, 1.0f);
        }
    }
}

void BM_PlainGetFloat(benchmark::State& state) {
    InstallMemoryStore();
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetFloat("plain.money"));
}
BENCHMARK(BM_PlainGetFloat);

void BM_ProtectedGetFloat(benchmark::State& state) {
    InstallMemoryStore();
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefsSafe::GetFloat(propwash::keys::Money));
}
BENCHMARK(BM_ProtectedGetFloat);

void BM_PlainSetFloat(benchmark::State& state) {
    InstallMemoryStore();
    float value = 0.0f;
    for (auto _ : state) PlayerPrefs::SetFloat("plain.money", value += 1.0f);
}
BENCHMARK(BM_PlainSetFloat);

void BM_ProtectedSetFloat(benchmark::State& state) {
    InstallMemoryStore();
    float value = 0.0f;
    for (auto _ : state) PlayerPrefsSafe::SetFloat(propwash::keys::Money, value += 1.0f);
}
BENCHMARK(BM_ProtectedSetFloat);

// A per-plane loop as the menu runs it at scene start.
void BM_ProtectedGetFloatArray50(benchmark::State& state) {
    InstallMemoryStore();
    std::vector<float> experience(50);
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefsSafe::GetFloatArray(propwash::keys::Experience, experience).data());
}
BENCHMARK(BM_ProtectedGetFloatArray50);

// What every protected access would cost without the remembered digests.
void BM_StringHashUncached(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefsSafe::StringHash("completedGeneralTrial4"));
}
BENCHMARK(BM_StringHashUncached);

class SqliteFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        std::string pattern = (std::filesystem::temp_directory_path() / "propwash-bench-XXXXXX").string();
        _dir = mkdtemp(pattern.data());
        PlayerPrefs::Install(propwash::platform::SqlitePreferenceStore::Open(_dir / "prefs.sqlite"));
        for (int i = 0; i < 50; ++i) PlayerPrefsSafe::SetFloat(propwash::keys::Experience[i], 1.0f);
        PlayerPrefs::Commit();
    }
    void TearDown(const benchmark::State&) override {
        PlayerPrefs::Install(nullptr);
        std::filesystem::remove_all(_dir);
    }

private:
    std::filesystem::path _dir;
};

BENCHMARK_F(SqliteFixture, ProtectedGetFloatFromSqliteStore)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefsSafe::GetFloat(propwash::keys::Experience[7]));
}

// The end of a busy frame (a flight's end): 20 protected values, so 40 entries, in one transaction.
BENCHMARK_F(SqliteFixture, FrameCommitOf20ProtectedValues)(benchmark::State& state) {
    float value = 0.0f;
    for (auto _ : state) {
        value += 1.0f;
        for (int i = 0; i < 20; ++i) PlayerPrefsSafe::SetFloat(propwash::keys::Experience[i], value);
        if (!PlayerPrefs::Commit()) state.SkipWithError("commit failed");
    }
}

// Most frames write nothing; their commit must cost nothing.
BENCHMARK_F(SqliteFixture, FrameCommitWithNothingPending)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::Commit());
}

}  // namespace

BENCHMARK_MAIN();
