#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace propwash {

struct GameContent;

// `propwash odds [--hangar ID] [--openings N] [--seed S] [--json] [--bonus] [--collector]`: for each
// hangar, the chance its chances panel publishes beside the rate the openings actually give, per
// reward row and per plane rarity, with the coins, coupons, planes and compensation an opening pays
// on average. The openings are rolled by OddsAudit, through the game's own opening rules.
class OddsCommand {
public:
    static constexpr std::int64_t kDefaultOpenings = 1'000'000;
    static constexpr std::int64_t kMaxOpenings = 1'000'000'000'000;
    static constexpr std::uint32_t kDefaultSeed = 1;
    static constexpr int kBadArgumentsStatus = 2;
    static constexpr int kNoContentStatus = 1;

    struct Options {
        bool help = false;
        std::optional<int> hangar;  // empty: every hangar
        std::int64_t openings = kDefaultOpenings;
        std::uint32_t seed = kDefaultSeed;
        bool json = false;
        bool bonus = false;      // also report the first opening, the bonus still due
        bool collector = false;  // every plane owned from the start
        int threads = 0;         // 0: the processors this process may run on
    };
    struct ParseResult {
        std::optional<Options> options;  // empty on bad arguments
        std::string error;
    };

    // args are the words after "odds".
    static ParseResult Parse(const std::vector<std::string>& args);
    static std::string_view Usage();
    // Prints the report for the content's hangars. 0 on success, 2 for a hangar id the catalogue
    // lacks, 1 when the catalogue has no hangars.
    static int Run(const Options& options, const GameContent& content, std::ostream& out, std::ostream& err);
    // The processors this process may run on (its affinity), at least 1.
    static int UsableProcessors();
};

}  // namespace propwash
