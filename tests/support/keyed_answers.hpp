// A scripted server's answers per object key and operation, which a test
// changes while the server runs: "_is_a" is answered with true and every
// other request with an empty normal reply until the test scripts it.
#pragma once

#include "tests/support/scripted_giop_server.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

using Answer = std::function<ScriptedReply(const RecordedRequest&)>;

class KeyedAnswers {
public:
    // Installs the answers as server's handler; they must outlive it.
    void serve(ScriptedGiopServer& server) {
        server.setHandler([this](const RecordedRequest& request) {
            Answer answer;
            {
                std::lock_guard lock(mutex_);
                const auto found = answers_.find({request.key(), request.operation});
                if (found != answers_.end()) answer = found->second;
            }
            if (answer) return answer(request);
            if (request.operation == "_is_a") {
                return ScriptedReply::noException(
                    [](orb::OrbStream& out) { out.writeBoolean(true); });
            }
            return ScriptedReply::noException();
        });
    }

    // From now on, operation on key is answered by answer.
    void script(const std::string& key, const std::string& operation, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[{key, operation}] = std::move(answer);
    }

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Answer> answers_;
};

// The requests that server received for key (and operation, unless empty).
inline std::vector<RecordedRequest> requestsTo(const ScriptedGiopServer& server,
                                               const std::string& key,
                                               const std::string& operation = "") {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : server.requests()) {
        if (request.key() == key && (operation.empty() || request.operation == operation)) {
            found.push_back(request);
        }
    }
    return found;
}

}  // namespace quorvel::test
