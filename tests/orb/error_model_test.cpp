// The error model: joining of labels and posts, reraise and the conversion
// of other C++ exceptions, user exceptions, saved errors, showError, the
// system exception texts and the log.
#include "tests/support/expect_error.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/temp_folder.hpp"

#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_log.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

// A user exception as the naming proxies define them: labels go to its own
// source and description, and it counts the calls.
class TestUserException : public cOrbException {
public:
    std::string TypeId() const override { return "IDL:Test/Failed:1.0"; }
    std::string Source() const override { return source_; }
    std::string Description() const override { return description_; }
    void addInfos(const std::string& sourcePrefix, const std::string& postDescr) override {
        ++addInfosCalls;
        orbJoinInfos(source_, description_, sourcePrefix, postDescr);
    }
    void readMe(OrbStream& in) override { description_ = in.readString(); }
    void writeMe(OrbStream& out) override {
        out.writeString(TypeId());
        out.writeString(description_);
    }

    int addInfosCalls = 0;

private:
    std::string source_;
    std::string description_ = "Failed";
};

struct Outcome {
    int32_t number = 0;
    std::string source;
    std::string description;
    bool systemException = false;
    bool userException = false;
};

// Runs f, which must raise an OrbError, and records what arrived.
template <typename F>
Outcome outcomeOf(F&& f) {
    const auto outcome = errorOf<OrbError>(std::forward<F>(f), [](const OrbError& e) {
        Outcome arrived{e.number(), e.source(), e.description()};
        arrived.systemException = dynamic_cast<const OrbSystemException*>(&e) != nullptr;
        arrived.userException = dynamic_cast<const OrbUserException*>(&e) != nullptr;
        return arrived;
    });
    EXPECT_TRUE(outcome.has_value()) << "no OrbError was raised";
    return outcome.value_or(Outcome{});
}

OrbGlobals& globals() { return OrbGlobals::instance(); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

const std::regex kTimestamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})");

// ---------------------------------------------------------------------------
// Joining

TEST(ErrorModelJoin, LabelsAndPostsFollowTheOneRule) {
    struct Case {
        std::string source, description, label, post;
        std::string joinedSource, joinedDescription;
    };
    const Case cases[] = {
        {"", "Failed", "resolve", "", "resolve", "Failed"},
        {"", "Failed", "", "", "", "Failed"},
        {"inner", "Failed", "outer", "", "outer: inner", "Failed"},
        {"outer: inner", "Failed", "top", "", "top: outer: inner", "Failed"},
        {"inner", "Failed", "", "", "inner", "Failed"},
        {"inner", "Failed", "", "name a/b", "inner", "Failed, name a/b"},
        {"", "Failed, first", "label", "second", "label", "Failed, first, second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.source + "] + [" + c.label + "], [" + c.post + "]");
        std::string source = c.source;
        std::string description = c.description;
        orbJoinInfos(source, description, c.label, c.post);
        EXPECT_EQ(source, c.joinedSource);
        EXPECT_EQ(description, c.joinedDescription);

        OrbError error(7, c.source, c.description);
        error.addInfos(c.label, c.post);
        EXPECT_EQ(error.source(), c.joinedSource);
        EXPECT_EQ(error.description(), c.joinedDescription);
        EXPECT_EQ(error.number(), 7);
    }
}

TEST(ErrorModelJoin, WhatShowsSourceAndDescription) {
    OrbError withSource(1, "getNCs", "Missing an object");
    EXPECT_STREQ(withSource.what(), "getNCs: Missing an object");
    withSource.addInfos("cmdList", "");
    EXPECT_STREQ(withSource.what(), "cmdList: getNCs: Missing an object");
    OrbError withoutSource(1, "", "Missing an object");
    EXPECT_STREQ(withoutSource.what(), "Missing an object");
}

// ---------------------------------------------------------------------------
// reraise

