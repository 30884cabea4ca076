// Host names under the call's deadline: numeric hosts ask no DNS server,
// a name that a silent DNS server holds ends at the deadline naming the
// host and the time spent, and a name that cannot be looked up at all
// fails at once.
#include "tests/support/deadline_slack.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/scoped_environment.hpp"
#include "tests/support/silent_dns_server.hpp"

#include "orb/base/orb_clock.hpp"
#include "orb/base/orb_deadline.hpp"
#include "orb/transport/host_lookup.hpp"

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

TEST(HostLookup, NumericHostsAskNoServer) {
    SilentDnsServer dns;
    const SilentDnsServer::Pointed pointed(dns);
    const struct {
        const char* host;
        const char* address;
    } rows[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"192.0.2.7", "192.0.2.7"},
        {"::1", "::1"},
        {"2001:DB8:0::1", "2001:db8::1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        const auto addresses =
            lookUpHost(row.host, row.host, Deadline::after(200ms, OrbClock::steady()));
        ASSERT_EQ(addresses.size(), 1u);
        EXPECT_EQ(addresses[0].to_string(), row.address);
    }
    EXPECT_EQ(dns.queries(), 0);
}

TEST(HostLookup, SilentServerEndsAtTheDeadline) {
    SilentDnsServer dns;
    const SilentDnsServer::Pointed pointed(dns);
    const auto start = std::chrono::steady_clock::now();
    const auto error = errorOf([] {
        lookUpHost("silent.example", "silent.example:2809",
                   Deadline::after(300ms, OrbClock::steady()));
    });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT);
    EXPECT_EQ(error->completed(), CompletionStatus::No);
    EXPECT_NE(error->description().find("could not resolve the host name of silent.example:2809 ("),
              std::string::npos)
        << error->description();
    EXPECT_TRUE(error->description().ends_with(" ms of lookup) within 300 ms"))
        << error->description();
    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, 300ms + kDeadlineSlack);
    EXPECT_GT(dns.queries(), 0);
}

TEST(HostLookup, UnusableServerListFailsAtOnce) {
    const auto error = [] {
        ScopedEnvironment environment;
        environment.set(kDnsServersVariable, "not a server");
        forgetLookedUpHosts();
        return errorOf([] {
            lookUpHost("some.example", "some.example:2809",
                       Deadline::after(5s, OrbClock::steady()));
        });
    }();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT);
    EXPECT_NE(error->description().find("QUORVEL_DNS_SERVERS \"not a server\""), std::string::npos)
        << error->description();
}

}  // namespace
