// Records the seed corpus of the fuzz targets from a real omniNames: starts
// one on a free loopback port (the test fixture), sends it the naming
// operations in GIOP 1.0, 1.1 and 1.2 and writes what came back, octet for
// octet, as seeds of the reply target; the references and naming values in
// those replies, re-encoded in both byte orders, become seeds of the CDR
// targets, and the server's own reference and URLs to it seeds of the text
// target. A few seeds put a made-up message (a forward, an addressing-mode
// request, a CloseConnection) in front of a real reply, and one CannotProceed
// is made up from the server's reference.
//
//   build/fuzz/fuzz_seed_recorder fuzz/corpus
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "naming/types/nm_string_seq.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "tests/naming_proxies/proxy_wire_fixture.hpp"
#include "tests/support/omninames_server.hpp"

#include <asio.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using Octets = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr bool kHostLittle = std::endian::native == std::endian::little;
// Bindings in the context that the long listing reads, enough for omniNames
// to send the reply in fragments.
constexpr int kManyBindings = 300;

// The control octets of the targets: see the head of each *_fuzzer.cpp.
namespace Reply {
constexpr uint8_t kObject = 0, kBindingList = 1, kName = 2, kString = 3, kBoolean = 4, kNextN = 5,
                  kNextOne = 6, kNothing = 7;
}  // namespace Reply
constexpr uint8_t cdrControl(uint8_t choice, bool littleEndian) {
    return static_cast<uint8_t>(choice << 2 | (littleEndian ? 1 : 0));
}

class Corpus {
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}

    void add(const std::string& target, const std::string& name, const Octets& octets) {
        const fs::path dir = root_ / target;
        fs::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(octets.data()),
                  static_cast<std::streamsize>(octets.size()));
        if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
        ++count_;
    }
    void add(const std::string& target, const std::string& name, const std::string& text) {
        add(target, name, Octets(text.begin(), text.end()));
    }
    int count() const { return count_; }

private:
    fs::path root_;
    int count_ = 0;
};

// A CDR seed: the control octet in place of an encapsulation's byte-order
// octet, so that the data stands where the target reads it.
template <class Write>
Octets cdrSeed(uint8_t choice, bool littleEndian, Write write) {
    OrbStream out = OrbStream::encapsulation(nullptr, littleEndian);
    write(out);
    Octets octets = out.bytes();
    octets[0] = cdrControl(choice, littleEndian);
    return octets;
}

// One connection to omniNames, speaking raw GIOP: each request is sent
// whole, and what comes back is kept as it arrived.
class RawConnection {
public:
    explicit RawConnection(uint16_t port) : socket_(io_) {
        socket_.connect({asio::ip::make_address("127.0.0.1"), port});
        // Reads are bounded: a silent server ends the recording.
        timeval timeout{5, 0};
        setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }

    // Sends a request with the next id and returns the octets of the reply:
    // one message, or a reply and its fragments.
    Octets call(uint8_t minor, const Octets& key, const std::string& operation,
                const OrbStream& body) {
        giop::RequestMessage request;
        request.minor = minor;
        request.requestId = ++lastId_;
        request.operation = operation;
        request.objectKey = key;
        asio::write(socket_, asio::buffer(giop::buildRequest(request, body)));
        Octets octets;
        for (bool more = true; more;) {
            const size_t start = octets.size();
            octets.resize(start + giop::kHeaderSize);
            asio::read(socket_, asio::buffer(octets.data() + start, giop::kHeaderSize));
            const giop::MessageHeader header = giop::parseHeader(octets.data() + start);
            octets.resize(start + giop::kHeaderSize + header.size);
            asio::read(socket_,
                       asio::buffer(octets.data() + start + giop::kHeaderSize, header.size));
            more = header.moreFragments();
        }
        return octets;
    }

private:
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    uint32_t lastId_ = 0;
};

// The body of a one-message reply, positioned behind its reply header.
OrbStream replyBody(const Octets& reply, uint32_t& status) {
    const giop::MessageHeader header = giop::parseHeader(reply.data());
    OrbStream in(reply, header.littleEndian(), giop::kHeaderSize);
    status = giop::readReplyHeader(in, header.minor).status;
    return in;
}

