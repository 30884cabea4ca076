// A real omniNames for interoperation tests: started on a free loopback
// port with a fresh data directory of its own, stopped and removed again
// when the object goes. omniNames is killed should the thread that started
// it end first, so start it from the test's own thread.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// A port of 127.0.0.1 that was free a moment ago.
uint16_t freeLoopbackPort();

// What a start adds to the plain one (omniNames serving TLS, say).
struct OmniNamesLaunch {
    // The -ORBendPoint values for a start on port, the one waited for;
    // none: giop:tcp:127.0.0.1:<port>, the only one published.
    std::function<std::vector<std::string>(uint16_t port)> endpoints;
    std::vector<std::string> arguments;    // further options, behind the fixture's own
    std::vector<std::string> environment;  // "NAME=value", added to the child's
};

class OmniNamesServer {
public:
    // Starts omniNames and waits (bounded) until it listens and has written
    // its root context's IOR. Throws std::runtime_error when omniNames is
    // missing or does not come up.
    OmniNamesServer() : OmniNamesServer(OmniNamesLaunch{}) {}
    explicit OmniNamesServer(OmniNamesLaunch launch);
    ~OmniNamesServer();
    OmniNamesServer(const OmniNamesServer&) = delete;
    OmniNamesServer& operator=(const OmniNamesServer&) = delete;

    uint16_t port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }
    // "corbaloc::<version>@127.0.0.1:<port>/<key>" ("1.0" leaves the version out).
    std::string corbaloc(const std::string& key = "NameService",
                         const std::string& version = "1.2") const;
    // The root naming context as omniNames printed it ("IOR:...").
    std::string rootIor() const { return rootIor_; }

    // The omniNames program: $OMNINAMES when set, else omniNames on PATH;
    // empty when neither is there.
    static std::string binary();

    // Stops the server (SIGTERM, SIGKILL after 3 s) and removes its data.
    // Called by the destructor; calling it twice is harmless.
    void stop();

    // Stops omniNames and starts it again on the same port from the same
    // data directory, so that its bindings and root context survive, as
    // after a restart of the service. Throws std::runtime_error when it
    // does not come up again.
    void restart();

private:
    // One attempt on one port; false when omniNames did not come up.
    bool tryStart(const std::string& program, uint16_t port, std::string& failure);
    // Runs omniNames with startArgs and the fixture's own options and waits
    // (bounded) until it listens; false, with the reason, when it did not.
    bool launch(std::vector<std::string> startArgs, std::string& failure);
    // Ends the process and keeps the data directory.
    void stopProcess();

    OmniNamesLaunch extras_;
    std::string program_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string dataDir_;
    std::string rootIor_;
};

// Test suites that share one omniNames, started before their first test
// and stopped after their last. When it cannot start, every test of the
// suite fails with the reason (an exception out of SetUpTestSuite would
// only skip them).
class OmniNamesTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static OmniNamesServer& omniNames();

protected:
    void SetUp() override;

private:
    static std::unique_ptr<OmniNamesServer> server_;
    static std::string startFailure_;
};

}  // namespace quorvel::test
