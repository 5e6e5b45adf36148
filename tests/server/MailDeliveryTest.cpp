/*
 * Checks how queued mail leaves the outbox and how a message is put together. The delivery tests
 * run over both storages: mail is queued together with a recovery ticket, MailDelivery claims what
 * is due, hands it to a fake transport and records the outcome, and the tests then read the
 * outbox. Time moves only through a manual clock, so retry delays and claims can be checked to the
 * millisecond. The last two tests need no storage and look only at MailMessage.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>

#include "server/core/IsoTime.h"
#include "server/mail/MailDelivery.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::ServiceTestBed;
using testing::TestDatabase;

// Takes or refuses every message, as told, and keeps what it took.
class FakeTransport : public MailTransport {
public:
    // Returns nothing for an accepted message and the reason for a refused one; that reason later
    // shows up as the mail's lastError. Refused calls are counted too, so calls measures attempts
    // and sent measures success.
    std::optional<std::string> Send(const std::string& recipient, const std::string& message) override {
        ++calls;
        if (refuse) return std::string("connection refused");
        sent.emplace_back(recipient, message);
        return std::nullopt;
    }
    bool refuse = false;
    int calls = 0;
    std::vector<std::pair<std::string, std::string>> sent;
};

// The last address, the recipient, is empty because each queued mail brings its own.
const MailMessage::Addresses kSender{"Propwash <noreply@propwash.test>", "support@propwash.test", ""};

// Doubling from 10 s and stopping at 40 s reaches the limit at the third delay, so a short test
// sees both the growth and the cap.
MailDelivery::Timing FastTiming() {
    MailDelivery::Timing timing;
    timing.firstRetry = 10s;
    timing.longestRetry = 40s;
    timing.giveUpAfter = 1h;
    timing.claimFor = 5min;
    return timing;
}

// The body holds a recovery link so that the tests can see it disappear once a mail is sent or
// given up.
OutboxMessage Mail(std::int64_t createdAtMs, const std::string& to = "pilot@mail.ru") {
    return OutboxMessage{0, createdAtMs, to, "Propwash: восстановление пароля",
                         "Откройте ссылку:\nhttps://x.test/recover?token=ab\n"};
}

class MailDeliveryTest : public testing::BothStorages {
protected:
    // The account comes first because the ticket names its player. Both ids are built from the
    // ticket text, so several mails in one test need different tickets.
    void Queue(Storage& storage, const OutboxMessage& mail, const std::string& ticket = "t1") {
        ASSERT_EQ(storage.CreateAccount(AccountRecord{"p-" + ticket, "", "", "c-" + ticket, 0, 0, 0}),
                  StorageStatus::Ok);
        ASSERT_EQ(storage.QueueRecoveryMail(RecoveryTicket{ticket, "p-" + ticket, 1LL << 40}, mail), StorageStatus::Ok);
    }
    // With an empty outbox it reports the failure and returns a blank message, so the caller's
    // checks fail normally instead of reading past the end.
    OutboxMessage Only(Storage& storage) {
        std::vector<OutboxMessage> outbox = *storage.ListOutbox().value;
        EXPECT_EQ(outbox.size(), 1u);
        return outbox.empty() ? OutboxMessage() : outbox[0];
    }
};

TEST_P(MailDeliveryTest, RetriesAfterTheDelayDoublingUpToTheLongestAndGivesUpWhenTheLinkIsDead) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    ManualClock clock(ServiceTestBed::Start());
    FakeTransport transport;
    transport.refuse = true;
    MailDelivery delivery(*storage, transport, kSender, FastTiming(), clock.AsFunction());
    Queue(*storage, Mail(IsoTime::UnixMilliseconds(clock.Now())));

    // Attempt n fails; the next is due after 10, 20, 40, 40 s: not a millisecond before.
    const std::vector<std::chrono::milliseconds> delays = {10s, 20s, 40s, 40s};
    // The first attempt is due at once. The result counts mails that went out, so it is 0 although
    // the transport was called.
    EXPECT_EQ(delivery.DeliverDue(), 0u);
    for (std::size_t n = 0; n < delays.size(); ++n) {
        EXPECT_EQ(delivery.RetryDelay(static_cast<std::int64_t>(n + 1)), delays[n]);
        // Stops one millisecond short of the due time, where the call count must not move, then
        // takes the last step. For n = 0 the count stays 1 at 9.999 s and becomes 2 at 10 s.
        clock.Advance(delays[n] - 1ms);
        delivery.DeliverDue();
        EXPECT_EQ(transport.calls, static_cast<int>(n + 1)) << n;
        clock.Advance(1ms);
        delivery.DeliverDue();
        EXPECT_EQ(transport.calls, static_cast<int>(n + 2)) << n;
    }
    OutboxMessage waiting = Only(*storage);
    // One attempt before the loop and four inside it. Only 110 s have passed, well within the
    // hour, so the mail is still waiting with its body.
    EXPECT_EQ(waiting.attempts, 5);
    EXPECT_EQ(waiting.lastError, "connection refused");
    EXPECT_FALSE(waiting.givenUp);
    EXPECT_NE(waiting.body, "");

    // An attempt whose retry would come after the hour is the last; the link goes with the body.
    clock.Advance(1h);
    delivery.DeliverDue();
    OutboxMessage given = Only(*storage);
    EXPECT_TRUE(given.givenUp);
    EXPECT_EQ(given.body, "");
    // Given up is final: another hour later there is no further call.
    const int calls = transport.calls;
    clock.Advance(1h);
    delivery.DeliverDue();
    EXPECT_EQ(transport.calls, calls);
}

TEST_P(MailDeliveryTest, ASentMailIsMarkedItsLinkClearedAndTwoNodesNeverSendOneTwice) {
    TestDatabase database(GetParam());
    auto first = database.Open();
    auto second = database.Open();
    ManualClock clock(ServiceTestBed::Start());
    FakeTransport transportA;
    FakeTransport transportB;
    MailDelivery nodeA(*first, transportA, kSender, FastTiming(), clock.AsFunction());
    MailDelivery nodeB(*second, transportB, kSender, FastTiming(), clock.AsFunction());
    for (int i = 0; i < 5; ++i) Queue(*first, Mail(IsoTime::UnixMilliseconds(clock.Now())), "t" + std::to_string(i));

    // Both nodes work on the same five mails at once through separate storage objects. How they
    // share them is left open; only the sum of five and the single attempt per mail are fixed.
    std::thread other([&] { nodeB.DeliverDue(); });
    nodeA.DeliverDue();
    other.join();
    EXPECT_EQ(transportA.sent.size() + transportB.sent.size(), 5u);
    for (const OutboxMessage& mail : *first->ListOutbox().value) {
        EXPECT_EQ(mail.sentAtUnixMs, IsoTime::UnixMilliseconds(clock.Now()));
        EXPECT_EQ(mail.attempts, 1);
        EXPECT_EQ(mail.body, "");
    }
    clock.Advance(1h);
    EXPECT_EQ(nodeA.DeliverDue() + nodeB.DeliverDue(), 0u);
    // Kept a week for `outbox list`, then swept.
    clock.Advance(24h * 7);
    // The sweep is part of an ordinary delivery round, so no separate call is needed.
    nodeA.DeliverDue();
    EXPECT_EQ(first->ListOutbox().value->size(), 0u);
}

TEST_P(MailDeliveryTest, AMailBeingSentIsLeftToItsSenderUntilItsClaimRunsOut) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    Queue(*storage, Mail(1000));
    // Claimed at 2000 for 300000 ms, so until 302000: at 301999 nobody else gets the mail, at
    // 302000 it is free again. The attempt is counted with the claim, before anything is sent.
    StorageResult<std::vector<OutboxMessage>> claimed = storage->ClaimDueMail(2000, 2000 + 300000, 20);
    ASSERT_EQ(claimed.value->size(), 1u);
    EXPECT_EQ(claimed.value->front().attempts, 1);
    EXPECT_EQ(storage->ClaimDueMail(2000 + 299999, 0, 20).value->size(), 0u);
    EXPECT_EQ(storage->ClaimDueMail(2000 + 300000, 0, 20).value->size(), 1u);  // that sender died
}

// Tests written with TEST_P run only once they are instantiated with parameters.
PROPWASH_OVER_BOTH_STORAGES(MailDeliveryTest);

std::string Decoded(const std::string& base64) {
    // The line breaks of the mail format are removed first, because the decoder is given no
    // characters to ignore and would reject them.
    std::string compact = std::regex_replace(base64, std::regex("\r\n"), "");
    std::string bytes(compact.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), compact.data(), compact.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return "<not base64>";
    }
    // The buffer was as long as the base64 text, which is more than the decoded bytes need, so it
    // is cut to the real length.
    return bytes.substr(0, length);
}

TEST(MailMessageTest, CarriesTheTextAsItIsAndAnHtmlPartWithTheLinkAsAButton) {
    // The link contains &, < and > on purpose: the plain part must keep them, the HTML part must
    // escape them.
    const std::string text = "Здравствуйте!\n\nОткройте ссылку:\nhttps://game.test/recover?token=ab&x=<1>\n";
    const std::string message =
        MailMessage::Compose({"Propwash <noreply@game.test>", "", "pilot@mail.ru"}, "Propwash: восстановление пароля",
                             text, ServiceTestBed::Start(), "<1@game.test>");
    // Searching backwards from position 0 can only match at the very start, so this fixes the
    // order of the first headers as well.
    EXPECT_EQ(message.rfind("From: Propwash <noreply@game.test>\r\nTo: pilot@mail.ru\r\nSubject: =?UTF-8?B?", 0), 0u);
    EXPECT_EQ(message.find("Reply-To"), std::string::npos);
    EXPECT_NE(message.find("Date: Wed, 23 Dec 2026 03:48:28 +0000\r\n"), std::string::npos);
    std::smatch parts;
    // The base64 characters do not include a hyphen, so each match ends where the next boundary
    // line begins.
    const std::regex part(
        "Content-Type: text/(plain|html); charset=utf-8\r\nContent-Transfer-Encoding: "
        "base64\r\n\r\n([A-Za-z0-9+/=\r\n]+)--");
    std::map<std::string, std::string> bodies;
    for (auto it = std::sregex_iterator(message.begin(), message.end(), part); it != std::sregex_iterator(); ++it) {
        bodies[(*it)[1]] = Decoded((*it)[2]);
    }
    EXPECT_EQ(bodies["plain"], text);
    EXPECT_EQ(bodies["html"], MailMessage::Html("Propwash: восстановление пароля", text));
    EXPECT_NE(bodies["html"].find("<a href=\"https://game.test/recover?token=ab&amp;x=&lt;1&gt;\""), std::string::npos);
    EXPECT_NE(bodies["html"].find("Здравствуйте!"), std::string::npos);
    EXPECT_FALSE(std::regex_search(message, std::regex("[^\r]\n")));  // every line ends in CRLF
}

TEST(MailMessageTest, TakesAnEnvelopeAddressOnlyFromAnAddressWithoutLineBreaks) {
    // A name may stand before the address if the brackets are closed and not empty. A line break
    // inside would otherwise let the text start a header of its own, such as the Bcc shown here.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"noreply@game.test", "noreply@game.test"},
        {"Propwash <noreply@game.test>", "noreply@game.test"},
        {"Propwash <noreply@game.test", std::nullopt},
        {"noreply@game.test\r\nBcc: all@x.test", std::nullopt},
        {"Propwash", std::nullopt},
        {"<>", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(MailMessage::EnvelopeAddress(text), expected) << text;
}

}  // namespace
}  // namespace propwash::server
