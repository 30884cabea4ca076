// Quorvel, omniORB's C++ client and a raw replay of Quorvel's request
// octets, side by side against omniNames in one run. Each repetition runs a
// block of operations per client, the clients' order rotated from one
// repetition to the next; the table gives each client's median and the
// medians of the ratios taken within each repetition.
//
//   side_by_side --server PORT --big-server PORT [--repetitions N] [--quick]
//
// Both servers are omniNames on 127.0.0.1, fresh: the benchmark fills
// them. The big one must allow messages of 64 MiB (-ORBgiopMaxMsgSize).
#include "bench/side_by_side/capture_relay.hpp"
#include "bench/side_by_side/omniorb_client.hpp"
#include "bench/side_by_side/probe_runner.hpp"
#include "bench/side_by_side/process_measures.hpp"
#include "bench/side_by_side/quorvel_client.hpp"
#include "bench/side_by_side/quorvel_decode.hpp"
#include "bench/side_by_side/raw_client.hpp"
#include "bench/side_by_side/results_table.hpp"
#include "bench/side_by_side/thread_figures.hpp"

#include "naming/proxies/nm_context.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel::naming;
using namespace quorvel::bench;

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr int32_t kBigMessageMiB = 64;
constexpr const char* kObjectId = "bench-object";
// Thread t of the thread rows resolves this prefix and t, bound to a
// context of its own.
constexpr const char* kThreadNamePrefix = "thread-";
constexpr int32_t kListSizes[] = {100, 1000, 10000};

struct Options {
    uint16_t server = 0;
    uint16_t bigServer = 0;
    int repetitions = 7;
    bool quick = false;        // fewer operations per block: a trial run
    int32_t bigList = 100000;  // bindings of the big server's list
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--server") {
            options.server = static_cast<uint16_t>(std::stoi(value()));
        } else if (arg == "--big-server") {
            options.bigServer = static_cast<uint16_t>(std::stoi(value()));
        } else if (arg == "--repetitions") {
            options.repetitions = std::max(1, std::stoi(value()));
        } else if (arg == "--big-list") {
            options.bigList = std::max(1, std::stoi(value()));
        } else if (arg == "--quick") {
            options.quick = true;
        } else {
            throw std::runtime_error("unknown argument " + arg);
        }
    }
    if (options.server == 0 || options.bigServer == 0) {
        throw std::runtime_error(
            "usage: side_by_side --server PORT --big-server PORT "
            "[--repetitions N] [--quick] [--big-list N]");
    }
    return options;
}

// Every timed operation checks what it got, so a failing client cannot
// pass for a fast one.
void expectCount(const char* client, int32_t got, int32_t wanted) {
    if (got != wanted) {
        throw std::runtime_error(std::string(client) + " got " + std::to_string(got) +
                                 " bindings where " + std::to_string(wanted) + " are bound");
    }
}

std::string address(uint16_t port) { return std::string(kHost) + ":" + std::to_string(port); }

// One operation of each client; an empty one does not take part.
struct Operations {
    std::function<void()> run[kClients];
};

// One figure: its name, the operations in one block, each client's operation.
struct Figure {
    std::string name;
    int perBlock = 1;
    Operations ops;
};

// Per client per repetition: nanoseconds per operation.
std::array<std::vector<double>, kClients> timeFigure(const Figure& figure, int repetitions) {
    std::array<std::vector<double>, kClients> perOperation;
    std::vector<size_t> clients;
    for (size_t c = 0; c < kClients; ++c) {
        if (figure.ops.run[c]) clients.push_back(c);
    }
    // Warm: connections open, caches and allocator primed.
    for (size_t c : clients) {
        for (int i = 0; i < std::max(1, figure.perBlock / 10); ++i) figure.ops.run[c]();
    }
    for (int rep = 0; rep < repetitions; ++rep) {
        for (size_t k = 0; k < clients.size(); ++k) {
            const size_t c = clients[(k + static_cast<size_t>(rep)) % clients.size()];
            const uint64_t start = nowNs();
            for (int i = 0; i < figure.perBlock; ++i) figure.ops.run[c]();
            const uint64_t elapsed = nowNs() - start;
            perOperation[c].push_back(static_cast<double>(elapsed) / figure.perBlock);
        }
    }
    return perOperation;
}

