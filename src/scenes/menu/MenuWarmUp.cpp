/*
 * Collects one small job per picture, and one for the music track, then hands the whole list to
 * ParallelJobs::RunAll. The jobs throw away what the calls return, so the work pays off only
 * through what is kept for later callers. Saved preferences are read while the list is put
 * together, not inside the jobs.
 */
#include "scenes/menu/MenuWarmUp.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "audio/AudioDevice.h"
#include "base/ParallelJobs.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/HangarCatalogue.h"
#include "game/content/PlaneCatalogue.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "scenes/MenuSceneBuilder.h"
#include "scenes/menu/MenuSoundBuilder.h"

namespace propwash {

using art::ButtonColor;

void MenuWarmUp::Run(const PlaneCatalogue& planes, const HangarCatalogue& hangars) {
    using art::SpriteLibrary;
    std::vector<std::function<void()>> jobs;
    jobs.emplace_back([] { SpriteLibrary::Background(); });  // the longest first
    jobs.emplace_back([] { SpriteLibrary::ResultPanel(); });
    // IsAudible is asked only once Open has succeeded; a silent game skips the synthesis.
    if (platform::AudioDevice::Shared().Open() && platform::AudioDevice::Shared().IsAudible()) {
        const int track = PlayerPrefsSafe::GetInt(keys::MusicInMenuId) == 1 ? 1 : 0;
        jobs.emplace_back([track] { MenuSoundBuilder::MenuTracks()[static_cast<std::size_t>(track)]->Samples(); });
    }
    for (int code = 0; code < PlaneCatalogue::kRarityCount; ++code)
        jobs.emplace_back([code] { SpriteLibrary::PlaneFrame(code); });
    for (ButtonColor colour : {ButtonColor::Green, ButtonColor::Blue, ButtonColor::Orange, ButtonColor::Red,
                               ButtonColor::Grey, ButtonColor::Gold}) {
        jobs.emplace_back([colour] { SpriteLibrary::Button(colour); });
    }
    for (int flag = 0; flag < SpriteLibrary::kFlagCount; ++flag)
        jobs.emplace_back([flag] { SpriteLibrary::Flag(flag); });
    jobs.emplace_back([] { SpriteLibrary::Coin(); });
    const std::vector<PlaneSpec>& list = planes.Planes();
    const int selected = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    // Clamped at 0 for a catalogue shorter than the changelog: 4 planes and 6 places would give
    // -2.
    const int newest = std::max(0, planes.Count() - MenuSceneBuilder::kChangelogPlanes);
    for (int id = 0; id < planes.Count(); ++id) {
        const bool shown =
            id == 0 || id == selected || id >= newest || PlayerPrefsSafe::GetBool(keys::IsPlaneBuyed[id]);
        // The id doubles as the index into the list. The job holds the list by reference, so the
        // list must outlive it.
        if (shown) jobs.emplace_back([&list, id] { SpriteLibrary::PlanePicture(list[static_cast<std::size_t>(id)]); });
    }
    for (const HangarSpec& hangar : hangars.Hangars()) {
        // The id is tested first, so TotalOpens is indexed only below the statistics limit.
        if (hangar.id < MenuSceneBuilder::kStatisticsHangarKinds &&
            PlayerPrefsSafe::GetFloat(keys::TotalOpens[hangar.id]) > 0.0f) {
            jobs.emplace_back([id = hangar.id] { SpriteLibrary::Hangar(id); });
        }
    }
    platform::ParallelJobs::RunAll(jobs);
}

}  // namespace propwash
