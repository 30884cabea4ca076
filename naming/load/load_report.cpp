#include "naming/load/load_report.hpp"

#include <algorithm>
#include <cstdio>

namespace quorvel::naming::load {

namespace {

using std::chrono::nanoseconds;

struct Percentile {
    const char* name;
    double share;
};
constexpr Percentile kPercentiles[] = {
    {"p50", 0.50}, {"p90", 0.90}, {"p99", 0.99}, {"p99.9", 0.999}};

double microseconds(nanoseconds value) { return static_cast<double>(value.count()) / 1e3; }

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 1234567 as "1,234,567".
std::string grouped(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string serverText(const LoadServer& server) {
    return server.host + ":" + std::to_string(server.port) + ", GIOP " + server.giop;
}

nlohmann::json histogramJson(const LatencyHistogram& histogram) {
    nlohmann::json buckets = nlohmann::json::array();
    for (const auto& [index, count] : histogram.buckets()) buckets.push_back({index, count});
    return {{"unit", "ns"},
            {"sub_buckets", LatencyHistogram::kSubBuckets},
            {"lowest_ns", LatencyHistogram::kLowest.count()},
            {"highest_ns", LatencyHistogram::kHighest.count()},
            {"count", histogram.count()},
            {"min_ns", histogram.min().count()},
            {"max_ns", histogram.max().count()},
            {"buckets", std::move(buckets)}};
}

LatencyHistogram histogramFromJson(const nlohmann::json& json, const std::string& what) {
    if (json.value("unit", "") != "ns" ||
        json.value("sub_buckets", 0u) != LatencyHistogram::kSubBuckets ||
        json.value("lowest_ns", int64_t{0}) != LatencyHistogram::kLowest.count() ||
        json.value("highest_ns", int64_t{0}) != LatencyHistogram::kHighest.count()) {
        throw LoadReportError(what + ": its histogram has another layout than this program's");
    }
    std::vector<std::pair<uint32_t, uint64_t>> buckets;
    for (const nlohmann::json& bucket : json.at("buckets")) {
        buckets.emplace_back(bucket.at(0).get<uint32_t>(), bucket.at(1).get<uint64_t>());
    }
    try {
        return LatencyHistogram::fromBuckets(buckets, nanoseconds(json.at("min_ns").get<int64_t>()),
                                             nanoseconds(json.at("max_ns").get<int64_t>()));
    } catch (const std::invalid_argument& e) {
        throw LoadReportError(what + ": " + e.what());
    }
}

std::string latencyLine(const LatencyHistogram& latency) {
    std::string line = "latency min " + durationText(latency.min());
    for (const Percentile& p : kPercentiles) {
        line += ", " + std::string(p.name) + " " + durationText(latency.percentile(p.share));
    }
    line += ", max " + durationText(latency.max());
    return line;
}

}  // namespace

std::string durationText(nanoseconds duration) {
    const double us = microseconds(duration);
    if (us < 1e3) return fixed(us, 1) + " µs";
    if (us < 1e6) return fixed(us / 1e3, 2) + " ms";
    return fixed(us / 1e6, 2) + " s";
}

std::string rateText(double callsPerSecond) {
    if (callsPerSecond < 10) return fixed(callsPerSecond, 2) + " calls/s";
    return grouped(static_cast<uint64_t>(callsPerSecond + 0.5)) + " calls/s";
}

LoadReportText loadReportText(const LoadReport& report) {
    const LoadResult& r = report.result;
    LoadReportText out;
    nlohmann::json& data = out.data;

    nlohmann::json servers = nlohmann::json::array();
    for (const LoadServer& server : report.servers) {
        servers.push_back({{"host", server.host}, {"port", server.port}, {"giop", server.giop}});
    }
    if (report.runs == 1 && !report.servers.empty()) {
        data["server"] = servers.front();
    } else {
        data["servers"] = servers;
        data["runs"] = report.runs;
    }
    data["op"] = report.operation;
    data["threads"] = report.threads;
    data["rate"] = report.rate > 0 ? nlohmann::json(report.rate) : nlohmann::json();
    data["warmup_s"] = report.warmupSeconds;
    data["duration_s"] = static_cast<double>(r.elapsed.count()) / 1e9;
    data["calls"] = r.calls;
    data["calls_per_s"] = report.callsPerSecond;
    nlohmann::json latency = {{"min", microseconds(r.latency.min())}};
    for (const Percentile& p : kPercentiles) {
        latency[p.name] = microseconds(r.latency.percentile(p.share));
    }
    latency["max"] = microseconds(r.latency.max());
    data["latency_us"] = std::move(latency);
    data["errors"] = {{"count", r.errors}, {"by_kind", r.errorsByKind}};
    if (report.rate > 0) {
        data["late"] = {{"count", r.lateCalls},
                        {"most_us", microseconds(r.mostLate)},
                        {"total_us", microseconds(r.totalLate)},
                        {"unsent", r.unsentCalls}};
    }
    data["histogram"] = histogramJson(r.latency);
    nlohmann::json series = nlohmann::json::array();
    for (size_t i = 0; i < r.series.size(); ++i) {
        const LoadSecond& second = r.series[i];
        nlohmann::json entry = {{"second", i + 1},
                                {"calls", second.calls},
                                {"errors", second.errors}};
        // Percentiles of one second cannot be merged; merged series only add.
        if (report.runs == 1) {
            entry["p50_us"] = microseconds(second.p50);
            entry["p99_us"] = microseconds(second.p99);
        }
        series.push_back(std::move(entry));
    }
    data["series"] = std::move(series);
    if (!report.scratchName.empty()) data["scratch_context"] = report.scratchName;
    if (r.stopped) data["stopped"] = true;

    std::vector<std::string>& text = out.lines;
    if (report.runs == 1) {
        if (!report.servers.empty()) text.push_back("server " + serverText(report.servers.front()));
    } else {
        text.push_back("merged " + std::to_string(report.runs) + " runs against:");
        for (const LoadServer& server : report.servers) text.push_back("  " + serverText(server));
    }
    std::string plan = "op " + report.operation + ", " + std::to_string(report.threads) +
                       (report.threads == 1 ? " thread, " : " threads, ");
    plan += report.rate > 0 ? "open loop at " + rateText(report.rate) : std::string("closed loop");
    plan += ", " + fixed(static_cast<double>(r.elapsed.count()) / 1e9, 2) + " s measured";
    if (report.warmupSeconds > 0) plan += " after " + fixed(report.warmupSeconds, 2) + " s warm-up";
    if (r.stopped) plan += " (stopped early)";
    text.push_back(plan);
    text.push_back("calls " + grouped(r.calls) + " (" + rateText(report.callsPerSecond) +
                   "), errors " + grouped(r.errors));
    if (r.latency.count() > 0) text.push_back(latencyLine(r.latency));
    if (report.rate > 0) {
        std::string late = "late " + grouped(r.lateCalls) + (r.lateCalls == 1 ? " call" : " calls");
        if (r.lateCalls > 0) {
            late += " (most " + durationText(r.mostLate) + ", mean " +
                    durationText(r.totalLate / static_cast<int64_t>(r.lateCalls)) + ")";
        }
        if (r.unsentCalls > 0) {
            late += "; " + grouped(r.unsentCalls) + " still due at the end, not sent";
        }
        text.push_back(late);
    }
    for (const auto& [kind, count] : r.errorsByKind) {
        text.push_back("  " + grouped(count) + "  " + kind);
    }
    out.quietLine = rateText(report.callsPerSecond) + ", p99 " +
                    durationText(r.latency.percentile(0.99)) + ", " + grouped(r.errors) + " errors";
    return out;
}

LoadReport loadReportFromJson(const nlohmann::json& document, const std::string& what) {
    try {
        LoadReport report;
        const auto readServer = [](const nlohmann::json& s) {
            return LoadServer{s.at("host").get<std::string>(), s.at("port").get<uint16_t>(),
                              s.at("giop").get<std::string>()};
        };
        if (document.contains("servers")) {
            for (const nlohmann::json& s : document.at("servers")) {
                report.servers.push_back(readServer(s));
            }
            report.runs = document.at("runs").get<size_t>();
        } else {
            report.servers.push_back(readServer(document.at("server")));
        }
        report.operation = document.at("op").get<std::string>();
        report.threads = document.at("threads").get<size_t>();
        const nlohmann::json& rate = document.at("rate");
        report.rate = rate.is_null() ? 0 : rate.get<double>();
        report.warmupSeconds = document.at("warmup_s").get<double>();
        report.callsPerSecond = document.at("calls_per_s").get<double>();
        LoadResult& r = report.result;
        r.elapsed =
            nanoseconds(static_cast<int64_t>(document.at("duration_s").get<double>() * 1e9 + 0.5));
        r.calls = document.at("calls").get<uint64_t>();
        r.errors = document.at("errors").at("count").get<uint64_t>();
        r.errorsByKind = document.at("errors").at("by_kind").get<std::map<std::string, uint64_t>>();
        if (document.contains("late")) {
            const nlohmann::json& late = document.at("late");
            r.lateCalls = late.at("count").get<uint64_t>();
            r.mostLate = nanoseconds(static_cast<int64_t>(late.at("most_us").get<double>() * 1e3));
            r.totalLate =
                nanoseconds(static_cast<int64_t>(late.at("total_us").get<double>() * 1e3));
            r.unsentCalls = late.at("unsent").get<uint64_t>();
        }
        r.latency = histogramFromJson(document.at("histogram"), what);
        for (const nlohmann::json& second : document.at("series")) {
            LoadSecond s;
            s.calls = second.at("calls").get<uint64_t>();
            s.errors = second.at("errors").get<uint64_t>();
            r.series.push_back(s);
        }
        r.stopped = document.value("stopped", false);
        return report;
    } catch (const nlohmann::json::exception& e) {
        throw LoadReportError(what + " is no report of quorvel-cli load --json: " + e.what());
    }
}

LoadReport mergeLoadReports(const std::vector<LoadReport>& reports) {
    LoadReport merged;
    merged.runs = 0;
    for (const LoadReport& report : reports) {
        merged.servers.insert(merged.servers.end(), report.servers.begin(), report.servers.end());
        if (merged.operation.empty()) {
            merged.operation = report.operation;
        } else if (merged.operation != report.operation) {
            merged.operation = "mixed runs";
        }
        merged.threads += report.threads;
        merged.rate += report.rate;
        merged.warmupSeconds = std::max(merged.warmupSeconds, report.warmupSeconds);
        merged.callsPerSecond += report.callsPerSecond;
        merged.runs += report.runs;
        merged.result.merge(report.result);
    }
    return merged;
}

}  // namespace quorvel::naming::load
