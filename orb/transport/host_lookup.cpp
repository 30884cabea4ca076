#include "orb/transport/host_lookup.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <ares.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <netinet/in.h>
#include <poll.h>

namespace quorvel::orb {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct KeptAnswer {
    std::vector<asio::ip::address> addresses;
    SteadyClock::time_point until;
};

// Answers by lower-case name, kept for kHostCacheTime.
class HostCache {
public:
    std::optional<std::vector<asio::ip::address>> find(const std::string& name) {
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(name);
        if (found == kept_.end()) return std::nullopt;
        if (SteadyClock::now() >= found->second.until) {
            kept_.erase(found);
            return std::nullopt;
        }
        return found->second.addresses;
    }
    void keep(const std::string& name, const std::vector<asio::ip::address>& addresses) {
        std::lock_guard lock(mutex_);
        kept_[name] = {addresses, SteadyClock::now() + kHostCacheTime};
    }
    void clear() {
        std::lock_guard lock(mutex_);
        kept_.clear();
    }

private:
    std::mutex mutex_;
    std::map<std::string, KeptAnswer> kept_;
};

HostCache& hostCache() {
    static HostCache cache;
    return cache;
}

// What the lookup's callback leaves; outlives the channel, whose end calls
// back any lookup still under way.
struct Answer {
    bool done = false;
    int status = ARES_SUCCESS;
    std::vector<asio::ip::address> addresses;
};

void takeAnswer(void* arg, int status, int /*timeouts*/, ares_addrinfo* result) {
    auto& answer = *static_cast<Answer*>(arg);
    answer.done = true;
    answer.status = status;
    if (result == nullptr) return;
    for (const ares_addrinfo_node* node = result->nodes; node != nullptr; node = node->ai_next) {
        if (node->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(node->ai_addr);
            asio::ip::address_v4::bytes_type bytes;
            std::memcpy(bytes.data(), &in->sin_addr, bytes.size());
            answer.addresses.emplace_back(asio::ip::address_v4(bytes));
        } else if (node->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(node->ai_addr);
            asio::ip::address_v6::bytes_type bytes;
            std::memcpy(bytes.data(), &in6->sin6_addr, bytes.size());
            answer.addresses.emplace_back(asio::ip::address_v6(bytes, in6->sin6_scope_id));
        }
    }
    ares_freeaddrinfo(result);
}

[[noreturn]] void failLookup(const std::string& shown, const std::string& why) {
    throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                         CompletionStatus::No,
                         "the host name of " + shown + " could not be resolved: " + why);
}

struct ChannelEnd {
    void operator()(ares_channel channel) const { ares_destroy(channel); }
};
using Channel = std::unique_ptr<std::remove_pointer_t<ares_channel>, ChannelEnd>;

Channel openChannel(const std::string& shown) {
    static const int libraryStatus = ares_library_init(ARES_LIB_INIT_ALL);
    if (libraryStatus != ARES_SUCCESS) failLookup(shown, ares_strerror(libraryStatus));
    ares_channel raw = nullptr;
    const int status = ares_init(&raw);
    if (status != ARES_SUCCESS) failLookup(shown, ares_strerror(status));
    Channel channel(raw);
    const char* servers = std::getenv(kDnsServersVariable);
    if (servers != nullptr && *servers != '\0') {
        const int set = ares_set_servers_ports_csv(channel.get(), servers);
        if (set != ARES_SUCCESS) {
            failLookup(shown, std::string(kDnsServersVariable) + " \"" + servers +
                                  "\" is not a list of servers: " + ares_strerror(set));
        }
    }
    return channel;
}

// Waits on the channel's sockets for its next step, at most until the
// deadline, then lets it go on.
void stepChannel(ares_channel channel, const Deadline& deadline) {
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int bits = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    pollfd polled[ARES_GETSOCK_MAXNUM];
    nfds_t count = 0;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        short events = 0;
        if (ARES_GETSOCK_READABLE(bits, i)) events |= POLLIN;
        if (ARES_GETSOCK_WRITABLE(bits, i)) events |= POLLOUT;
        if (events == 0) continue;
        polled[count++] = {sockets[i], events, 0};
    }
    timeval most{};
    timeval* mostPointer = nullptr;
    if (deadline.bounded()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline.remaining()).count();
        most.tv_sec = static_cast<time_t>(left / 1'000'000);
        most.tv_usec = static_cast<suseconds_t>(left % 1'000'000);
        mostPointer = &most;
    }
    timeval wait{};
    const timeval* chosen = ares_timeout(channel, mostPointer, &wait);
    timespec timeout{};
    if (chosen != nullptr) {
        timeout.tv_sec = chosen->tv_sec;
        timeout.tv_nsec = static_cast<long>(chosen->tv_usec) * 1000;
    }
    const int ready = ::ppoll(polled, count, chosen != nullptr ? &timeout : nullptr, nullptr);
    if (ready <= 0) {
        ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);  // its own timeouts
        return;
    }
    for (nfds_t i = 0; i < count; ++i) {
        const short got = polled[i].revents;
        if (got == 0) continue;
        const bool readable = (got & (POLLIN | POLLERR | POLLHUP)) != 0;
        const bool writable = (got & (POLLOUT | POLLERR | POLLHUP)) != 0;
        ares_process_fd(channel, readable ? polled[i].fd : ARES_SOCKET_BAD,
                        writable ? polled[i].fd : ARES_SOCKET_BAD);
    }
}

// The deadline has passed during a lookup that began at started.
[[noreturn]] void failPassed(const std::string& shown, SteadyClock::time_point started,
                             const Deadline& deadline) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started);
    deadline.raiseNotConnected("could not resolve the host name of " + shown + " (" +
                               std::to_string(spent.count()) + " ms of lookup)");
}

std::vector<asio::ip::address> askResolver(const std::string& name, const std::string& shown,
                                           const Deadline& deadline,
                                           SteadyClock::time_point started) {
    Answer answer;  // before the channel: the channel's end may still call back
    Channel channel = openChannel(shown);
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ares_getaddrinfo(channel.get(), name.c_str(), nullptr, &hints, takeAnswer, &answer);
    while (!answer.done) {
        if (deadline.expired()) failPassed(shown, started, deadline);
        stepChannel(channel.get(), deadline);
    }
    if (answer.status != ARES_SUCCESS) failLookup(shown, ares_strerror(answer.status));
    if (answer.addresses.empty()) failLookup(shown, "no address");
    return answer.addresses;
}

}  // namespace

std::vector<asio::ip::address> lookUpHost(const std::string& host, const std::string& shown,
                                          const Deadline& deadline) {
    asio::error_code notNumeric;
    const asio::ip::address numeric = asio::ip::make_address(host, notNumeric);
    if (!notNumeric) return {numeric};
    std::string name = host;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A call whose deadline has passed looks nothing up, kept or not.
    const auto started = SteadyClock::now();
    if (deadline.expired()) failPassed(shown, started, deadline);
    if (auto kept = hostCache().find(name)) return std::move(*kept);
    std::vector<asio::ip::address> addresses = askResolver(name, shown, deadline, started);
    hostCache().keep(name, addresses);
    return addresses;
}

void forgetLookedUpHosts() { hostCache().clear(); }

}  // namespace quorvel::orb