TEST(ErrorModelReraise, SystemExceptionKeepsNumberAndType) {
    const Outcome outcome = outcomeOf([] {
        try {
            try {
                throwSystemException(SystemExceptionKind::TRANSIENT, kOmgVmcid | 2,
                                     CompletionStatus::No, "");
            } catch (...) {
                globals().reraise("resolve", "name x");
            }
        } catch (...) {
            globals().reraise("getNmRootContext", "");
        }
    });
    EXPECT_TRUE(outcome.systemException);
    EXPECT_EQ(outcome.number, systemExceptionNumber(SystemExceptionKind::TRANSIENT));
    EXPECT_EQ(outcome.source, "getNmRootContext: resolve");
    EXPECT_EQ(outcome.description,
              "CORBA System Exception: [IDL:omg.org/CORBA/TRANSIENT:1.0], minor code OMG 2 "
              "(0x4F4D0002), completed NO, name x");
}

TEST(ErrorModelReraise, SystemExceptionStaysCatchableWithItsFields) {
    const auto error = errorOf([] {
        try {
            throwSystemException(SystemExceptionKind::COMM_FAILURE, 5, CompletionStatus::Maybe, "");
        } catch (...) {
            globals().reraise("label", "");
        }
    });
    ASSERT_TRUE(error) << "reraise returned";
    EXPECT_EQ(error->kind(), SystemExceptionKind::COMM_FAILURE);
    EXPECT_EQ(error->minor(), 5u);
    EXPECT_EQ(error->completed(), CompletionStatus::Maybe);
    EXPECT_EQ(error->source(), "label");
}