FigureRow rowOf(const std::string& name, const std::string& unit, double divisor,
                const std::array<std::vector<double>, kClients>& nanoseconds) {
    FigureRow row{name, unit, {}};
    for (size_t c = 0; c < kClients; ++c) {
        for (double ns : nanoseconds[c]) row.values[c].push_back(ns / divisor);
    }
    return row;
}

// Events per operation of each client over one block, the counter's own
// cost taken off; empty where the counter is unavailable.
FigureRow countFigure(const std::string& name, const std::string& unit, const Figure& figure,
                      ThreadEventCounter& counter) {
    FigureRow row{name, unit, {}};
    if (!counter.available()) return row;
    counter.start();
    const uint64_t idle = counter.stop();
    for (size_t c = 0; c < kClients; ++c) {
        if (!figure.ops.run[c]) continue;
        counter.start();
        for (int i = 0; i < figure.perBlock; ++i) figure.ops.run[c]();
        const uint64_t count = counter.stop();
        row.values[c].push_back(static_cast<double>(count > idle ? count - idle : 0) /
                                figure.perBlock);
    }
    return row;
}

// A file of octets for a probe, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::vector<uint8_t>& octets)
        : path_((std::filesystem::temp_directory_path() /
                 ("sbs-request-" + std::to_string(::getpid()) + "-" + std::to_string(next_++)))
                    .string()) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(octets.data()),
                   static_cast<std::streamsize>(octets.size()));
    }
    ~TemporaryFile() { std::filesystem::remove(path_); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    static inline int next_ = 0;
    std::string path_;
};

