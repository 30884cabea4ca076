// The addresses of the hosts in `list -r`'s references: numeric hosts and
// localhost without any lookup, names through the resolver once each and
// for at most the deadline.
#include "naming/tree/host_addresses.hpp"
#include "tests/support/silent_dns_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace quorvel::naming::tree;

namespace {

using Addresses = std::vector<std::string>;
using namespace std::chrono_literals;

TEST(HostAddresses, NumericHostsAndLocalhostAskNoResolver) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    HostAddresses hosts(1h, [asked](const std::string&, const quorvel::orb::Deadline&) {
        ++*asked;
        return Addresses{"10.9.9.9"};
    });
    const struct {
        const char* host;
        Addresses expected;
    } rows[] = {
        {"127.0.0.1", {"loopback"}},
        {"127.0.1.1", {"loopback"}},
        {"[::1]", {"loopback"}},
        {"::1", {"loopback"}},
        {"::FFFF:127.0.0.1", {"loopback"}},
        {"localhost", {"loopback"}},
        {"LocalHost", {"loopback"}},
        {"192.0.2.7", {"192.0.2.7"}},
        {"[2001:DB8:0::1]", {"2001:db8::1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(hosts.of(row.host), row.expected);
    }
    EXPECT_EQ(*asked, 0);
}

TEST(HostAddresses, NamesAskTheResolverOnce) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    HostAddresses hosts(10s, [asked](const std::string& name, const quorvel::orb::Deadline&) {
        ++*asked;
        return name == "gone.example" ? Addresses{}
                                      : Addresses{"10.0.0.1", "127.0.0.1", "10.0.0.1"};
    });
    EXPECT_EQ(hosts.of("Server.Example"), (Addresses{"10.0.0.1", "loopback"}));
    EXPECT_EQ(hosts.of("server.example"), (Addresses{"10.0.0.1", "loopback"}));
    EXPECT_EQ(hosts.of("gone.example"), (Addresses{"gone.example"}));
    EXPECT_EQ(*asked, 2);
}

// A name whose DNS server does not answer is given up at the deadline by
// the ORB's lookup: the name stands for itself, and neither it again nor
// the numeric hosts after it are held up.
TEST(HostAddresses, UnansweredNameEndsAtTheDeadline) {
    quorvel::test::SilentDnsServer dns;
    const quorvel::test::SilentDnsServer::Pointed pointed(dns);
    HostAddresses hosts(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hosts.of("slow.example"), (Addresses{"slow.example"}));
    const auto first = std::chrono::steady_clock::now() - start;
    EXPECT_GE(first, 300ms);
    EXPECT_LT(first, 300ms + 300ms);
    EXPECT_GT(dns.queries(), 0);
    EXPECT_EQ(hosts.of("slow.example"), (Addresses{"slow.example"}));
    EXPECT_EQ(hosts.of("127.0.0.1"), (Addresses{"loopback"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms + 300ms);
}

}  // namespace