// A reply message made here, not by omniNames: request id 1, the status,
// and the body that write puts there.
template <class Write>
Octets madeUpReply(uint8_t minor, uint32_t status, Write write) {
    OrbStream out;
    for (char c : {'G', 'I', 'O', 'P'}) out.writeOctet(static_cast<uint8_t>(c));
    out.writeOctet(1);
    out.writeOctet(minor);
    out.writeOctet(kHostLittle ? giop::kFlagLittleEndian : 0);
    out.writeOctet(giop::kReply);
    out.writeUInt32(0);
    if (minor <= 1) {
        out.writeUInt32(0);  // no service contexts
        out.writeUInt32(1);
        out.writeUInt32(status);
    } else {
        out.writeUInt32(1);
        out.writeUInt32(status);
        out.writeUInt32(0);
        out.align(8);
    }
    write(out);
    Octets octets = out.bytes();
    const uint32_t size = static_cast<uint32_t>(octets.size() - giop::kHeaderSize);
    std::memcpy(octets.data() + 8, &size, sizeof size);
    return octets;
}

Octets withControl(uint8_t control, const Octets& octets) {
    Octets seed{control};
    seed.insert(seed.end(), octets.begin(), octets.end());
    return seed;
}

class Recorder {
public:
    Recorder(OmniNamesServer& server, Corpus& corpus)
        : server_(server), corpus_(corpus), root_(iorFromString(server.rootIor())) {
        rootKey_ = root_.iiopProfile().value().objectKey;
    }

    void run() {
        textSeeds();
        referenceSeeds(root_, "root");
        prepare();
        for (uint8_t minor = 0; minor <= 2; ++minor) replies(minor);
        madeUpSeeds();
    }

private:
    // One request on a connection of its own, its reply recorded under name.
    Octets record(uint8_t minor, const Octets& key, const std::string& operation, uint8_t control,
                  const std::string& name, const OrbStream& body) {
        RawConnection connection(server_.port());
        Octets reply = connection.call(minor, key, operation, body);
        corpus_.add("reply", "giop1." + std::to_string(minor) + "-" + name,
                    withControl(control, reply));
        return reply;
    }

    template <class Write>
    Octets record(uint8_t minor, const std::string& operation, uint8_t control,
                  const std::string& name, Write write) {
        OrbStream body;
        write(body);
        return record(minor, rootKey_, operation, control, name, body);
    }

    void textSeeds() {
        const std::string port = std::to_string(server_.port());
        corpus_.add("text_to_object", "root-ior", server_.rootIor());
        corpus_.add("text_to_object", "corbaloc-1.0",
                    "corbaloc::127.0.0.1:" + port + "/NameService");
        corpus_.add("text_to_object", "corbaloc-1.2",
                    "corbaloc:iiop:1.2@127.0.0.1:" + port + "/NameService");
        corpus_.add("text_to_object", "corbaloc-list",
                    "corbaloc::1.1@localhost:" + port + ",:[::1]:" + port +
                        ",iiop:/Name%20Service%2f");
        corpus_.add("text_to_object", "corbaname",
                    "corbaname::127.0.0.1:" + port + "#seed/obj.kind");
        corpus_.add("text_to_object", "corbaname-key",
                    "corbaname:iiop:1.2@[::1]:" + port + "/NameService#a%2Fb");
    }

    // An IOR as the object-reference target reads it: the IOR and the
    // object in both byte orders, and the IIOP profile body.
    void referenceSeeds(const Ior& ior, const std::string& name) {
        for (bool little : {true, false}) {
            const std::string order = little ? "-le" : "-be";
            corpus_.add("object_reference", name + "-ior" + order,
                        cdrSeed(0, little, [&](OrbStream& out) { writeIor(out, ior); }));
            corpus_.add("object_reference", name + "-object" + order,
                        cdrSeed(1, little, [&](OrbStream& out) { writeIor(out, ior); }));
        }
        // The profile body as the server encoded it.
        const TaggedProfile& profile = ior.profiles.at(ior.iiopProfileIndex().value());
        corpus_.add("object_reference", name + "-profile",
                    withControl(cdrControl(2, false), profile.data));
    }

    // The naming values in a reply body, re-encoded for the naming-types target.
    template <class Value>
    void namingSeeds(const std::string& name, uint8_t choice, Value& value) {
        for (bool little : {true, false}) {
            corpus_.add("naming_types", name + (little ? "-le" : "-be"),
                        cdrSeed(choice, little, [&](OrbStream& out) { value.writeMe(out, 0); }));
        }
    }