// Instructions a program runs in user space, all threads, as valgrind's
// callgrind counts them; none when valgrind is not there.
std::optional<double> valgrindInstructions(std::vector<std::string> args) {
    if (::system("valgrind --version >/dev/null 2>&1") != 0) return std::nullopt;
    args.insert(args.begin(), {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"});
    const std::string log = runProbe(args, STDERR_FILENO);
    const size_t at = log.find("Collected : ");
    if (at == std::string::npos) return std::nullopt;
    return std::stod(log.substr(at + 12));
}

std::filesystem::path ownDirectory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The reply status of a captured reply, read from its header; a check that
// the replayed octets are answered as Quorvel's were.
uint32_t replyStatus(std::span<const uint8_t> reply) {
    constexpr uint8_t kReply = 1;
    if (reply.size() < 24 || reply[7] != kReply) {
        throw std::runtime_error("the server answered a replayed request with " +
                                 std::to_string(reply.size()) + " octets of GIOP message type " +
                                 std::to_string(reply.size() > 7 ? reply[7] : -1));
    }
    const bool little = (reply[6] & 1) != 0;
    auto ulongAt = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | reply[at + (little ? 3 - i : i)];
        return value;
    };
    // GIOP 1.2: id, status. 1.0 and 1.1: service contexts (none from
    // omniNames), id, status.
    if (reply[5] >= 2) return ulongAt(16);
    if (ulongAt(12) != 0) throw std::runtime_error("a reply with service contexts");
    return ulongAt(20);
}

class Bench {
public:
    explicit Bench(const Options& options)
        : options_(options),
          omniOrb_(size_t{kBigMessageMiB} * 1024 * 1024),
          quorvel_(0),
          quorvelBig_(kBigMessageMiB),
          raw_(kHost, options.server),
          rawBig_(kHost, options.bigServer),
          threads_(ThreadProbes{ownDirectory().string() + "/sbs_quorvel_probe",
                                quorvelUrl(options.server, "1.2"),
                                ownDirectory().string() + "/sbs_omniorb_probe",
                                omniUrl(options.server, "1.2"), kThreadNamePrefix,
                                options.repetitions, options.quick ? 50 : 250}) {}

    void run() {
        fill();
        capture();
        ResultsTable table;
        timeEverything(table);
        countEverything(table);
        measureMemory(table);
        measureColdStart(table);
        table.addNote("Medians over " + std::to_string(options_.repetitions) +
                      " repetitions; ratios are taken within each repetition, then their median.");
        table.addNote(
            "big server: omniNames allowed 64 MiB messages; every client's cap is 64 MiB "
            "there.");
        table.addNote(
            "Decoding: the captured reply in memory; Quorvel's reassembles its fragments "
            "first (its call decodes each as it arrives); omniORB's reads one buffer, as it "
            "reads each fragment where it arrived.");
        table.addNote(
            "System calls: entries of the calling thread (raw_syscalls:sys_enter) over "
            "one block. Memory: each client in a process of its own.");
        table.print(std::cout);
        threads_.printBoundSweep(std::cout);
    }

private:
    int blocks(int full) const { return options_.quick ? std::max(1, full / 10) : full; }

    std::string omniUrl(uint16_t port, const std::string& version) const {
        return "corbaloc:iiop:" + version + "@" + address(port) + "/NameService";
    }
    std::string quorvelUrl(uint16_t port, const std::string& version) const {
        return "corbaloc::" + (version == "1.0" ? std::string() : version + "@") + address(port) +
               "/NameService";
    }

    // The object to resolve and the listed contexts, bound through omniORB.
    // omniNames looks through a context's bindings one by one on every
    // bind, so filling costs time growing with the square of the count;
    // nil objects keep its bindings small and the search fast, so the big
    // list fills in tens of seconds rather than minutes (binding from
    // several threads only makes omniNames contend). A listing carries no
    // objects.
    void fill() {
        const uint64_t start = nowNs();
        omniRoot_ = omniOrb_.context(omniUrl(options_.server, "1.2"));
        omniRoot10_ = omniOrb_.context(omniUrl(options_.server, "1.0"));
        auto bigRoot = omniOrb_.context(omniUrl(options_.bigServer, "1.2"));
        omniOrbBind(*omniRoot_, *omniOrbName(kObjectId, ""), *omniRoot_);
        for (int32_t size : kListSizes) {
            auto context = omniOrbBindNewContext(*omniRoot_, *omniOrbName(listName(size), ""));
            omniOrbBindMany(*context, "entry-", "k", size, nullptr);
            omniLists_.push_back(context);
        }
        for (int t = 0; t < kMostThreads; ++t) {
            omniOrbBindNewContext(*omniRoot_,
                                  *omniOrbName(kThreadNamePrefix + std::to_string(t), ""));
        }
        omniBigList_ =
            omniOrbBindNewContext(*bigRoot, *omniOrbName(listName(options_.bigList), ""));
        omniOrbBindMany(*omniBigList_, "entry-", "k", options_.bigList, nullptr);
        std::cout << "filled: 1 object, " << kMostThreads
                  << " contexts for the threads, lists of 100, 1000, 10000 and (second server) "
                  << options_.bigList << " in " << (nowNs() - start) / 1000000 << " ms\n";

        quorvelRoot_ = quorvel_.context(quorvelUrl(options_.server, "1.2"));
        quorvelRoot10_ = quorvel_.context(quorvelUrl(options_.server, "1.0"));
        quorvelObject_ = quorvelName(kObjectId, "");
        omniObject_ = omniOrbName(kObjectId, "");
        for (const auto& context : omniLists_) {
            quorvelLists_.push_back(quorvel_.context(omniOrbIor(*context)));
        }
        quorvelBigList_ = quorvelBig_.context(omniOrbIor(*omniBigList_));
    }

    static std::string listName(int32_t size) { return "list-" + std::to_string(size); }

    // Quorvel's own request octets for each operation, through a relay.
    template <typename Op>
    std::vector<uint8_t> captured(uint16_t serverPort, int32_t largestMiB, Op op) {
        CaptureRelay relay(serverPort);
        QuorvelClient client(largestMiB);
        op(client, address(relay.port()));
        op(client, address(relay.port()));  // the second: on a warm connection
        return relay.lastRequest();
    }

    void capture() {
        for (const std::string version : {"1.2", "1.0"}) {
            auto request =
                captured(options_.server, 0, [&](QuorvelClient& client, const std::string& at) {
                    const std::string v = version == "1.0" ? "" : version + "@";
                    auto root = client.context("corbaloc::" + v + at + "/NameService");
                    quorvelResolve(*root, quorvelObject_);
                });
            (version == "1.2" ? resolve12_ : resolve10_) = request;
        }
        for (size_t i = 0; i < quorvelLists_.size(); ++i) {
            const int32_t size = kListSizes[i];
            listRequests_.push_back(
                captured(options_.server, 0, [&](QuorvelClient& client, const std::string& at) {
                    auto context = client.context(quorvelCorbalocAt(*quorvelLists_[i], at, "1.2"));
                    quorvelList(*context, size);
                }));
        }
        bigListRequest_ = captured(
            options_.bigServer, kBigMessageMiB, [&](QuorvelClient& client, const std::string& at) {
                auto context = client.context(quorvelCorbalocAt(*quorvelBigList_, at, "1.2"));
                quorvelList(*context, options_.bigList);
            });
        for (const auto* request : {&resolve12_, &resolve10_}) {
            if (replyStatus(raw_.call(*request)) != 0)
                throw std::runtime_error("replayed resolve failed");
        }
        for (const auto& request : listRequests_) {
            auto reply = raw_.call(request);
            if (replyStatus(reply) != 0) throw std::runtime_error("replayed list failed");
            listReplies_.emplace_back(reply.begin(), reply.end());
        }
        auto reply = rawBig_.call(bigListRequest_);
        if (replyStatus(reply) != 0) throw std::runtime_error("replayed big list failed");
        bigListReply_.assign(reply.begin(), reply.end());
        std::cout << "list(10000) reply: " << splitGiopMessages(listReplies_[2]).size()
                  << " GIOP messages, " << listReplies_[2].size()
                  << " octets; big list: " << splitGiopMessages(bigListReply_).size()
                  << " messages, " << bigListReply_.size() << " octets\n";
    }

    Figure resolveFigure(const std::string& version) {
        const bool v10 = version == "1.0";
        Figure figure{"resolve, warm, GIOP " + version, blocks(2000), {}};
        auto quorvelRoot = v10 ? quorvelRoot10_ : quorvelRoot_;
        auto omniRoot = v10 ? omniRoot10_ : omniRoot_;
        const std::vector<uint8_t>& request = v10 ? resolve10_ : resolve12_;
        figure.ops.run[kQuorvel] = [this, quorvelRoot] {
            if (!quorvelResolve(*quorvelRoot, quorvelObject_))
                throw std::runtime_error("Quorvel: nil");
        };
        figure.ops.run[kOmniOrb] = [this, omniRoot] {
            if (!omniOrbResolve(*omniRoot, *omniObject_)) throw std::runtime_error("omniORB: nil");
        };
        figure.ops.run[kRaw] = [this, &request] { raw_.call(request); };
        return figure;
    }

    Figure listFigure(size_t index) {
        const int32_t size = kListSizes[index];
        Figure figure{"list(" + std::to_string(size) + ")",
                      blocks(std::max(2, 1000000 / (size * 10))),
                      {}};
        auto quorvelContext = quorvelLists_[index];
        auto omniContext = omniLists_[index];
        const std::vector<uint8_t>& request = listRequests_[index];
        figure.ops.run[kQuorvel] = [quorvelContext, size] {
            expectCount("Quorvel", quorvelList(*quorvelContext, size), size);
        };
        figure.ops.run[kOmniOrb] = [omniContext, size] {
            expectCount("omniORB", omniOrbList(*omniContext, size), size);
        };
        figure.ops.run[kRaw] = [this, &request] { raw_.call(request); };
        return figure;
    }

    Figure bigListFigure() {
        Figure figure{"list(" + std::to_string(options_.bigList) + ") (big server)",
                      options_.quick ? 1 : 2,
                      {}};
        figure.ops.run[kQuorvel] = [this] {
            expectCount("Quorvel", quorvelList(*quorvelBigList_, options_.bigList),
                        options_.bigList);
        };
        figure.ops.run[kOmniOrb] = [this] {
            expectCount("omniORB", omniOrbList(*omniBigList_, options_.bigList), options_.bigList);
        };
        figure.ops.run[kRaw] = [this] { rawBig_.call(bigListRequest_); };
        return figure;
    }

    Figure decodeFigure(const std::vector<uint8_t>& reply, int32_t bindings, int perBlock) {
        Figure figure{"decode only, list(" + std::to_string(bindings) + ") reply",
                      blocks(perBlock),
                      {}};
        auto omniReply = omniOrbReassemble(reply);
        const size_t largest = size_t{kBigMessageMiB} * 1024 * 1024;
        figure.ops.run[kQuorvel] = [&reply, largest, bindings] {
            expectCount("Quorvel", quorvelDecodeListReply(reply, largest), bindings);
        };
        figure.ops.run[kOmniOrb] = [omniReply, bindings] {
            expectCount("omniORB", omniOrbDecodeListReply(*omniReply), bindings);
        };
        return figure;
    }

    void timeEverything(ResultsTable& table) {
        const int reps = options_.repetitions;
        for (const std::string version : {"1.2", "1.0"}) {
            table.add(rowOf(resolveFigure(version).name, "µs", 1000,
                            timeFigure(resolveFigure(version), reps)));
        }
        threads_.run();
        threads_.addRows(table);
        std::vector<FigureRow> perBinding;
        for (size_t i = 0; i < std::size(kListSizes); ++i) {
            const Figure figure = listFigure(i);
            const auto ns = timeFigure(figure, reps);
            table.add(rowOf(figure.name + ", one call", "µs", 1000, ns));
            perBinding.push_back(rowOf(figure.name + " per binding", "ns", kListSizes[i], ns));
        }
        const Figure big = bigListFigure();
        const auto bigNs = timeFigure(big, reps);
        table.add(rowOf(big.name, "ms", 1e6, bigNs));
        perBinding.push_back(rowOf(big.name + " per binding", "ns", options_.bigList, bigNs));
        for (FigureRow& row : perBinding) table.add(std::move(row));
        const Figure decode = decodeFigure(listReplies_[2], 10000, 20);
        table.add(rowOf(decode.name, "µs", 1000, timeFigure(decode, reps)));
        const Figure bigDecode = decodeFigure(bigListReply_, options_.bigList, 3);
        table.add(rowOf(bigDecode.name, "ms", 1e6, timeFigure(bigDecode, reps)));
    }

    void countEverything(ResultsTable& table) {
        ThreadEventCounter calls = ThreadEventCounter::systemCalls();
        ThreadEventCounter instructions = ThreadEventCounter::userInstructions();
        for (const std::string version : {"1.2", "1.0"}) {
            table.add(countFigure("system calls, resolve GIOP " + version, "calls",
                                  resolveFigure(version), calls));
        }
        table.add(countFigure("system calls, list(10000)", "calls", listFigure(2), calls));
        table.add(
            countFigure("system calls, " + bigListFigure().name, "calls", bigListFigure(), calls));
        FigureRow counted = countFigure("user instructions, resolve GIOP 1.2", "k instr",
                                        resolveFigure("1.2"), instructions);
        for (std::vector<double>& values : counted.values) {
            for (double& value : values) value /= 1000;
        }
        table.add(std::move(counted));
        if (!calls.available()) table.addNote("system calls: n/a (" + calls.problem() + ")");
        if (!instructions.available()) countInstructionsUnderValgrind(table);
    }

    void measureMemory(ResultsTable& table) {
        const std::string dir = ownDirectory().string();
        const std::string url =
            quorvelCorbalocAt(*quorvelBigList_, address(options_.bigServer), "1.2");
        const TemporaryFile requestFile(bigListRequest_);
        const std::string cap = std::to_string(kBigMessageMiB);
        const std::vector<std::string> probes[kClients] = {
            {dir + "/sbs_quorvel_probe", "memory", url, std::to_string(options_.bigList), cap},
            {dir + "/sbs_omniorb_probe", "memory", url, std::to_string(options_.bigList), cap},
            {dir + "/sbs_raw_probe", "memory", kHost, std::to_string(options_.bigServer),
             requestFile.path()}};
        const std::string listed = "list(" + std::to_string(options_.bigList) + ")";
        FigureRow growth{"peak RSS growth, " + listed, "MiB", {}};
        FigureRow peak{"peak RSS (VmHWM), " + listed, "MiB", {}};
        for (int rep = 0; rep < 3; ++rep) {
            for (size_t k = 0; k < kClients; ++k) {
                const size_t c = (k + static_cast<size_t>(rep)) % kClients;
                std::istringstream line(runProbe(probes[c]));
                long before = 0, hwm = 0;
                line >> before >> hwm;
                growth.values[c].push_back(static_cast<double>(hwm - before) / 1024);
                peak.values[c].push_back(static_cast<double>(hwm) / 1024);
            }
        }
        table.add(std::move(growth));
        table.add(std::move(peak));
    }

    // The resolve probe of Quorvel and omniORB, count resolves.
    std::vector<std::string> resolveProbe(Client client, int count) const {
        const std::string dir = ownDirectory().string();
        if (client == kQuorvel) {
            return {dir + "/sbs_quorvel_probe", "resolve", quorvelUrl(options_.server, "1.2"),
                    kObjectId, std::to_string(count)};
        }
        return {dir + "/sbs_omniorb_probe", "resolve", omniUrl(options_.server, "1.2"), kObjectId,
                std::to_string(count)};
    }

    void measureColdStart(ResultsTable& table) {
        const std::vector<std::string> probes[2] = {resolveProbe(kQuorvel, 1),
                                                    resolveProbe(kOmniOrb, 1)};
        const int perBlock = options_.quick ? 2 : 10;
        FigureRow row{"cold start: ORB, narrow, resolve, exit", "ms", {}};
        for (int rep = 0; rep < options_.repetitions; ++rep) {
            for (size_t k = 0; k < 2; ++k) {
                const size_t c = (k + static_cast<size_t>(rep)) % 2;
                const uint64_t start = nowNs();
                for (int i = 0; i < perBlock; ++i) runProbe(probes[c]);
                row.values[c].push_back(static_cast<double>(nowNs() - start) / perBlock / 1e6);
            }
        }
        table.add(std::move(row));
    }

    // Without hardware counters: each client's probe under callgrind, with
    // 1 and 1 + n resolves; the difference over n.
    void countInstructionsUnderValgrind(ResultsTable& table) {
        const int n = options_.quick ? 100 : 1000;
        const TemporaryFile request(resolve12_);
        auto rawProbe = [&](int count) {
            return std::vector<std::string>{ownDirectory().string() + "/sbs_raw_probe",
                                            "resolve",
                                            kHost,
                                            std::to_string(options_.server),
                                            request.path(),
                                            std::to_string(count)};
        };
        FigureRow row{"user instructions, resolve GIOP 1.2", "k instr", {}};
        for (Client c : {kQuorvel, kOmniOrb, kRaw}) {
            auto one = valgrindInstructions(c == kRaw ? rawProbe(1) : resolveProbe(c, 1));
            auto more = valgrindInstructions(c == kRaw ? rawProbe(1 + n) : resolveProbe(c, 1 + n));
            if (!one || !more) {
                table.addNote("user instructions: n/a (no perf counters, no valgrind)");
                return;
            }
            row.values[c].push_back((*more - *one) / n / 1000);
        }
        table.add(std::move(row));
        table.addNote("User instructions: callgrind's count of each client's process, (1 + " +
                      std::to_string(n) + " resolves - 1 resolve) / " + std::to_string(n) + ".");
    }

    Options options_;
    OmniOrbClient omniOrb_;
    QuorvelClient quorvel_;
    QuorvelClient quorvelBig_;
    RawClient raw_;
    RawClient rawBig_;
    ThreadFigures threads_;

    std::shared_ptr<OmniOrbContext> omniRoot_, omniRoot10_, omniBigList_;
    std::vector<std::shared_ptr<OmniOrbContext>> omniLists_;
    std::shared_ptr<OmniOrbName> omniObject_;
    std::shared_ptr<c_NmContext> quorvelRoot_, quorvelRoot10_, quorvelBigList_;
    std::vector<std::shared_ptr<c_NmContext>> quorvelLists_;
    std::shared_ptr<c_NmNameComponentSeq> quorvelObject_;

    std::vector<uint8_t> resolve12_, resolve10_, bigListRequest_, bigListReply_;
    std::vector<std::vector<uint8_t>> listRequests_, listReplies_;
};

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        std::cout << "side by side: " << options.repetitions << " repetitions, "
                  << ::sysconf(_SC_NPROCESSORS_ONLN) << " CPUs, load average " << loadAverage()
                  << "\n";
        Bench bench(options);
        bench.run();
        std::cout << "load average at the end: " << loadAverage() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "side_by_side: " << e.what() << "\n";
        return 1;
    }
}
