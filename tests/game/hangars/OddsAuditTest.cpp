// The odds audit against figures worked out by hand: small hangars whose lists make some rates
// exact, and seeded runs whose rates must lie within a few standard errors of the true ones.

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "game/hangars/ChancesPanel.h"
#include "game/hangars/OddsAudit.h"
#include "game/hangars/OddsCommand.h"
#include "tests/support/ShippedContent.h"

namespace propwash::test {
namespace {

HangarSpec MoneyHangar(float planeChance, std::vector<float> chances) {
    HangarSpec hangar;
    hangar.id = 1;
    hangar.name = "Ангар для проверки";
    hangar.planeChance = planeChance;
    hangar.moneyChances = std::move(chances);
    return hangar;
}

OddsTally Measure(const HangarSpec& hangar, const LootLists& lists, std::int64_t openings, bool collector = false,
                  bool firstOpening = false, std::uint32_t seed = 7, int threads = 2) {
    OddsAudit::Run run;
    run.openings = openings;
    run.seed = seed;
    run.collector = collector;
    run.firstOpening = firstOpening;
    run.threads = threads;
    return OddsAudit(lists, 5).Measure(hangar, run);
}

// A mean of `openings` values from [0, largest] with expectation `expected` lies within five
// standard errors of it; the variance of such a value is at most largest * expected.
void ExpectMeanNear(double measured, double expected, double largest, std::int64_t openings, const char* what) {
    const double bound = 5.0 * std::sqrt(largest * std::max(expected, 1e-9) / static_cast<double>(openings));
    EXPECT_NEAR(measured, expected, bound) << what;
}

const std::vector<std::int32_t> kCommon{1};
const std::vector<std::int32_t> kRare{2};
const std::vector<std::int32_t> kVeryRare{3};
const std::vector<std::int32_t> kLegendary{4};
const std::vector<std::int32_t> kNone{};

TEST(OddsAuditTest, AHangarThatAlwaysDropsThreePlanesOfOnePlaneHasExactRates) {
    // A plane chance above every roll gives three planes each time; only the common list holds a
    // plane, so every draw that lands elsewhere is drawn again and all three are plane 1.
    const HangarSpec hangar = MoneyHangar(20000.0f, {1.0f});
    const LootLists lists{kCommon, kNone, kNone, kNone};
    constexpr std::int64_t kOpenings = 40000;  // more than two chunks, not a whole number of them

    const OddsTally fresh = Measure(hangar, lists, kOpenings);
    EXPECT_EQ(fresh.openings, kOpenings);
    ASSERT_EQ(fresh.rewardRows.size(), 1u);
    EXPECT_EQ(fresh.rewardRows[0], kOpenings);
    EXPECT_GE(fresh.paidMin[0], 250);
    EXPECT_LE(fresh.paidMax[0], 300);
    EXPECT_EQ(fresh.planes, 3 * kOpenings);
    EXPECT_EQ(fresh.planesByList[0], 3 * kOpenings);
    // Plane 1 is new to a fresh player once: the second and third are compensated.
    EXPECT_EQ(fresh.compensation, 2 * 10000 * kOpenings);

    const OddsTally collector = Measure(hangar, lists, kOpenings, true);
    EXPECT_EQ(collector.compensation, 3 * 10000 * kOpenings);
}

TEST(OddsAuditTest, RatesOfASeededRunLieWithinFiveStandardErrorsOfTheHandComputedOnes) {
    // Rolls 1..10000 against 5000/3000/1500/500: tier 0 from 5000 (5001 rolls), tier 1 from 3000
    // (2000), tier 2 from 1500 (1500), the rest tier 3 (1499).
    const HangarSpec hangar = MoneyHangar(2500.0f, {5000.0f, 3000.0f, 1500.0f, 500.0f});
    const double tiers[] = {0.5001, 0.2, 0.15, 0.1499};
    // A plane per roll below 2500: p = 2499/10000 each, up to three.
    const double p = 0.2499;
    const double count[] = {1 - p, p * (1 - p), p * p * (1 - p), p * p * p};
    const double planes = p + p * p + p * p * p;
    // c from 0..2499 against 2500/1250/625/312.5: legendary below 312.5 (313 values), very rare to
    // 625 (313), rare to 1250 (625), common the other 1249. The legendary list is empty: those draws
    // are drawn again, so the shares are of the 2187 others.
    const double share[] = {1249.0 / 2187, 625.0 / 2187, 313.0 / 2187, 0.0};
    const double value[] = {10000, 50000, 100000, 200000};
    // Of k drops, n of one list are compensated n - 1 times when n > 0: E = kq - (1 - (1 - q)^k).
    double compensation = 0.0;
    for (int k = 1; k <= 3; ++k) {
        for (int list = 0; list < 3; ++list) {
            compensation += count[k] * value[list] * (k * share[list] - (1.0 - std::pow(1.0 - share[list], k)));
        }
    }
    // Tier t pays the whole part of a uniform amount from 250 + 50t to 300 + 50t: 274.5 + 50t on average.
    double coins = 0.0;
    for (int t = 0; t < 4; ++t) coins += tiers[t] * (274.5 + 50.0 * t);

    const LootLists lists{kCommon, kRare, kVeryRare, kNone};
    constexpr std::int64_t kOpenings = 200000;
    const OddsTally tally = Measure(hangar, lists, kOpenings);
    ASSERT_EQ(tally.rewardRows.size(), 4u);
    for (std::size_t t = 0; t < 4; ++t) {
        ExpectMeanNear(tally.RowRate(t), tiers[t], 1.0, kOpenings, "reward row");
        EXPECT_EQ(tally.paidMin[t], 250 + 50 * static_cast<int>(t));
        EXPECT_LE(tally.paidMax[t], 300 + 50 * static_cast<int>(t));
    }
    for (std::size_t list = 0; list < 4; ++list) {
        ExpectMeanNear(tally.PerOpening(tally.planesByList[list]), planes * share[list], 3.0, kOpenings, "rarity");
    }
    EXPECT_EQ(tally.planesByList[3], 0);
    ExpectMeanNear(tally.PerOpening(tally.planes), planes, 3.0, kOpenings, "planes");
    ExpectMeanNear(tally.PerOpening(tally.compensation), compensation, 200000.0, kOpenings, "compensation");
    ExpectMeanNear(tally.PerOpening(tally.coins), coins, 450.0, kOpenings, "coins");
    EXPECT_EQ(tally.coupons, 0);

    // What the chances panel publishes for the same hangar, exactly as it shows it.
    const auto rows = ChancesPanel::PublishedRewardRows(hangar);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].outcome, "300-350 монет");
    EXPECT_FLOAT_EQ(rows[0].share, 0.5f);
    EXPECT_FLOAT_EQ(rows[3].share, 0.05f);
    const auto planeRows = ChancesPanel::PublishedPlaneRows(hangar.planeChance);
    ASSERT_EQ(planeRows.size(), 4u);
    EXPECT_FLOAT_EQ(planeRows[0].share, 2500.0f / 150000.0f * 8.0f);
    EXPECT_FLOAT_EQ(planeRows[3].share, 2500.0f / 150000.0f);
}