    // The context that the listings read: a bound object, a subcontext,
    // and many bindings for the fragmented listing.
    void prepare() {
        RawConnection connection(server_.port());
        auto bind = [&](const std::string& operation, std::shared_ptr<c_NmNameComponentSeq> name,
                        bool withObject) {
            OrbStream body;
            name->writeMe(body, 0);
            if (withObject) writeIor(body, root_);
            connection.call(2, rootKey_, operation, body);
        };
        bind("bind", makeName({{"seed", "obj"}}), true);
        bind("bind_new_context", makeName({{"many", ""}}), false);
        for (int i = 0; i < kManyBindings; ++i) {
            OrbStream body;
            const std::string entry = "entry" + std::to_string(i);
            makeName({{"many", ""}, {entry.c_str(), "k"}})->writeMe(body, 0);
            writeIor(body, root_);
            connection.call(2, rootKey_, "bind", body);
        }
    }

    void replies(uint8_t minor) {
        const std::string v = "giop1." + std::to_string(minor) + "-";
        auto name = [](NameParts parts) {
            return [name = makeName(parts)](OrbStream& out) { name->writeMe(out, 0); };
        };
        const Octets resolved =
            record(minor, "resolve", Reply::kObject, "resolve", name({{"seed", "obj"}}));
        uint32_t status = 0;
        OrbStream body = replyBody(resolved, status);
        referenceSeeds(readIor(body), v + "resolved");

        const Octets notFound =
            record(minor, "resolve", Reply::kObject, "resolve-not-found", name({{"missing", "x"}}));
        OrbStream exception = replyBody(notFound, status);
        OrbStream peek = exception;
        peek.readString();
        c_NmNotFoundEx members;
        members.readMe(peek);
        for (bool little : {true, false}) {
            corpus_.add("naming_types", v + "not-found" + (little ? "-le" : "-be"),
                        cdrSeed(6, little, [&](OrbStream& out) { members.writeMe(out); }));
        }
        record(minor, "resolve", Reply::kObject, "resolve-invalid-name", name({}));
        record(minor, "bind", Reply::kNothing, "bind-already-bound", [&](OrbStream& out) {
            makeName({{"seed", "obj"}})->writeMe(out, 0);
            writeIor(out, root_);
        });
        record(minor, "resolve_str", Reply::kObject, "resolve-str",
               [](OrbStream& out) { out.writeString("seed.obj"); });
        const Octets toName = record(minor, "to_name", Reply::kName, "to-name",
                                     [](OrbStream& out) { out.writeString("a.b/c\\/d.e/f"); });
        OrbStream nameBody = replyBody(toName, status);
        c_NmNameComponentSeq parsed;
        parsed.readMe(nameBody, 0);
        namingSeeds(v + "name", 1, parsed);
        namingSeeds(v + "bounded-name", 2, parsed);
        const std::shared_ptr<c_NmNameComponent> component = parsed.Item(0);
        for (bool little : {true, false}) {
            corpus_.add("naming_types", v + "name-component" + (little ? "-le" : "-be"),
                        cdrSeed(0, little, [&](OrbStream& out) { component->writeMe(out); }));
        }
        const Octets toString = record(minor, "to_string", Reply::kString, "to-string",
                                       name({{"a.b", "c"}, {"d", ""}}));
        OrbStream stringBody = replyBody(toString, status);
        c_StringSeq strings;
        strings.Length(2);
        strings.Item(0, stringBody.readString());
        strings.Item(1, component->id);
        namingSeeds(v + "string-seq", 5, strings);
        record(minor, "to_url", Reply::kString, "to-url", [](OrbStream& out) {
            out.writeString(":myhost:2809");
            out.writeString("a/b c");
        });
        record(minor, "to_name", Reply::kName, "to-name-invalid",
               [](OrbStream& out) { out.writeString("a//b"); });
        record(minor, "_is_a", Reply::kBoolean, "is-a",
               [](OrbStream& out) { out.writeString("IDL:omg.org/CosNaming/NamingContext:1.0"); });
        record(minor, "_non_existent", Reply::kBoolean, "non-existent", [](OrbStream&) {});
        record(minor, "no_such_operation", Reply::kNothing, "bad-operation", [](OrbStream&) {});
        record(minor, Octets{'N', 'o', 'S', 'u', 'c', 'h', 'K', 'e', 'y'}, "resolve",
               Reply::kObject, "unknown-key", OrbStream{});

        const Octets listed = record(minor, "list", Reply::kBindingList, "list",
                                     [](OrbStream& out) { out.writeULong(10); });
        OrbStream listBody = replyBody(listed, status);
        c_NmBindingSeq bindings;
        bindings.readMe(listBody, 0);
        namingSeeds(v + "binding-list", 4, bindings);
        const std::shared_ptr<c_NmBinding> binding = bindings.Item(0);
        for (bool little : {true, false}) {
            corpus_.add("naming_types", v + "binding" + (little ? "-le" : "-be"),
                        cdrSeed(3, little, [&](OrbStream& out) { binding->writeMe(out); }));
        }

        // The long listing, from the subcontext, and its iterator.
        OrbStream manyName;
        makeName({{"many", ""}})->writeMe(manyName, 0);
        RawConnection lookup(server_.port());
        OrbStream manyBody = replyBody(lookup.call(minor, rootKey_, "resolve", manyName), status);
        const Octets manyKey = readIor(manyBody).iiopProfile().value().objectKey;
        OrbStream all;
        all.writeULong(kManyBindings);
        record(minor, manyKey, "list", Reply::kBindingList, "list-many", all);
        OrbStream few;
        few.writeULong(2);
        RawConnection lister(server_.port());
        OrbStream fewBody = replyBody(lister.call(minor, manyKey, "list", few), status);
        c_NmBindingSeq().readMe(fewBody, 0);
        const Ior iterator = readIor(fewBody);
        const Octets iteratorKey = iterator.iiopProfile().value().objectKey;
        OrbStream three;
        three.writeULong(3);
        record(minor, iteratorKey, "next_n", Reply::kNextN, "next-n", three);
        record(minor, iteratorKey, "next_one", Reply::kNextOne, "next-one", OrbStream{});
        record(minor, iteratorKey, "destroy", Reply::kNothing, "iterator-destroy", OrbStream{});
    }

