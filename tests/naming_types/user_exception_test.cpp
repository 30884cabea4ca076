// The six naming user exceptions: their texts, the joining of labels and
// post-descriptions, and their members on the wire.
#include "tests/naming_types/failure.hpp"
#include "tests/support/byte_helpers.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

constexpr const char* kNamingContextId = "IDL:omg.org/CosNaming/NamingContext:1.0";

struct ExceptionCase {
    std::shared_ptr<c_NmUserException> (*make)();
    const char* id;
    const char* className;
};

template <class T>
std::shared_ptr<c_NmUserException> makeOf() {
    return std::make_shared<T>();
}

// NotFound and CannotProceed first, then the four without members.
const ExceptionCase kExceptions[] = {
    {makeOf<c_NmNotFoundEx>, "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0", "c_NmNotFoundEx"},
    {makeOf<c_NmCannotProceedEx>, "IDL:omg.org/CosNaming/NamingContext/CannotProceed:1.0",
     "c_NmCannotProceedEx"},
    {makeOf<c_NmInvalidNameEx>, "IDL:omg.org/CosNaming/NamingContext/InvalidName:1.0",
     "c_NmInvalidNameEx"},
    {makeOf<c_NmAlreadyBoundEx>, "IDL:omg.org/CosNaming/NamingContext/AlreadyBound:1.0",
     "c_NmAlreadyBoundEx"},
    {makeOf<c_NmNotEmptyEx>, "IDL:omg.org/CosNaming/NamingContext/NotEmpty:1.0", "c_NmNotEmptyEx"},
    {makeOf<c_NmInvalidAddressEx>, "IDL:omg.org/CosNaming/NamingContextExt/InvalidAddress:1.0",
     "c_NmInvalidAddressEx"},
};
const ExceptionCase& kNotFound = kExceptions[0];
const ExceptionCase& kCannotProceed = kExceptions[1];

std::string baseDescription(const ExceptionCase& c) {
    return std::string("CORBA User Exception: [") + c.id + "], " + c.className;
}

OrbStream reader(Bytes bytes) { return OrbStream(std::move(bytes), kHostLittle, 0); }

void writeName(OrbStream& out, const std::vector<std::string>& ids) {
    out.writeULong(static_cast<int32_t>(ids.size()));
    for (const std::string& id : ids) {
        out.writeString(id);
        out.writeString("kind");
    }
}

std::vector<std::string> idsOf(const c_NmNameComponentSeq& name) {
    std::vector<std::string> ids;
    for (int32_t i = 0; i < name.Length(); ++i) ids.push_back(name.Item(i)->id);
    return ids;
}

// A reference to a naming context at a loopback address; never contacted.
Ior namingContextIor() {
    IiopProfile profile;
    profile.minor = 2;
    profile.endpoint = {"127.0.0.1", 2809};
    profile.objectKey = bytesOf("NameService");
    return Ior{kNamingContextId, {encodeIiopProfile(profile)}};
}

TEST(NamingUserException, NewObjectTextsAndMemberlessWire) {
    for (const ExceptionCase& c : kExceptions) {
        SCOPED_TRACE(c.className);
        const auto ex = c.make();
        EXPECT_EQ(ex->TypeId(), c.id);
        EXPECT_EQ(ex->Source(), "");
        EXPECT_EQ(ex->Description(), baseDescription(c));
        if (&c == &kNotFound || &c == &kCannotProceed) continue;
        // Nothing to read; the id alone to write.
        OrbStream in = reader(Bytes(8, 0xAB));
        ex->readMe(in);
        EXPECT_EQ(in.position(), 0u);
        OrbStream out, expected;
        ex->writeMe(out);
        expected.writeString(c.id);
        EXPECT_EQ(out.bytes(), expected.bytes());
    }
}

TEST(NamingUserException, AddInfosJoinsSourcesAndPostDescriptions) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> calls;
        std::string source;
        std::string descriptionTail;
    };
    const Case cases[] = {
        {{{"resolve", ""}, {"cmdResolve", ""}}, "cmdResolve: resolve", ""},
        {{{"", ""}}, "", ""},
        {{{"", ""}, {"list", ""}}, "list", ""},
        {{{"resolve", ""}, {"", ""}}, "resolve", ""},
        {{{"", "P1"}, {"cmdList", "P2"}}, "cmdList", ", P1, P2"},
    };
    const ExceptionCase& notEmpty = kExceptions[4];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + "|" + c.descriptionTail);
        const auto ex = notEmpty.make();
        for (const auto& [prefix, post] : c.calls) ex->addInfos(prefix, post);
        EXPECT_EQ(ex->Source(), c.source);
        EXPECT_EQ(ex->Description(), baseDescription(notEmpty) + c.descriptionTail);
    }
}

