// The console window against a scripted GIOP server on the loopback: the
// server answers per object key and operation as the test scripts it,
// "_is_a" with true and everything else with an empty normal reply until
// then. Expected request bodies are CDR written by hand.
#pragma once

#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/console_support/console_fixture.hpp"
#include "tests/support/keyed_answers.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

inline Answer isAnswer(bool answer) {
    return [answer](const RecordedRequest&) {
        return ScriptedReply::noException(
            [answer](orb::OrbStream& out) { out.writeBoolean(answer); });
    };
}

inline Answer systemAnswer(orb::SystemExceptionKind kind, uint32_t minor = 0) {
    return [kind, minor](const RecordedRequest&) {
        return ScriptedReply::systemException(orb::systemExceptionRepositoryId(kind), minor, 1);
    };
}

inline Answer objectAnswer(const orb::Ior& ior) {
    return [ior](const RecordedRequest&) {
        return ScriptedReply::noException([ior](orb::OrbStream& out) { orb::writeIor(out, ior); });
    };
}

inline Answer bodyAnswer(ScriptedReply::BodyWriter body) {
    return [body](const RecordedRequest&) { return ScriptedReply::noException(body); };
}

// CDR as it stands at offset in a message: alignment counts from the
// start of the message, as in a GIOP 1.0 body that follows the header.
inline Bytes cdrAt(size_t offset, const std::function<void(Cdr&)>& write) {
    Cdr cdr{Bytes(offset % 8, 0)};
    write(cdr);
    return Bytes(cdr.bytes.begin() + static_cast<std::ptrdiff_t>(offset % 8), cdr.bytes.end());
}

// The body that request should carry, written by write.
inline Bytes expectedBody(const RecordedRequest& request, const std::function<void(Cdr&)>& write) {
    return cdrAt(request.bodyOffset, write);
}

inline bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class ConsoleWireTest : public ::testing::Test {
    // Before the server, whose thread reads them, so that they outlive it.
    KeyedAnswers answers_;

protected:
    void SetUp() override {
        answers_.serve(server);
        console.open();
    }

    // From now on, operation on key is answered by answer.
    void script(const std::string& key, const std::string& operation, Answer answer) {
        answers_.script(key, operation, std::move(answer));
    }

    std::string port() const { return std::to_string(server.port()); }
    // Apply with the scripted server's host and port.
    void applyHere(const std::string& version = "1.2") {
        console.apply("127.0.0.1", port(), version);
    }
    // "corbaloc:" and the address that Apply builds for version, then "/" key.
    std::string urlHere(const std::string& version, const std::string& key) const {
        const std::string prefix = version == "1.0" ? "" : version + "@";
        return "corbaloc::" + prefix + "127.0.0.1:" + port() + "/" + key;
    }

    std::vector<RecordedRequest> requestsTo(const std::string& key,
                                            const std::string& operation = "") const {
        return test::requestsTo(server, key, operation);
    }
    // The "_is_a" requests that ask for typeId.
    size_t isACount(const std::string& typeId) const {
        size_t count = 0;
        for (const RecordedRequest& request : server.requests()) {
            if (request.operation == "_is_a" &&
                request.body() == expectedBody(request, [&](Cdr& c) { c.str(typeId); })) {
                ++count;
            }
        }
        return count;
    }

    // An IOR naming key at the scripted server.
    orb::Ior iorAt(const std::string& key, const std::string& typeId) const {
        return iorAtServer(server, key, typeId);
    }

    ScriptedGiopServer server;
    ConsoleWindow console;
};

// The console after an Apply that found the scripted server.
class AppliedConsoleWireTest : public ConsoleWireTest {
protected:
    void SetUp() override {
        ConsoleWireTest::SetUp();
        applyHere();
        console.expectNoError();
        ASSERT_TRUE(console.nameGroupEnabled());
    }
};

}  // namespace quorvel::test