TEST(OddsAuditTest, TheFirstOpeningDrawsFromTheBonusTable) {
    // 10000/3000/1000/5: a plane per roll below 10000 (p = 0.9999); c from 0..9999 gives legendary
    // for 0..4, very rare to 1000 (996 values), rare to 3000 (2000), common the other 6999.
    const HangarSpec hangar = MoneyHangar(0.0f, {5000.0f, 3000.0f, 1500.0f, 500.0f});
    const LootLists lists{kCommon, kRare, kVeryRare, kLegendary};
    const double p = 0.9999;
    const double planes = p + p * p + p * p * p;
    const double share[] = {0.6999, 0.2, 0.0996, 0.0005};
    constexpr std::int64_t kOpenings = 100000;

    const OddsTally first = Measure(hangar, lists, kOpenings, false, true);
    ExpectMeanNear(first.PerOpening(first.planes), planes, 3.0, kOpenings, "planes");
    for (std::size_t list = 0; list < 4; ++list) {
        ExpectMeanNear(first.PerOpening(first.planesByList[list]), planes * share[list], 3.0, kOpenings, "rarity");
    }
    // Later openings of a hangar without a plane chance give none.
    EXPECT_EQ(Measure(hangar, lists, kOpenings).planes, 0);
    // A fixed reward keeps the bonus for later: its first opening has no plane either.
    HangarSpec fixed = hangar;
    fixed.fixedReward = 5000.0f;
    const OddsTally fixedFirst = Measure(fixed, lists, 1000, false, true);
    EXPECT_EQ(fixedFirst.planes, 0);
    EXPECT_EQ(fixedFirst.coins, 5000 * 1000);
}

TEST(OddsAuditTest, CouponRowsCountTheRewardPaidAndAFixedRewardIsOneRow) {
    HangarSpec hangar = MoneyHangar(0.0f, {10001.0f, 5000.0f, 2000.0f, 500.0f});
    hangar.kind = HangarKind::Coupons;
    hangar.price = 8000;
    hangar.couponsRewards = {2, 4, 8};
    // No roll reaches 10001: 2 coupons from 5000 (5001 rolls), 4 from 2000 (3000), 8 below (1999).
    const double rows[] = {0.5001, 0.3, 0.1999};
    constexpr std::int64_t kOpenings = 200000;
    const OddsTally tally = Measure(hangar, LootLists{kCommon, kRare, kVeryRare, kLegendary}, kOpenings);
    ASSERT_EQ(tally.rewardRows.size(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
        ExpectMeanNear(tally.RowRate(row), rows[row], 1.0, kOpenings, "coupon row");
        EXPECT_EQ(tally.paidMin[row], hangar.couponsRewards[row]);
        EXPECT_EQ(tally.paidMax[row], hangar.couponsRewards[row]);
    }
    ExpectMeanNear(tally.PerOpening(tally.coupons), 2 * 0.5001 + 4 * 0.3 + 8 * 0.1999, 8.0, kOpenings, "coupons");
    EXPECT_EQ(tally.coins, 0);

    // The panel publishes a row per reward, each threshold's share of their sum.
    const auto published = ChancesPanel::PublishedRewardRows(hangar);
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].outcome, "2 купона");
    EXPECT_FLOAT_EQ(published[0].share, 10001.0f / 17501.0f);

    HangarSpec fixed = MoneyHangar(0.0f, {5000.0f, 3000.0f, 1500.0f, 500.0f});
    fixed.fixedReward = 5000.0f;
    const auto fixedRows = ChancesPanel::PublishedRewardRows(fixed);
    ASSERT_EQ(fixedRows.size(), 1u);
    EXPECT_EQ(fixedRows[0].outcome, "5000 монеты");
    const OddsTally fixedTally = Measure(fixed, LootLists{kCommon, kRare, kVeryRare, kLegendary}, 1000);
    ASSERT_EQ(fixedTally.rewardRows.size(), 1u);
    EXPECT_EQ(fixedTally.rewardRows[0], 1000);
}