    // Made-up messages in front of a real reply to request 2: the re-send
    // after a forward, an addressing-mode request and a closed connection.
    void madeUpSeeds() {
        RawConnection connection(server_.port());
        OrbStream name;
        makeName({{"seed", "obj"}})->writeMe(name, 0);
        connection.call(2, rootKey_, "resolve", name);  // request 1, not recorded
        const Octets second = connection.call(2, rootKey_, "resolve", name);
        auto seed = [&](const std::string& label, const Octets& first) {
            Octets octets = first;
            octets.insert(octets.end(), second.begin(), second.end());
            corpus_.add("reply", "made-up-" + label, withControl(Reply::kObject, octets));
        };
        seed("forward",
             madeUpReply(2, giop::kLocationForward, [&](OrbStream& out) { writeIor(out, root_); }));
        seed("forward-perm", madeUpReply(2, giop::kLocationForwardPerm,
                                         [&](OrbStream& out) { writeIor(out, root_); }));
        seed("needs-addressing-mode",
             madeUpReply(2, giop::kNeedsAddressingMode, [](OrbStream& out) { out.writeShort(1); }));
        seed("close-connection", giop::buildEmptyMessage(2, giop::kCloseConnection));

        // CannotProceed, which omniNames does not raise here: the root
        // context as a NamingContext (narrowed without asking it) and the
        // rest of the name.
        Ior context = root_;
        context.typeId = kContextId;
        for (bool little : {true, false}) {
            corpus_.add("naming_types",
                        std::string("made-up-cannot-proceed") + (little ? "-le" : "-be"),
                        cdrSeed(6, little, [&](OrbStream& out) {
                            out.writeString(NmRepositoryId::kCannotProceed);
                            writeIor(out, context);
                            makeName({{"rest", "of"}, {"name", ""}})->writeMe(out, 0);
                        }));
        }
    }

    OmniNamesServer& server_;
    Corpus& corpus_;
    Ior root_;
    Octets rootKey_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " CORPUS_DIR (fuzz/corpus)\n";
        return 2;
    }
    try {
        OmniNamesServer server;
        Corpus corpus(argv[1]);
        Recorder(server, corpus).run();
        std::cout << "recorded " << corpus.count() << " seeds from omniNames on port "
                  << server.port() << " into " << argv[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "fuzz_seed_recorder: " << e.what() << "\n";
        return 1;
    }
}
