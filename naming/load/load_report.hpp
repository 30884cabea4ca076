// The report of a load run, as text for people and as one JSON document
// that carries the histogram itself, so that runs made at the same time on
// several machines can be merged later: calls and errors summed,
// percentiles read from the merged buckets, never averaged.
#pragma once

#include "naming/load/load_run.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::naming::load {

struct LoadServer {
    std::string host;
    uint16_t port = 0;
    std::string giop;
};

struct LoadReport {
    std::vector<LoadServer> servers;  // one a run; several when merged
    std::string operation;
    size_t threads = 0;  // summed when merged
    double rate = 0;     // calls per second asked for in all; 0: closed loop
    double warmupSeconds = 0;
    double callsPerSecond = 0;  // of one run; the sum of the runs' when merged
    LoadResult result;
    size_t runs = 1;          // how many runs were merged into it
    std::string scratchName;  // "" when the run needed none
};

// What a report shows: one JSON document, which carries the histogram's
// buckets and the per-second series; the lines of text for people; the
// one line of --quiet.
struct LoadReportText {
    nlohmann::json data = nlohmann::json::object();
    std::vector<std::string> lines;
    std::string quietLine;
};
LoadReportText loadReportText(const LoadReport& report);

// A document that is no report of quorvel-cli load --json.
class LoadReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A report read back from its JSON document; raises LoadReportError,
// naming what, for a document that is not one (or whose histogram has
// another layout).
LoadReport loadReportFromJson(const nlohmann::json& document, const std::string& what);
// The combined report of runs made at the same time.
LoadReport mergeLoadReports(const std::vector<LoadReport>& reports);

// "31.2 µs", "2.31 ms", "1.50 s".
std::string durationText(std::chrono::nanoseconds duration);
// "113,990 calls/s"; "2.50 calls/s" below ten.
std::string rateText(double callsPerSecond);

}  // namespace quorvel::naming::load