TEST(ErrorModelReraise, OtherExceptionsGetTheirOwnNumbers) {
    struct Case {
        const char* name;
        void (*raise)();
        int32_t number;
        std::string description;
    };
    const Case cases[] = {
        {"out_of_range", [] { throw std::out_of_range("element 9"); }, OrbErrorNumber::kRangeError,
         "Index out of range: element 9"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, OrbErrorNumber::kOutOfMemory,
         "Out of memory"},
        {"runtime_error", [] { throw std::runtime_error("disk on fire"); },
         OrbErrorNumber::kStandardError, "disk on fire"},
        {"int", [] { throw 42; }, OrbErrorNumber::kUnknownError, "Unknown error"},
        {"OrbError", [] { throw OrbError(1, "", "Missing an object"); }, 1, "Missing an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t pending = 0;
        const Outcome outcome = outcomeOf([&] {
            try {
                c.raise();
            } catch (...) {
                pending = globals().pendingErrorNumber();
                globals().reraise("getTestContext", "post");
            }
        });
        EXPECT_EQ(outcome.number, c.number);
        EXPECT_EQ(pending, c.number);
        EXPECT_EQ(outcome.source, "getTestContext");
        EXPECT_EQ(outcome.description, c.description + ", post");
        EXPECT_FALSE(outcome.systemException);
    }
    EXPECT_EQ(globals().pendingErrorNumber(), 0);
}

TEST(ErrorModelReraise, WithoutPendingErrorRaisesInternal) {
    const auto error = errorOf([] { globals().reraise("label", ""); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::INTERNAL);
    EXPECT_EQ(error->source(), "label");
}

// ---------------------------------------------------------------------------
// User exceptions

TEST(ErrorModelUserException, LabelsGoToTheExceptionObject) {
    auto exception = std::make_shared<TestUserException>();
    const auto error = errorOf<OrbUserException>([&] {
        try {
            globals().raiseUserException(exception);
        } catch (...) {
            globals().reraise("resolve", "name a/b");
        }
    });
    ASSERT_TRUE(error) << "reraise returned";
    EXPECT_EQ(error->number(), OrbErrorNumber::kUserException);
    EXPECT_EQ(error->exception(), exception);
    EXPECT_EQ(error->source(), "resolve");
    EXPECT_EQ(error->description(), "Failed, name a/b");
    EXPECT_STREQ(error->what(), "resolve: Failed, name a/b");
    EXPECT_EQ(exception->addInfosCalls, 1);
    EXPECT_EQ(exception->Source(), "resolve");
}

TEST(ErrorModelUserException, CopySharesTheExceptionObject) {
    auto exception = std::make_shared<TestUserException>();
    const OrbUserException original(exception);
    const auto copy = errorOf<OrbUserException>([&] { std::rethrow_exception(original.copy()); });
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->exception(), exception);
}

TEST(ErrorModelUserException, NoExceptionObjectRaisesInternal) {
    const auto error = errorOf([] { globals().raiseUserException(nullptr); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::INTERNAL);
}

// ---------------------------------------------------------------------------
// Raising

TEST(ErrorModelRaise, RaiseErrorGivesNumberSourceAndDescription) {
    const Outcome outcome =
        outcomeOf([] { globals().raiseError(1, "Missing an object", "getTestContext"); });
    EXPECT_EQ(outcome.number, 1);
    EXPECT_EQ(outcome.source, "getTestContext");
    EXPECT_EQ(outcome.description, "Missing an object");
    EXPECT_FALSE(outcome.systemException);
}

TEST(ErrorModelRaise, SystemExceptionRaisers) {
    struct Case {
        const char* name;
        void (OrbGlobals::*raise)(int32_t, int32_t, const std::string&);
        SystemExceptionKind kind;
    };
    const Case cases[] = {
        {"raiseUnknownUserException", &OrbGlobals::raiseUnknownUserException,
         SystemExceptionKind::UNKNOWN},
        {"raiseBadLength", &OrbGlobals::raiseBadLength, SystemExceptionKind::BAD_PARAM},
        {"raiseBoundExceeded", &OrbGlobals::raiseBoundExceeded, SystemExceptionKind::MARSHAL},
    };
    const std::pair<int32_t, CompletionStatus> completions[] = {
        {0, CompletionStatus::Yes},
        {1, CompletionStatus::No},
        {2, CompletionStatus::Maybe},
        {9, CompletionStatus::Maybe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [completed, status] : completions) {
            const auto error = errorOf(
                [&] { (globals().*c.raise)(completed, globals().minorBoundExceeded(), "5 > 3"); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), c.kind);
            EXPECT_EQ(error->minor(), OrbMinor::kBoundExceeded);
            EXPECT_EQ(error->completed(), status);
            EXPECT_TRUE(error->description().ends_with(", 5 > 3")) << error->description();
            EXPECT_EQ(error->source(), "");
        }
    }
    EXPECT_EQ(globals().minorUnknownUserException(), static_cast<int32_t>(0x4F4D0001));
    EXPECT_EQ(globals().minorBoundExceeded(), static_cast<int32_t>(0x54560001));
}

// ---------------------------------------------------------------------------
// Saved errors

class ErrorModelSaved : public ::testing::Test {
protected:
    void TearDown() override { globals().dropSavedError(); }
};

TEST_F(ErrorModelSaved, RestoreGivesBackTheFirstErrorUnchanged) {
    try {
        throwSystemException(SystemExceptionKind::OBJECT_NOT_EXIST, kOmgVmcid | 2,
                             CompletionStatus::No, "");
    } catch (...) {
        globals().saveError();
        // Labels added to the pending error later do not reach the copy.
        try {
            globals().reraise("narrow", "");
        } catch (...) {
            EXPECT_TRUE(globals().isSavedSystemError());
        }
    }
    // A second error, handled while the first stays saved.
    try {
        globals().raiseError(1, "fallback failed", "");
    } catch (...) {
        EXPECT_EQ(globals().pendingErrorNumber(), 1);
    }
    const auto restored = errorOf([] { globals().restoreError(); });
    ASSERT_TRUE(restored) << "restoreError returned";
    EXPECT_EQ(restored->kind(), SystemExceptionKind::OBJECT_NOT_EXIST);
    EXPECT_EQ(restored->minor(), kOmgVmcid | 2);
    EXPECT_EQ(restored->source(), "");
    // The save has ended.
    EXPECT_FALSE(globals().isSavedSystemError());
    const auto again = errorOf([] { globals().restoreError(); });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind(), SystemExceptionKind::INTERNAL);
}

TEST_F(ErrorModelSaved, DropEndsTheSave) {
    try {
        throwSystemException(SystemExceptionKind::TRANSIENT, 0, CompletionStatus::No, "");
    } catch (...) {
        globals().saveError();
    }
    ASSERT_TRUE(globals().isSavedSystemError());
    globals().dropSavedError();
    EXPECT_FALSE(globals().isSavedSystemError());
    const auto error = errorOf([] { globals().restoreError(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::INTERNAL);
}

TEST_F(ErrorModelSaved, IsSavedSystemErrorOnlyForSystemExceptions) {
    struct Case {
        const char* name;
        void (*raise)();
        bool system;
        int32_t number;
    };
    const Case cases[] = {
        {"system exception",
         [] { throwSystemException(SystemExceptionKind::BAD_PARAM, 0, CompletionStatus::No, ""); },
         true, systemExceptionNumber(SystemExceptionKind::BAD_PARAM)},
        {"OrbError", [] { throw OrbError(1, "", "Missing an object"); }, false, 1},
        {"user exception",
         [] { globals().raiseUserException(std::make_shared<TestUserException>()); }, false,
         OrbErrorNumber::kUserException},
        {"runtime_error", [] { throw std::runtime_error("x"); }, false,
         OrbErrorNumber::kStandardError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            globals().saveError();
        }
        EXPECT_EQ(globals().isSavedSystemError(), c.system);
        const Outcome restored = outcomeOf([] { globals().restoreError(); });
        EXPECT_EQ(restored.number, c.number);
        EXPECT_EQ(restored.systemException, c.system);
    }
}

TEST(ErrorModelRetry, ObjectNotExistIsTheRetryCode) {
    const int32_t code = globals().retryErrorCode();
    const OrbSystemException notExist(SystemExceptionKind::OBJECT_NOT_EXIST, 0,
                                      CompletionStatus::No);
    EXPECT_EQ(notExist.number(), code | static_cast<int32_t>(0x80040000u));
    EXPECT_EQ(notExist.number(), static_cast<int32_t>(0x8004001Au));
    const OrbSystemException transient(SystemExceptionKind::TRANSIENT, 0, CompletionStatus::No);
    EXPECT_NE(transient.number(), code | static_cast<int32_t>(0x80040000u));
}

// ---------------------------------------------------------------------------
// showError

class ErrorModelShow : public ::testing::Test {
protected:
    void SetUp() override {
        globals().setErrorPresenter(
            [this](int32_t number, const std::string& source, const std::string& description) {
                shown.push_back({number, source, description});
            });
    }
    void TearDown() override { globals().setErrorPresenter(nullptr); }

    std::vector<Outcome> shown;
};

TEST_F(ErrorModelShow, PresentsThePendingErrorAndReturns) {
    const TempFolder folder;
    const std::string logPath = folder.file("error_model_show.log");
    globals().startLog(logPath, "error model test");

    bool returned = false;
    try {
        throwSystemException(SystemExceptionKind::TRANSIENT, 0x54560002, CompletionStatus::No, "");
    } catch (...) {
        try {
            globals().reraise("getNCs", "");
        } catch (...) {
            globals().showError("cmdList");
            returned = true;
        }
    }
    EXPECT_TRUE(returned);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].number, static_cast<int32_t>(0x80040012u));
    EXPECT_EQ(shown[0].source, "cmdList: getNCs");
    EXPECT_EQ(shown[0].description,
              "CORBA System Exception: [IDL:omg.org/CORBA/TRANSIENT:1.0], minor code "
              "0x54560002, completed NO");

    const std::string log = fileText(logPath);
    EXPECT_NE(log.find(" ERROR 0x80040012 cmdList: getNCs: CORBA System Exception: "
                       "[IDL:omg.org/CORBA/TRANSIENT:1.0], minor code 0x54560002, completed NO\n"),
              std::string::npos)
        << log;
}

TEST_F(ErrorModelShow, ConvertsOtherExceptions) {
    try {
        std::vector<int>().at(3);
    } catch (...) {
        globals().showError("cmdResolve");
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].number, OrbErrorNumber::kRangeError);
    EXPECT_EQ(shown[0].source, "cmdResolve");
    EXPECT_TRUE(shown[0].description.starts_with("Index out of range: "));
}

