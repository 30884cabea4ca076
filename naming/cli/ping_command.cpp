// ping: "_non_existent" on an object (the root context by default), with
// the round trips it took and the GIOP version and char code set spoken.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_session.hpp"
#include "naming/cli/wire_facts.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/invocation/orb_request.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quorvel::naming::cli {

namespace {

std::string millis(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

}  // namespace

CommandOutput pingCommand(CliSession& session, const std::string& reference, int32_t count) {
    const std::shared_ptr<orb::cOrbObject> object =
        reference.empty() ? std::shared_ptr<orb::cOrbObject>(session.root())
                          : session.toObject(reference);
    const std::shared_ptr<orb::OrbObjectRef> ref = requiredObject(object).getObjRef();
    orb::OrbObjectRef& target = requiredObject(ref);

    std::vector<double> trips;
    bool nonExistent = false;
    for (int32_t i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::shared_ptr<orb::OrbRequest> request = target.createRequest("_non_existent", 0);
        try {
            request->invoke(false);
            nonExistent = request->replyStream().readBoolean();
        } catch (const orb::OrbSystemException& error) {
            // A server that knows no such object may say so this way, as
            // well as by answering true.
            if (error.kind() != orb::SystemExceptionKind::OBJECT_NOT_EXIST) throw;
            nonExistent = true;
        }
        trips.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::vector<double> sorted = trips;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    const double median = sorted.empty()      ? 0
                          : sorted.size() % 2 ? sorted[middle]
                                              : (sorted[middle - 1] + sorted[middle]) / 2;

    const WireFacts facts = wireFacts(session, target);
    const std::string& giop = facts.giop;
    const std::string& codeSetName = facts.charCodeSet;

    CommandOutput out;
    out.data["count"] = count;
    out.data["non_existent"] = nonExistent;
    out.data["giop"] = giop;
    out.data["char_code_set"] = codeSetName;
    out.data["round_trips_ms"] = trips;
    if (!sorted.empty()) {
        out.data["min_ms"] = sorted.front();
        out.data["median_ms"] = median;
        out.data["max_ms"] = sorted.back();
        appendLine(out.text, std::to_string(count) + " calls of _non_existent: min " +
                                 millis(sorted.front()) + " ms, median " + millis(median) +
                                 " ms, max " + millis(sorted.back()) + " ms");
    }
    appendLine(out.text, "GIOP " + giop + ", char code set " + codeSetName +
                             (nonExistent ? ", the object does not exist" : ", the object exists"));
    out.quiet.emplace();  // the exit code says it all
    return out;
}

}  // namespace quorvel::naming::cli
