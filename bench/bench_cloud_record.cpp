// The cloud record of a full save (46 planes, every carried key set): building it from the store with
// its JSON text, as every menu action's save does, and reading a record's text and applying it, as a
// login does. Both should stay far below a frame (goal: under 200 µs each).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "game/save/CloudRecord.h"
#include "game/save/DataJson.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/MemoryPreferenceStore.h"
#include "prefs/PlayerPrefs.h"

namespace {

using namespace propwash;
using platform::PlayerPrefs;

// Sizes only the ownership list given to the record; how many entries an indexed key gets in the
// store comes from SavedKeys::IndexCount.
constexpr int kPlanes = 46;
constexpr int kHangarKinds = 3;
// A fixed moment instead of the clock, so the date texts, and with them the JSON's length, do not
// vary with the time of the run.
const DateTime kNow(2024, 3, 15, 12, 0, 0);

// Installs an empty in-memory store, then walks the key table and writes each key through the
// setter its form calls for. Every benchmark calls this before its loop, so none starts from what
// another left behind and filling is not timed.
void StoreFullSave() {
    PlayerPrefs::Install(std::make_unique<platform::MemoryPreferenceStore>());
    int counter = 0;
    for (const SavedKey& key : SavedKeys::All()) {
        for (int i = 0; i < SavedKeys::IndexCount(key.index); ++i) {
            const std::string name = key.index == KeyIndex::None ? std::string(key.name) : keys::Indexed(key.name, i);
            // The counter rises here, once per entry, and the cases below read the raised value:
            // the first entry gets 1.37 as a float, 1 as an integer, false as a flag or 12:01 as a
            // date.
            const float value = static_cast<float>(++counter) * 1.37f;
            switch (key.form) {
                case KeyForm::ProtectedFloat: PlayerPrefsSafe::ByName::SetFloat(name, value); break;
                case KeyForm::ProtectedInt: PlayerPrefsSafe::ByName::SetInt(name, counter); break;
                case KeyForm::Bool:
                case KeyForm::BoolArray: PlayerPrefsSafe::ByName::SetBool(name, counter % 2 == 0); break;
                case KeyForm::Date:
                // Plain text keys get a date's text too, so they are filled but hold no realistic
                // wording.
                case KeyForm::Text: PlayerPrefs::SetString(name, kNow.AddMinutes(counter).ToText()); break;
                case KeyForm::PlainFloat: PlayerPrefs::SetFloat(name, value); break;
            }
        }
    }
}

std::string BuildJson() {
    std::vector<bool> ownership(kPlanes, false);
    // Ownership is passed in, not read from the flags stored above: only plane 0 counts as owned.
    ownership[0] = true;
    return DataJson::ToJson(CloudRecord::Build(ownership, kHangarKinds, kNow));
}

void BM_BuildRecordAndJson(benchmark::State& state) {
    StoreFullSave();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = BuildJson();
        // Kept outside the loop so the last pass's size can be reported after timing ends.
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildRecordAndJson)->Unit(benchmark::kMicrosecond);

// The text is built once, before timing, so a pass covers only parsing and applying. Each pass
// applies the same record again, over what the one before it wrote.
void BM_ParseAndApplyRecord(benchmark::State& state) {
    StoreFullSave();
    const std::string json = BuildJson();
    for (auto _ : state) {
        const std::optional<Data> data = DataJson::FromJson(json);
        CloudRecord::Apply(*data, kNow, "pilot@example.com");
        // Makes the compiler treat the writes to memory as observed, since the loop reads no
        // result back.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParseAndApplyRecord)->Unit(benchmark::kMicrosecond);

// Parsing alone: subtracting this from BM_ParseAndApplyRecord gives roughly the cost of applying.
void BM_ParseRecord(benchmark::State& state) {
    StoreFullSave();
    const std::string json = BuildJson();
    for (auto _ : state) benchmark::DoNotOptimize(DataJson::FromJson(json));
}
BENCHMARK(BM_ParseRecord)->Unit(benchmark::kMicrosecond);

// The store is filled once, so only the first pass meets the full save; later passes reset what
// the previous one left.
void BM_ResetEveryCarriedKey(benchmark::State& state) {
    StoreFullSave();
    for (auto _ : state) {
        CloudRecord::Reset(kNow, std::nullopt);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ResetEveryCarriedKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