TEST_F(ErrorModelShow, WithoutPendingError) {
    globals().showError("cmdBind");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].number, 0);
    EXPECT_EQ(shown[0].source, "cmdBind");
    EXPECT_EQ(shown[0].description, "No error is pending");
}

TEST(ErrorModelShowDefault, WritesOneLineToStandardError) {
    ::testing::internal::CaptureStderr();
    try {
        globals().raiseError(1, "Missing an object", "getTestContext");
    } catch (...) {
        globals().showError("cmdNarrow");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error 1: cmdNarrow: getTestContext: Missing an object\n");
}

// ---------------------------------------------------------------------------
// System exceptions

TEST(ErrorModelSystemException, DescriptionText) {
    struct Case {
        SystemExceptionKind kind;
        uint32_t minor;
        CompletionStatus completed;
        std::string detail;
        std::string description;
    };
    const Case cases[] = {
        {SystemExceptionKind::TRANSIENT, 0x4F4D0002, CompletionStatus::No, "",
         "CORBA System Exception: [IDL:omg.org/CORBA/TRANSIENT:1.0], minor code OMG 2 "
         "(0x4F4D0002), completed NO"},
        {SystemExceptionKind::BAD_PARAM, 0x4F4D0FFF, CompletionStatus::Yes, "",
         "CORBA System Exception: [IDL:omg.org/CORBA/BAD_PARAM:1.0], minor code OMG 4095 "
         "(0x4F4D0FFF), completed YES"},
        {SystemExceptionKind::MARSHAL, 0x54560003, CompletionStatus::Yes, "readString: cut",
         "CORBA System Exception: [IDL:omg.org/CORBA/MARSHAL:1.0], minor code 0x54560003, "
         "completed YES, readString: cut"},
        {SystemExceptionKind::COMM_FAILURE, 0x4F4D1001, CompletionStatus::Maybe, "",
         "CORBA System Exception: [IDL:omg.org/CORBA/COMM_FAILURE:1.0], minor code "
         "0x4F4D1001, completed MAYBE"},
        {SystemExceptionKind::ACTIVITY_REQUIRED, 0, CompletionStatus::No, "",
         "CORBA System Exception: [IDL:omg.org/CORBA/ACTIVITY_REQUIRED:1.0], minor code "
         "0x00000000, completed NO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const OrbSystemException e(c.kind, c.minor, c.completed, c.detail, "src");
        EXPECT_EQ(e.description(), c.description);
        EXPECT_EQ(e.source(), "src");
        EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040000u | static_cast<uint32_t>(c.kind)));
    }
}