TEST(NamingUserException, NotFoundReadsWhyAndTheRestOfTheName) {
    OrbStream body;
    body.writeULong(1);
    writeName(body, {});
    body.writeULong(1);
    writeName(body, {"a", "b"});
    OrbStream in = reader(body.bytes());
    c_NmNotFoundEx ex;
    ex.readMe(in);
    EXPECT_EQ(ex.why, 1);
    ASSERT_NE(ex.rest_of_name, nullptr);
    EXPECT_EQ(ex.rest_of_name->Length(), 0);
    const auto first = ex.rest_of_name;
    ex.readMe(in);
    EXPECT_NE(ex.rest_of_name, first) << "every read makes a new sequence";
    EXPECT_EQ(idsOf(*ex.rest_of_name), (std::vector<std::string>{"a", "b"}));

    // Written, then read back behind the id: equal members.
    ex.why = 2;
    OrbStream out;
    ex.writeMe(out);
    OrbStream back = reader(out.bytes());
    EXPECT_EQ(back.readString(), kNotFound.id);
    c_NmNotFoundEx again;
    again.readMe(back);
    EXPECT_EQ(again.why, 2);
    EXPECT_EQ(idsOf(*again.rest_of_name), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(back.remaining(), 0u);

    OrbStream noName = reader(hostUInt32(2));
    expectFailure([&] { again.readMe(noName); }, kMarshal,
                  "NotFound.read: NmNameComponentSeq.read");
}

TEST(NamingUserException, CannotProceedNarrowsTheContextAndWritesItBack) {
    struct Case {
        Ior ior;
        bool context;
    };
    const Case cases[] = {{Ior{}, false}, {namingContextIor(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context ? "NamingContext" : "nil");
        OrbStream body;
        writeIor(body, c.ior);
        writeName(body, {"x"});
        OrbStream in = reader(body.bytes());
        c_NmCannotProceedEx ex;
        ex.readMe(in);
        ASSERT_EQ(ex.cxt != nullptr, c.context);
        if (c.context) {
            EXPECT_EQ(ex.cxt->getObjRef()->typeId(), kNamingContextId);
        }
        ASSERT_NE(ex.rest_of_name, nullptr);
        EXPECT_EQ(idsOf(*ex.rest_of_name), std::vector<std::string>{"x"});
        EXPECT_EQ(in.remaining(), 0u);

        // Written back: the id, then the same reference and name.
        OrbStream out, expected;
        ex.writeMe(out);
        expected.writeString(kCannotProceed.id);
        writeIor(expected, c.ior);
        writeName(expected, {"x"});
        EXPECT_EQ(out.bytes(), expected.bytes());
    }
    c_NmCannotProceedEx ex;
    OrbStream empty = reader({});
    expectFailure([&] { ex.readMe(empty); }, kMarshal, "CannotProceed.read");
}

TEST(NamingUserException, WriteWithoutTheRestOfTheNameFailsBehindTheFirstMembers) {
    c_NmNotFoundEx notFound;
    notFound.why = 1;
    c_NmCannotProceedEx cannot;
    OrbStream notFoundHead, cannotHead;
    notFoundHead.writeString(kNotFound.id);
    notFoundHead.writeULong(1);
    cannotHead.writeString(kCannotProceed.id);
    writeIor(cannotHead, Ior{});
    const std::tuple<cOrbException*, const char*, const OrbStream*> cases[] = {
        {&notFound, "NotFound.write", &notFoundHead},
        {&cannot, "CannotProceed.write", &cannotHead}};
    for (const auto& [ex, label, head] : cases) {
        SCOPED_TRACE(label);
        OrbStream out;
        expectFailure([&] { ex->writeMe(out); }, kBadParam, label);
        EXPECT_EQ(out.bytes(), head->bytes());
    }
}

}  // namespace
