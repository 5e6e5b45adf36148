/*
 * Reads the odds command's arguments, measures the chosen hangars and prints published chances
 * beside measured rates. Parse turns the words into Options or an error text and prints nothing.
 * Run checks the catalogue and the hangar id, builds one OddsAudit from the rarity lists, then
 * fills a HangarReport per hangar and prints it as JSON or text before measuring the next. Reports
 * go to out and errors to err; Run does not look at the help option, which is left to its caller.
 */
#include "game/hangars/OddsCommand.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "game/content/GameContent.h"
#include "game/hangars/ChancesPanel.h"
#include "game/hangars/OddsAudit.h"

namespace propwash {
namespace {

// Floats in their shortest form: the published shares are the panel's own single-precision figures.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The defaults are spelled out in this text, so a change to kDefaultOpenings or kDefaultSeed has
// to be repeated here.
constexpr std::string_view kUsage =
    "usage: propwash odds [--hangar ID] [--openings N] [--seed S] [--json] [--bonus] [--collector]\n"
    "  For each hangar: the chance its chances panel publishes beside the rate N openings give\n"
    "  (default 1000000, seed 1), per reward row and per plane rarity, with the average coins,\n"
    "  coupons, planes and compensation of an opening. Each opening starts from a fresh player\n"
    "  (plane 0 owned, the first-opening bonus used).\n"
    "  --bonus      also report the first opening (the bonus still due) on its own\n"
    "  --collector  every plane is owned from the start (every plane is compensated)\n"
    "  --json       one JSON object per hangar and line\n";

// Indexed by rarity list code, in the same order as OddsTally::planesByList.
constexpr std::string_view kRarityWords[4] = {"common", "rare", "veryRare", "legendary"};

// Accepts the text only if all of it is one number that fits the type. Parsing of "1e6" stops
// after the 1, so the end check rejects it; a leading space or plus sign, and a minus sign for an
// unsigned type, are rejected too.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Percent(double share) { return Fixed(share * 100.0, 3) + "%"; }

// Pads to a width in characters (the outcomes are Russian: UTF-8 bytes are not characters).
std::string PadRight(const std::string& text, std::size_t width) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte Cyrillic
    // letter counts once.
    for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return characters >= width ? text + " " : text + std::string(width - characters, ' ');
}

// Counts bytes, so it suits ASCII figures and headings. Text that already fills the width comes
// back unchanged, with no separating space.
std::string PadLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string KindWord(const HangarSpec& hangar) { return hangar.kind == HangarKind::Coupons ? "coupons" : "money"; }

// What the printers need for one hangar. The hangar pointer refers into the catalogue, which must
// outlive the report; first stays empty unless the bonus run was asked for.
struct HangarReport {
    const HangarSpec* hangar = nullptr;
    std::vector<ChancesPanel::PublishedRow> rewardRows;
    std::vector<ChancesPanel::PublishedRow> planeRows;
    OddsTally later;
    std::optional<OddsTally> first;
};

// Published rows beside the measured ones, as many rows as either side has.
std::size_t RowCount(const HangarReport& report, const OddsTally& tally) {
    // A tally reaches only as far as the highest row hit, so it can be shorter than the panel;
    // callers check the index against each side before reading.
    return std::max(report.rewardRows.size(), tally.rewardRows.size());
}

Json PaidJson(const OddsTally& tally, std::size_t row) {
    // A row can exist with no hits because a higher row was hit. Its extremes are still the
    // reversed starting values, so null is given instead.
    if (row >= tally.rewardRows.size() || tally.rewardRows[row] == 0) return nullptr;
    return Json::array({tally.paidMin[row], tally.paidMax[row]});
}

// Shares and rates are fractions here, not percentages. The measured doubles are narrowed to float
// so that they print in the same short form as the published shares.
Json TallyJson(const HangarReport& report, const OddsTally& tally) {
    Json rows = Json::array();
    for (std::size_t row = 0; row < RowCount(report, tally); ++row) {
        const bool published = row < report.rewardRows.size();
        rows.push_back({{"row", row},
                        {"outcome", published ? Json(report.rewardRows[row].outcome) : Json(nullptr)},
                        {"published", published ? Json(report.rewardRows[row].share) : Json(nullptr)},
                        {"actual", static_cast<float>(tally.RowRate(row))},
                        {"paid", PaidJson(tally, row)}});
    }
    Json planes = Json::array();
    // The row index also selects the rarity word and the rarity count, so planeRows must hold at
    // most four rows, in list code order.
    for (std::size_t list = 0; list < report.planeRows.size(); ++list) {
        planes.push_back({{"rarity", kRarityWords[list]},
                          {"outcome", report.planeRows[list].outcome},
                          {"published", report.planeRows[list].share},
                          {"perOpening", static_cast<float>(tally.PerOpening(tally.planesByList[list]))}});
    }
    return {{"openings", tally.openings},
            {"rewards", std::move(rows)},
            {"planes", std::move(planes)},
            {"perOpening",
             {{"coins", static_cast<float>(tally.PerOpening(tally.coins))},
              {"coupons", static_cast<float>(tally.PerOpening(tally.coupons))},
              {"planes", static_cast<float>(tally.PerOpening(tally.planes))},
              {"compensation", static_cast<float>(tally.PerOpening(tally.compensation))}}}};
}

void PrintJson(const HangarReport& report, const OddsCommand::Options& options, std::ostream& out) {
    const HangarSpec& hangar = *report.hangar;
    Json line = {{"hangar", hangar.id}, {"name", hangar.name},       {"kind", KindWord(hangar)},
                 {"price", hangar.price}, {"seed", options.seed}, {"collector", options.collector}};
    // Merges the later openings' fields into the top level of the line, while the first-opening
    // tally is nested under its own key.
    line.update(TallyJson(report, report.later));
    if (report.first) line["firstOpening"] = TallyJson(report, *report.first);
    // An indent of -1 keeps the object on one line, and the replace handler substitutes invalid
    // UTF-8 in a name where the default handler would throw.
    out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void PrintTally(const HangarReport& report, const OddsTally& tally, std::ostream& out) {
    const std::string unit = report.hangar->kind == HangarKind::Coupons ? " coupons" : " coins";
    out << "  " << PadRight("reward row", 28) << PadLeft("published", 10) << PadLeft("actual", 10) << "   paid\n";
    for (std::size_t row = 0; row < RowCount(report, tally); ++row) {
        const bool published = row < report.rewardRows.size();
        const bool hit = row < tally.rewardRows.size() && tally.rewardRows[row] > 0;
        // A row that paid one amount throughout shows it alone, as in "50 coins"; differing
        // amounts show as a range, as in "50-200 coins".
        const std::string paid = !hit ? "-"
                                 : tally.paidMin[row] == tally.paidMax[row]
                                     ? std::to_string(tally.paidMin[row]) + unit
                                     : std::to_string(tally.paidMin[row]) + "-" + std::to_string(tally.paidMax[row]) + unit;
        out << "  " << PadRight(std::to_string(row) + ": " + (published ? report.rewardRows[row].outcome : "(not published)"), 28)
            << PadLeft(published ? ChancesPanel::Percent(report.rewardRows[row].share) : "-", 10)
            << PadLeft(Percent(tally.RowRate(row)), 10) << "   " << paid << '\n';
    }
    out << "  " << PadRight("plane rarity", 28) << PadLeft("published", 10) << PadLeft("actual", 10)
        << "   (planes of the rarity per opening)\n";
    for (std::size_t list = 0; list < report.planeRows.size(); ++list) {
        // This rate counts planes, not openings: 25 planes of a rarity in 1000 openings print as
        // 2.500%, and several planes per opening could take it above 100%.
        out << "  " << PadRight(report.planeRows[list].outcome, 28) << PadLeft(ChancesPanel::Percent(report.planeRows[list].share), 10)
            << PadLeft(Percent(tally.PerOpening(tally.planesByList[list])), 10) << '\n';
    }
    // Small averages get more decimals: one plane in 2000 openings prints as 0.00050, where two
    // decimals would show zero.
    out << "  per opening: " << Fixed(tally.PerOpening(tally.coins), 2) << " coins, "
        << Fixed(tally.PerOpening(tally.coupons), 4) << " coupons, " << Fixed(tally.PerOpening(tally.planes), 5)
        << " planes, " << Fixed(tally.PerOpening(tally.compensation), 2) << " coins of compensation\n";
}

void PrintText(const HangarReport& report, const OddsCommand::Options& options, std::ostream& out) {
    const HangarSpec& hangar = *report.hangar;
    out << "Hangar " << hangar.id << " «" << hangar.name << "» (" << KindWord(hangar) << ", price " << hangar.price
        << "): " << report.later.openings << " openings, seed " << options.seed << ", "
        << (options.collector ? "every plane owned" : "a fresh player") << '\n';
    PrintTally(report, report.later, out);
    if (report.first) {
        out << " the first opening (the bonus still due), " << report.first->openings << " openings:\n";
        PrintTally(report, *report.first, out);
    }
    out << '\n';
}

}  // namespace

std::string_view OddsCommand::Usage() { return kUsage; }

// A process pinned to 2 of 8 processors gets 2 here, which keeps the audit from starting more
// threads than can run at once. If the affinity can't be read, the hardware count is used; that
// may be 0 when unknown, hence the minimum of 1.
int OddsCommand::UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Stops at the first bad word and returns its error without options. A repeated option keeps its
// last value, and --help does not end the parsing, so a bad word after it is still an error.
OddsCommand::ParseResult OddsCommand::Parse(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--bonus") {
            options.bonus = true;
        } else if (word == "--collector") {
            options.collector = true;
        } else if (word == "--hangar" || word == "--openings" || word == "--seed") {
            if (i + 1 >= args.size()) return {std::nullopt, word + " needs a value"};
            // Advancing i consumes the value, so the loop doesn't read it as an option. The next
            // word is taken whatever it looks like: "--seed --json" fails as a bad seed.
            const std::string& value = args[++i];
            if (word == "--hangar") {
                const auto id = WholeNumber<int>(value);
                if (!id || *id < 0) return {std::nullopt, "--hangar takes a hangar id (0 or more), not \"" + value + "\""};
                options.hangar = *id;
            } else if (word == "--openings") {
                const auto count = WholeNumber<std::int64_t>(value);
                if (!count || *count < 1 || *count > kMaxOpenings) {
                    return {std::nullopt, "--openings takes a whole number from 1 to " + std::to_string(kMaxOpenings) +
                                              ", not \"" + value + "\""};
                }
                options.openings = *count;
            } else {
                const auto seed = WholeNumber<std::uint32_t>(value);
                if (!seed) return {std::nullopt, "--seed takes a whole number from 0 to 4294967295, not \"" + value + "\""};
                options.seed = *seed;
            }
        } else {
            return {std::nullopt, "unknown argument \"" + word + "\""};
        }
    }
    return {options, {}};
}