TEST(ErrorModelSystemException, RepositoryIdsOfAllKinds) {
    EXPECT_EQ(systemExceptionRepositoryId(SystemExceptionKind::UNKNOWN),
              "IDL:omg.org/CORBA/UNKNOWN:1.0");
    EXPECT_EQ(systemExceptionRepositoryId(SystemExceptionKind::OBJECT_NOT_EXIST),
              "IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0");
    EXPECT_EQ(systemExceptionRepositoryId(SystemExceptionKind::ACTIVITY_REQUIRED),
              "IDL:omg.org/CORBA/ACTIVITY_REQUIRED:1.0");
    for (int32_t code = 1; code <= 39; ++code) {
        const auto kind = static_cast<SystemExceptionKind>(code);
        EXPECT_EQ(systemExceptionKindFromRepositoryId(systemExceptionRepositoryId(kind)), kind)
            << code;
    }
    EXPECT_FALSE(systemExceptionKindFromRepositoryId("IDL:omg.org/CORBA/NOT_A_KIND:1.0"));
    EXPECT_FALSE(systemExceptionKindFromRepositoryId("IDL:omg.org/CORBA/TRANSIENT:1.1"));
    EXPECT_FALSE(systemExceptionKindFromRepositoryId(""));
}

TEST(ErrorModelSystemException, FromReply) {
    const OrbSystemException known =
        OrbSystemException::fromReply("IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0", 0x4F4D0001, 1);
    EXPECT_EQ(known.kind(), SystemExceptionKind::OBJECT_NOT_EXIST);
    EXPECT_EQ(known.minor(), 0x4F4D0001u);
    EXPECT_EQ(known.completed(), CompletionStatus::No);
    EXPECT_EQ(known.source(), "");

    const std::string odd = "IDL:example.com/Vendor/ODD_FAILURE:1.0";
    const OrbSystemException unknown = OrbSystemException::fromReply(odd, 7, 3);
    EXPECT_EQ(unknown.kind(), SystemExceptionKind::UNKNOWN);
    EXPECT_EQ(unknown.number(), systemExceptionNumber(SystemExceptionKind::UNKNOWN));
    EXPECT_EQ(unknown.repositoryId(), odd);
    EXPECT_EQ(unknown.completed(), CompletionStatus::Maybe);
    EXPECT_EQ(unknown.description(),
              "CORBA System Exception: [" + odd + "], minor code 0x00000007, completed MAYBE");
}