TEST(OddsAuditTest, ASeedGivesTheSameTallyOnAnyNumberOfThreads) {
    const HangarSpec hangar = MoneyHangar(2500.0f, {5000.0f, 3000.0f, 1500.0f, 500.0f});
    const LootLists lists{kCommon, kRare, kVeryRare, kLegendary};
    const OddsTally one = Measure(hangar, lists, 70000, false, false, 11, 1);
    const OddsTally three = Measure(hangar, lists, 70000, false, false, 11, 3);
    EXPECT_EQ(one.rewardRows, three.rewardRows);
    EXPECT_EQ(one.planesByList, three.planesByList);
    EXPECT_EQ(one.coins, three.coins);
    EXPECT_EQ(one.compensation, three.compensation);
    EXPECT_NE(one.coins, Measure(hangar, lists, 70000, false, false, 12, 3).coins);
}

TEST(OddsCommandTest, BadArgumentsAreRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--openings", "0"}, "--openings"},  {{"--openings", "-5"}, "--openings"},
        {{"--openings", "1e6"}, "--openings"}, {{"--openings"}, "needs a value"},
        {{"--seed", "4294967296"}, "--seed"}, {{"--hangar", "x"}, "--hangar"},
        {{"--hangar", "-1"}, "--hangar"},     {{"--fast"}, "--fast"},
    };
    for (const Case& c : cases) {
        const OddsCommand::ParseResult parsed = OddsCommand::Parse(c.args);
        EXPECT_FALSE(parsed.options) << c.args.front();
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
    }
    const OddsCommand::ParseResult good =
        OddsCommand::Parse({"--hangar", "3", "--openings", "500", "--seed", "9", "--json", "--bonus", "--collector"});
    ASSERT_TRUE(good.options);
    EXPECT_EQ(good.options->hangar, 3);
    EXPECT_EQ(good.options->openings, 500);
    EXPECT_EQ(good.options->seed, 9u);
    EXPECT_TRUE(good.options->json && good.options->bonus && good.options->collector);
}

TEST(OddsCommandTest, TheJsonReportHasOneObjectPerShippedHangarWithThePanelsFigures) {
    OddsCommand::Options options;
    options.openings = 20000;
    options.json = true;
    options.bonus = true;
    std::ostringstream out, err;
    ASSERT_EQ(OddsCommand::Run(options, testing::ShippedContent(), out, err), 0) << err.str();

    const auto& hangars = testing::ShippedContent().hangars.Hangars();
    std::istringstream lines(out.str());
    std::string line;
    std::size_t index = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(index, hangars.size());
        const HangarSpec& hangar = hangars[index++];
        const nlohmann::json report = nlohmann::json::parse(line);
        EXPECT_EQ(report["hangar"], hangar.id);
        EXPECT_EQ(report["openings"], 20000);
        EXPECT_EQ(report["firstOpening"]["openings"], 20000);
        const auto published = ChancesPanel::PublishedRewardRows(hangar);
        ASSERT_GE(report["rewards"].size(), published.size());
        double rates = 0.0;
        for (std::size_t row = 0; row < report["rewards"].size(); ++row) {
            if (row < published.size()) {
                EXPECT_EQ(report["rewards"][row]["outcome"], published[row].outcome);
                EXPECT_FLOAT_EQ(report["rewards"][row]["published"].get<float>(), published[row].share);
            }
            rates += report["rewards"][row]["actual"].get<double>();
        }
        EXPECT_NEAR(rates, 1.0, 1e-6) << "every opening falls in one row";
        ASSERT_EQ(report["planes"].size(), 4u);
        EXPECT_EQ(report["planes"][0]["outcome"], "Обычный самолёт");
    }
    EXPECT_EQ(index, hangars.size());

    options.hangar = 99;
    std::ostringstream none, why;
    EXPECT_EQ(OddsCommand::Run(options, testing::ShippedContent(), none, why), OddsCommand::kBadArgumentsStatus);
    EXPECT_NE(why.str().find("no hangar 99"), std::string::npos);
    EXPECT_TRUE(none.str().empty());
}

}  // namespace
}  // namespace propwash::test