int OddsCommand::Run(const Options& options, const GameContent& content, std::ostream& out, std::ostream& err) {
    const HangarCatalogue& hangars = content.hangars;
    if (!hangars.IsLoaded()) {
        err << "propwash odds: no hangars to audit (" << hangars.Error() << ")\n";
        return kNoContentStatus;
    }
    // Checked before any measuring, so an unknown id gives an error listing the valid ids and not
    // an empty report.
    if (options.hangar && hangars.Find(*options.hangar) == nullptr) {
        std::string ids;
        for (const HangarSpec& hangar : hangars.Hangars()) ids += (ids.empty() ? "" : ", ") + std::to_string(hangar.id);
        err << "propwash odds: there is no hangar " << *options.hangar << " (the hangars are " << ids << ")\n";
        return kBadArgumentsStatus;
    }

    // The same rarity lists the menu scene hands its ContainerLoot.
    const PlaneCatalogue& planes = content.planes;
    // These vectors are declared before the audit and left unchanged after it is built, so they
    // stay valid for as long as it exists.
    std::array<std::vector<std::int32_t>, 4> lists;
    for (int code = 0; code < 4; ++code) {
        for (const int id : planes.RarityList(code)) lists[static_cast<std::size_t>(code)].push_back(id);
    }
    const OddsAudit audit(LootLists{lists[0], lists[1], lists[2], lists[3]}, planes.Count());

    OddsAudit::Run run;
    run.openings = options.openings;
    run.seed = options.seed;
    run.collector = options.collector;
    // Parse never sets threads, so a parsed command uses the processor count; Measure lowers it
    // when there are fewer chunks.
    run.threads = options.threads > 0 ? options.threads : UsableProcessors();
    for (const HangarSpec& hangar : hangars.Hangars()) {
        if (options.hangar && hangar.id != *options.hangar) continue;
        HangarReport report;
        report.hangar = &hangar;
        report.rewardRows = ChancesPanel::PublishedRewardRows(hangar);
        report.planeRows = ChancesPanel::PublishedPlaneRows(hangar.planeChance);
        // The run is shared by all hangars, and the bonus pass leaves this flag true, so it must
        // be cleared for each hangar.
        run.firstOpening = false;
        report.later = audit.Measure(hangar, run);
        if (options.bonus) {
            // The bonus pass rolls the full number of openings again, doubling the work for the
            // hangar.
            run.firstOpening = true;
            report.first = audit.Measure(hangar, run);
        }
        if (options.json) {
            PrintJson(report, options, out);
        } else {
            PrintText(report, options, out);
        }
    }
    return 0;
}

}  // namespace propwash