TEST(ErrorModelSystemException, CopyKeepsTheDynamicType) {
    OrbSystemException original(SystemExceptionKind::NO_PERMISSION, 3, CompletionStatus::Yes);
    original.addInfos("label", "");
    const OrbError& asBase = original;
    const auto copy = errorOf([&] { std::rethrow_exception(asBase.copy()); });
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->kind(), SystemExceptionKind::NO_PERMISSION);
    EXPECT_EQ(copy->minor(), 3u);
    EXPECT_EQ(copy->source(), "label");
}

// ---------------------------------------------------------------------------
// The log

TEST(ErrorModelLog, LinesAndHexDumpsWithTimestamps) {
    const TempFolder folder;
    const std::string path = folder.file("error_model_log.log");
    OrbLog log;
    log.line("before the start");
    EXPECT_FALSE(log.active());

    log.start(path, "Quorvel started");
    EXPECT_TRUE(log.active());
    EXPECT_EQ(log.path(), path);
    log.line("Request resolve");
    const std::string message = std::string("GIOP\x01\x02\x01\x00", 8) +
                                "0123456789~\x7F"
                                "ab";
    log.hexDump("Sent 22 octets", reinterpret_cast<const uint8_t*>(message.data()), message.size());

    const std::vector<std::string> lines = linesOf(fileText(path));
    ASSERT_EQ(lines.size(), 5u);
    const std::string prefixed[] = {"Quorvel started", "Request resolve", "Sent 22 octets"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_GT(lines[i].size(), 24u);
        EXPECT_TRUE(std::regex_match(lines[i].substr(0, 23), kTimestamp));
        EXPECT_EQ(lines[i].substr(23), " " + prefixed[i]);
    }
    EXPECT_EQ(lines[3],
              "  0000  47 49 4F 50 01 02 01 00 30 31 32 33 34 35 36 37  GIOP....01234567");
    EXPECT_EQ(lines[4], "  0010  38 39 7E 7F 61 62                                89~.ab");

    // A second start appends.
    OrbLog again;
    again.start(path, "second run");
    EXPECT_EQ(linesOf(fileText(path)).size(), 6u);
}

TEST(ErrorModelLog, UnopenableFileRaisesPersistStore) {
    OrbLog log;
    const std::string path = "/nonexistent-quorvel-dir/orb.log";
    const auto error = errorOf([&] { log.start(path, "x"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::PERSIST_STORE);
    EXPECT_EQ(error->completed(), CompletionStatus::No);
    EXPECT_NE(error->description().find(path), std::string::npos);
    EXPECT_FALSE(log.active());
}

TEST(ErrorModelLog, TimestampIsLocalTimeWithMilliseconds) {
    EXPECT_TRUE(std::regex_match(orbTimestamp(), kTimestamp)) << orbTimestamp();
}

}  // namespace
