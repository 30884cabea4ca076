// Runs omniNames as a child process. The child gets a kill signal should
// the test process die first, so that a crashed or timed-out test leaves no
// name server behind.
#include "tests/support/omninames_server.hpp"

#include "tests/support/byte_helpers.hpp"

#include "orb/api/orb_url.hpp"

#include <asio.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvel::test {

namespace {

constexpr int kAttempts = 5;
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kStopTimeout = std::chrono::seconds(3);
constexpr const char* kRootMarker = "Root context is ";

bool acceptsConnections(uint16_t port) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code error;
    socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    if (error) return false;
    socket.close(error);
    return true;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The IOR on the line that announces the root context; empty before
// omniNames has written the whole line.
std::string rootIorIn(const std::string& log) {
    const size_t marker = log.find(kRootMarker);
    if (marker == std::string::npos) return {};
    const size_t start = marker + std::char_traits<char>::length(kRootMarker);
    const size_t end = log.find('\n', start);
    if (end == std::string::npos) return {};
    std::string ior = log.substr(start, end - start);
    while (!ior.empty() && (ior.back() == '\r' || ior.back() == ' ')) ior.pop_back();
    return ior.rfind("IOR:", 0) == 0 ? ior : std::string();
}

std::string makeDataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-omninames-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("OmniNamesServer: cannot create a data directory from " + pattern);
    }
    return buffer.data();
}

bool executable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0 &&
           !std::filesystem::is_directory(path);
}

}  // namespace

// Bound to 127.0.0.1:0, then released.
uint16_t freeLoopbackPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io);
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    const uint16_t port = acceptor.local_endpoint().port();
    acceptor.close();
    return port;
}

std::string OmniNamesServer::binary() {
    if (const char* chosen = std::getenv("OMNINAMES"); chosen != nullptr && *chosen != '\0') {
        return executable(chosen) ? std::string(chosen) : std::string();
    }
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate =
            (std::filesystem::path(dir.empty() ? "." : dir) / "omniNames").string();
        if (executable(candidate)) return candidate;
    }
    return {};
}

OmniNamesServer::OmniNamesServer(OmniNamesLaunch launch) : extras_(std::move(launch)) {
    const std::string program = binary();
    if (program.empty()) {
        throw std::runtime_error(
            "omniNames was not found (neither $OMNINAMES nor omniNames on PATH). These tests need "
            "a real omniNames: run scripts/test.sh, the README's test command, which installs it.");
    }
    std::string failures;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::string failure;
        if (tryStart(program, freeLoopbackPort(), failure)) return;
        failures += "\n  attempt " + std::to_string(attempt) + ": " + failure;
    }
    throw std::runtime_error("OmniNamesServer: " + program +
                             " did not start on a loopback port in " + std::to_string(kAttempts) +
                             " attempts:" + failures);
}

OmniNamesServer::~OmniNamesServer() { stop(); }

bool OmniNamesServer::tryStart(const std::string& program, uint16_t port, std::string& failure) {
    port_ = port;
    program_ = program;
    rootIor_.clear();
    dataDir_ = makeDataDir();
    if (!launch({"-start", std::to_string(port), "-always"}, failure)) {
        stop();
        return false;
    }
    return true;
}

bool OmniNamesServer::launch(std::vector<std::string> startArgs, std::string& failure) {
    const std::string errlog = dataDir_ + "/omninames.err";
    const std::string output = dataDir_ + "/omninames.out";
    const std::string portText = std::to_string(port_);
    const std::string endpoint = "giop:tcp:127.0.0.1:" + portText;
    std::vector<std::string> args = {program_};
    args.insert(args.end(), startArgs.begin(), startArgs.end());
    for (const char* arg : {"-datadir", dataDir_.c_str(), "-errlog", errlog.c_str()}) {
        args.emplace_back(arg);
    }
    if (extras_.endpoints) {
        for (const std::string& chosen : extras_.endpoints(port_)) {
            args.insert(args.end(), {"-ORBendPoint", chosen});
        }
    } else {
        args.insert(args.end(), {"-ORBendPoint", endpoint, "-ORBendPointPublish", endpoint});
    }
    args.insert(args.end(), extras_.arguments.begin(), extras_.arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child's environment: this process's, and the launch's added.
    std::vector<std::string> added = extras_.environment;
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
    for (std::string& variable : added) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        failure = "cannot create " + output;
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid < 0) {
        failure = "fork failed";
        return false;
    }
    pid_ = pid;

    // A first start announces the root context; a restart from the data
    // directory keeps the one it had.
    const bool announcesRoot = rootIor_.empty();
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            const std::string how = WIFEXITED(status)
                                        ? "exited with code " + std::to_string(WEXITSTATUS(status))
                                        : "was ended by signal " + std::to_string(WTERMSIG(status));
            failure = "omniNames on port " + portText + " " + how + ": " + fileText(output) +
                      fileText(errlog);
            return false;
        }
        if (acceptsConnections(port_)) {
            if (!announcesRoot) return true;
            rootIor_ = rootIorIn(fileText(errlog));
            if (rootIor_.empty()) rootIor_ = rootIorIn(fileText(output));
            if (!rootIor_.empty()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure = "omniNames on port " + portText +
                      " was not ready within 10 s: " + fileText(output) + fileText(errlog);
            stopProcess();
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void OmniNamesServer::restart() {
    if (dataDir_.empty()) throw std::runtime_error("OmniNamesServer: restart of a stopped server");
    stopProcess();
    // The port may be held for a moment after the old process went.
    std::string failures;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::string failure;
        if (launch({}, failure)) return;
        failures += "\n  attempt " + std::to_string(attempt) + ": " + failure;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    throw std::runtime_error("OmniNamesServer: omniNames did not restart on port " +
                             std::to_string(port_) + ":" + failures);
}

void OmniNamesServer::stop() {
    stopProcess();
    if (!dataDir_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(dataDir_, error);
        if (error) {
            // Left in the temporary folder; worth a line, not a failed test.
            std::cerr << "OmniNamesServer: cannot remove " << dataDir_ << ": " << error.message()
                      << "\n";
        }
        dataDir_.clear();
    }
}

void OmniNamesServer::stopProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
        bool reaped = false;
        while (!reaped && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            reaped = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!reaped) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
}

std::string OmniNamesServer::corbaloc(const std::string& key, const std::string& version) const {
    const std::string prefix = version == "1.0" ? "" : version + "@";
    return "corbaloc::" + prefix + host() + ":" + std::to_string(port_) + "/" +
           orb::escapeUrlOctets(bytesOf(key));
}

std::unique_ptr<OmniNamesServer> OmniNamesTest::server_;
std::string OmniNamesTest::startFailure_;

void OmniNamesTest::SetUpTestSuite() {
    if (server_) return;
    try {
        server_ = std::make_unique<OmniNamesServer>();
        startFailure_.clear();
    } catch (const std::exception& error) {
        startFailure_ = error.what();  // reported by each test's SetUp
    }
}

void OmniNamesTest::TearDownTestSuite() { server_.reset(); }

void OmniNamesTest::SetUp() {
    if (!server_) FAIL() << startFailure_;
}

OmniNamesServer& OmniNamesTest::omniNames() {
    if (!server_) throw std::runtime_error("omniNames is not running: " + startFailure_);
    return *server_;
}

}  // namespace quorvel::test
