#include "tests/support/scripted_name_server.hpp"

#include "tests/support/restart_request.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"

#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace quorvel::test {

namespace {

constexpr const char* kContextExtId = "IDL:omg.org/CosNaming/NamingContextExt:1.0";
constexpr const char* kContextId = "IDL:omg.org/CosNaming/NamingContext:1.0";
constexpr const char* kIteratorId = "IDL:omg.org/CosNaming/BindingIterator:1.0";
constexpr const char* kNotFound = "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0";
constexpr const char* kInvalidName = "IDL:omg.org/CosNaming/NamingContext/InvalidName:1.0";
constexpr const char* kAlreadyBound = "IDL:omg.org/CosNaming/NamingContext/AlreadyBound:1.0";
constexpr const char* kNotEmpty = "IDL:omg.org/CosNaming/NamingContext/NotEmpty:1.0";
constexpr const char* kInvalidAddress = "IDL:omg.org/CosNaming/NamingContextExt/InvalidAddress:1.0";
constexpr uint32_t kMissingNode = 0;
constexpr uint32_t kNotContext = 1;

// The pauses of the race faults: far longer than callers released by one
// barrier take to reach the server, so that they all land in the window.
constexpr auto kBindPause = std::chrono::milliseconds(20);
constexpr auto kUnbindPause = std::chrono::milliseconds(5);
constexpr auto kNextNPause = std::chrono::milliseconds(2);
constexpr auto kDestroyPause = std::chrono::milliseconds(10);
// How often the restart watcher looks for the file that asks.
constexpr auto kWatchPoll = std::chrono::milliseconds(10);

using Lock = std::unique_lock<std::mutex>;

// Lets the server's lock go for a while, as a server that does not hold
// it across a test and its action would.
void pauseUnlocked(Lock& lock, std::chrono::milliseconds pause) {
    lock.unlock();
    std::this_thread::sleep_for(pause);
    lock.lock();
}

using Component = std::pair<std::string, std::string>;  // id, kind
using Components = std::vector<Component>;

struct Entry {
    Component name;
    uint32_t type = 0;  // 0 object, 1 context
    orb::Ior ior;
};

struct Context {
    std::map<Component, Entry> bindings;
    bool destroyed = false;
};

struct Iterator {
    std::deque<Entry> rest;
    bool destroyed = false;
    bool repeated = false;
    // ListingRepeatsMovedBinding: a position in the context's live bindings
    // instead of the rest.
    bool live = false;
    size_t context = 0;
    size_t position = 0;
};

Components readName(orb::OrbStream& in) {
    Components name(in.readULong());
    for (Component& c : name) {
        c.first = in.readString();
        c.second = in.readString();
    }
    return name;
}

void writeName(orb::OrbStream& out, const Components& name) {
    out.writeULong(static_cast<int32_t>(name.size()));
    for (const Component& c : name) {
        out.writeString(c.first);
        out.writeString(c.second);
    }
}

void writeBindings(orb::OrbStream& out, const std::vector<Entry>& entries) {
    out.writeULong(static_cast<int32_t>(entries.size()));
    for (const Entry& e : entries) {
        writeName(out, {e.name});
        out.writeULong(static_cast<int32_t>(e.type));
    }
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '/' || c == '.' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string toStringName(const Components& name, bool escape) {
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0) text += '/';
        const auto& [id, kind] = name[i];
        const std::string e = escape ? escaped(id) : id;
        const std::string k = escape ? escaped(kind) : kind;
        text += kind.empty() ? (id.empty() ? "." : e) : e + "." + k;
    }
    return text;
}

// The components of a stringified name; none when it is malformed.
std::optional<Components> fromStringName(const std::string& text) {
    if (text.empty()) return std::nullopt;
    Components name;
    std::string part[2];
    int field = 0;
    bool sawDot = false;
    const auto close = [&]() {
        if (part[0].empty() && part[1].empty() && !sawDot) return false;
        if (sawDot && part[1].empty() && !part[0].empty()) return false;
        name.emplace_back(part[0], part[1]);
        part[0].clear();
        part[1].clear();
        field = 0;
        sawDot = false;
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size()) return std::nullopt;
            const char next = text[++i];
            if (next != '/' && next != '.' && next != '\\') return std::nullopt;
            part[field] += next;
        } else if (c == '/') {
            if (!close()) return std::nullopt;
        } else if (c == '.') {
            if (sawDot) return std::nullopt;
            sawDot = true;
            field = 1;
        } else {
            part[field] += c;
        }
    }
    if (!close()) return std::nullopt;
    return name;
}

bool urlSafe(unsigned char c) {
    static const std::string marks = ";/:?@&=+$,-_.!~*'()";
    return std::isalnum(c) != 0 ||
           (c != 0 && marks.find(static_cast<char>(c)) != std::string::npos);
}

std::string urlEscaped(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (urlSafe(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

ScriptedReply system(orb::SystemExceptionKind kind) {
    return ScriptedReply::systemException(orb::systemExceptionRepositoryId(kind),
                                          orb::kOmgVmcid | 1, 1);
}

}  // namespace

struct ScriptedNameServer::State {
    NameServerFault fault;
    std::string host;
    uint16_t port = 0;
    mutable std::mutex mutex;
    std::vector<Context> contexts;  // by number; 0 is the root
    std::vector<Iterator> iterators;
    size_t endless = 0;   // names handed out by an endless iterator
    size_t foreign = 0;   // the context listed as "foreign"; 0: none
    size_t resolves = 0;  // resolve and resolve_str requests
    std::chrono::milliseconds resolveDelay{0};
    size_t generation = 0;  // RestartsWithNewKeys: restarts, in the contexts' keys
    size_t restarts = 0;
    std::atomic<bool> watching = false;

    bool has(NameServerFault f) const { return fault == f; }

    // "ctx/" and the context's number; after a restart with new keys
    // "ctx<generation>/".
    std::string contextKeyPrefix() const {
        return generation == 0 ? "ctx/" : "ctx" + std::to_string(generation) + "/";
    }
    // The context number in a key of this server; none otherwise.
    std::optional<size_t> contextNumber(const std::string& key) const {
        if (key == "NameService") return 0;
        const std::string prefix = contextKeyPrefix();
        if (key.rfind(prefix, 0) != 0) return std::nullopt;
        const size_t n = std::stoul(key.substr(prefix.size()));
        if (n >= contexts.size()) return std::nullopt;
        return n;
    }

    // What a restart keeps, by the fault.
    void restart() {
        Lock lock(mutex);
        ++restarts;
        for (Iterator& it : iterators) it.destroyed = true;
        if (has(NameServerFault::RestartsEmpty)) {
            contexts.assign(1, Context{});
            return;
        }
        if (has(NameServerFault::RestartsWithNewKeys)) {
            std::vector<std::pair<Entry*, size_t>> bound;
            for (Context& context : contexts) {
                for (auto& [name, entry] : context.bindings) {
                    if (entry.type != 1) continue;
                    if (const auto n = contextOf(entry.ior)) bound.emplace_back(&entry, *n);
                }
            }
            ++generation;
            for (auto& [entry, n] : bound) entry->ior = contextIor(n);
        }
    }

    orb::Ior iorOf(const std::string& key, const char* typeId) const {
        orb::IiopProfile profile;
        profile.major = 1;
        profile.minor = 2;
        profile.endpoint = {host, port};
        profile.objectKey.assign(key.begin(), key.end());
        orb::Ior ior;
        ior.typeId = typeId;
        ior.profiles.push_back(orb::encodeIiopProfile(profile));
        return ior;
    }
    orb::Ior contextIor(size_t n) const {
        return iorOf(contextKeyPrefix() + std::to_string(n),
                     has(NameServerFault::NoExtendedContext) ? kContextId : kContextExtId);
    }

    size_t newContext() {
        contexts.emplace_back();
        return contexts.size() - 1;
    }

    // The context number of a reference this server made; none otherwise.
    std::optional<size_t> contextOf(const orb::Ior& ior) const {
        const auto profile = ior.iiopProfile();
        if (!profile) return std::nullopt;
        return contextNumber(std::string(profile->objectKey.begin(), profile->objectKey.end()));
    }

    ScriptedReply notFound(uint32_t why, Components rest) const {
        if (has(NameServerFault::AlwaysMissingNode)) why = kMissingNode;
        if (has(NameServerFault::EmptyRestOfName)) rest.clear();
        return ScriptedReply::userException(kNotFound, [why, rest](orb::OrbStream& out) {
            out.writeULong(static_cast<int32_t>(why));
            writeName(out, rest);
        });
    }

    // Walks all but the last component from context; the context that
    // holds the last one, or the NotFound to answer.
    std::optional<size_t> parentOf(size_t context, const Components& name,
                                   std::optional<ScriptedReply>& failure) const {
        for (size_t i = 0; i + 1 < name.size(); ++i) {
            const auto& bindings = contexts[context].bindings;
            const auto found = bindings.find(name[i]);
            const Components rest(name.begin() + static_cast<long>(i), name.end());
            if (found == bindings.end()) {
                failure = notFound(kMissingNode, rest);
                return std::nullopt;
            }
            const auto next = contextOf(found->second.ior);
            if (found->second.type != 1 || !next) {
                failure = notFound(kNotContext, rest);
                return std::nullopt;
            }
            context = *next;
        }
        return context;
    }

    // The answer, with the faults and the delay of resolve on top.
    ScriptedReply timedAnswer(const RecordedRequest& request) {
        ScriptedReply reply = answer(request);
        if (request.operation != "resolve" && request.operation != "resolve_str") return reply;
        std::lock_guard lock(mutex);
        ++resolves;
        if (has(NameServerFault::ResolveNeverAnswered)) return ScriptedReply::silence();
        if (has(NameServerFault::TransientEveryTenthResolve) && resolves % 10 == 0) {
            reply = system(orb::SystemExceptionKind::TRANSIENT);
        }
        if (resolveDelay.count() > 0) reply.delayed(resolveDelay);
        return reply;
    }

    ScriptedReply answer(const RecordedRequest& request) {
        Lock lock(mutex);
        const std::string key = request.key();
        orb::OrbStream in = request.bodyStream();
        if (request.operation == "_non_existent") {
            return ScriptedReply::noException([](orb::OrbStream& out) { out.writeBoolean(false); });
        }
        if (key.rfind("iter/", 0) == 0) {
            return iteratorOperation(std::stoul(key.substr(5)), request.operation, in, lock);
        }
        const std::optional<size_t> context = contextNumber(key);
        if (!context ||
            (contexts[*context].destroyed && !has(NameServerFault::DestroyedContextAnswers))) {
            return system(orb::SystemExceptionKind::OBJECT_NOT_EXIST);
        }
        if (request.operation == "_is_a") {
            const std::string id = in.readString();
            const bool is = id == kContextId ||
                            (id == kContextExtId && !has(NameServerFault::NoExtendedContext));
            return ScriptedReply::noException([is](orb::OrbStream& out) { out.writeBoolean(is); });
        }
        return contextOperation(*context, request.operation, in, lock);
    }

    ScriptedReply contextOperation(size_t self, const std::string& operation, orb::OrbStream& in,
                                   Lock& lock) {
        if (operation == "new_context") {
            const orb::Ior made = contextIor(newContext());
            return ScriptedReply::noException(
                [made](orb::OrbStream& out) { orb::writeIor(out, made); });
        }
        if (operation == "destroy") {
            if (has(NameServerFault::RootChildrenKept)) {
                for (const auto& [name, entry] : contexts[0].bindings) {
                    if (contextOf(entry.ior) == self) {
                        return ScriptedReply::systemException("IDL:omg.org/CORBA/NO_PERMISSION:1.0",
                                                              0, 1);
                    }
                }
            }
            if (!contexts[self].bindings.empty() && !has(NameServerFault::DestroyNotEmpty)) {
                return ScriptedReply::userException(kNotEmpty);
            }
            if (has(NameServerFault::DestroyLetsBindsIn)) pauseUnlocked(lock, kDestroyPause);
            contexts[self].bindings.clear();
            contexts[self].destroyed = true;
            return ScriptedReply::noException();
        }
        if (operation == "list") return list(self, in.readULong());
        if (operation == "to_string") {
            const Components name = readName(in);
            if (name.empty()) return ScriptedReply::userException(kInvalidName);
            const std::string text = toStringName(name, !has(NameServerFault::ToStringUnescaped));
            return ScriptedReply::noException(
                [text](orb::OrbStream& out) { out.writeString(text); });
        }
        if (operation == "to_name") {
            const auto name = fromStringName(in.readString());
            if (!name) return ScriptedReply::userException(kInvalidName);
            return ScriptedReply::noException(
                [name](orb::OrbStream& out) { writeName(out, *name); });
        }
        if (operation == "to_url") {
            const std::string address = in.readString();
            const std::string text = in.readString();
            if (address.empty()) return ScriptedReply::userException(kInvalidAddress);
            if (!fromStringName(text)) return ScriptedReply::userException(kInvalidName);
            const std::string url = "corbaname:" + address + "#" + urlEscaped(text);
            return ScriptedReply::noException([url](orb::OrbStream& out) { out.writeString(url); });
        }
        Components name;
        const Component foreignName{"foreign", ""};
        if (foreign != 0 && self != 0 && self != foreign &&
            (operation == "resolve" || operation == "unbind")) {
            name = readName(in);
            if (name == Components{foreignName}) {
                const orb::Ior ior = contextIor(foreign);
                return operation == "unbind"
                           ? ScriptedReply::noException()
                           : ScriptedReply::noException(
                                 [ior](orb::OrbStream& out) { orb::writeIor(out, ior); });
            }
        } else if (operation == "resolve_str") {
            const auto parsed = fromStringName(in.readString());
            if (!parsed) return ScriptedReply::userException(kInvalidName);
            name = *parsed;
        } else {
            name = readName(in);
        }
        if (name.empty()) return ScriptedReply::userException(kInvalidName);

        std::optional<ScriptedReply> failure;
        const auto parent = parentOf(self, name, failure);
        if (!parent) return *failure;
        auto& bindings = contexts[*parent].bindings;
        const Component& last = name.back();
        const auto found = bindings.find(last);
        if (operation == "resolve" || operation == "resolve_str") {
            if (found == bindings.end() ||
                (has(NameServerFault::LostKindUnresolved) && last.second == "lost")) {
                return notFound(kMissingNode, {last});
            }
            const orb::Ior ior = found->second.ior;
            return ScriptedReply::noException(
                [ior](orb::OrbStream& out) { orb::writeIor(out, ior); });
        }
        if (operation == "unbind") {
            if (found == bindings.end()) return notFound(kMissingNode, {last});
            if (has(NameServerFault::UnbindLosesConcurrentBind)) {
                std::map<Component, Entry> copy = bindings;
                copy.erase(last);
                const size_t holder = *parent;
                pauseUnlocked(lock, kUnbindPause);
                contexts[holder].bindings = std::move(copy);
                return ScriptedReply::noException();
            }
            bindings.erase(found);
            return ScriptedReply::noException();
        }
        if (operation == "bind_new_context") {
            if (found != bindings.end()) return ScriptedReply::userException(kAlreadyBound);
            const orb::Ior made = contextIor(newContext());
            contexts[*parent].bindings[last] = {last, 1, made};
            return ScriptedReply::noException(
                [made](orb::OrbStream& out) { orb::writeIor(out, made); });
        }
        const orb::Ior object = orb::readIor(in);
        const bool rebind = operation == "rebind" || operation == "rebind_context";
        const uint32_t type = operation == "bind_context" || operation == "rebind_context" ? 1 : 0;
        if (!rebind && found != bindings.end() && !has(NameServerFault::BindOverBound)) {
            return ScriptedReply::userException(kAlreadyBound);
        }
        if (has(NameServerFault::ContextFullAtTen) && found == bindings.end() &&
            bindings.size() >= 10) {
            return system(orb::SystemExceptionKind::NO_RESOURCES);
        }
        if (has(NameServerFault::BindTestsThenInserts) && !rebind) {
            const size_t holder = *parent;
            pauseUnlocked(lock, kBindPause);
            contexts[holder].bindings[last] = {last, type, object};
            return ScriptedReply::noException();
        }
        bindings[last] = {last, type, object};
        return ScriptedReply::noException();
    }

    ScriptedReply list(size_t self, int32_t howMany) {
        std::vector<Entry> all;
        for (const auto& [name, entry] : contexts[self].bindings) all.push_back(entry);
        if (foreign != 0 && self != 0 && self != foreign) {
            all.push_back({{"foreign", ""}, 1, contextIor(foreign)});
        }
        size_t first = std::min(all.size(), static_cast<size_t>(static_cast<uint32_t>(howMany)));
        if (has(NameServerFault::ListIgnoresHowMany)) first = all.size();
        const std::vector<Entry> head(all.begin(), all.begin() + static_cast<long>(first));
        orb::Ior iterator;
        if (first < all.size()) {
            iterators.push_back(
                {std::deque<Entry>(all.begin() + static_cast<long>(first), all.end())});
            if (has(NameServerFault::ListingRepeatsMovedBinding)) {
                Iterator& it = iterators.back();
                it.rest.clear();
                it.live = true;
                it.context = self;
                it.position = first;
            }
            iterator = iorOf("iter/" + std::to_string(iterators.size() - 1), kIteratorId);
        }
        return ScriptedReply::noException([head, iterator](orb::OrbStream& out) {
            writeBindings(out, head);
            orb::writeIor(out, iterator);
        });
    }

    // ListingRepeatsMovedBinding: the iterator's rest read from its
    // position in the bindings as they are now, after a pause in which
    // others may move them.
    void refillLive(size_t n, Lock& lock) {
        pauseUnlocked(lock, kNextNPause);
        Iterator& it = iterators[n];
        it.rest.clear();
        size_t i = 0;
        for (const auto& [name, entry] : contexts[it.context].bindings) {
            if (i++ >= it.position) it.rest.push_back(entry);
        }
    }

    ScriptedReply iteratorOperation(size_t n, const std::string& operation, orb::OrbStream& in,
                                    Lock& lock) {
        if (n >= iterators.size() || iterators[n].destroyed) {
            return system(orb::SystemExceptionKind::OBJECT_NOT_EXIST);
        }
        if (iterators[n].live && (operation == "next_one" || operation == "next_n")) {
            refillLive(n, lock);
            if (iterators[n].destroyed) return system(orb::SystemExceptionKind::OBJECT_NOT_EXIST);
        }
        Iterator& it = iterators[n];
        const size_t before = it.rest.size();
        if (operation == "_is_a") {
            const bool is = in.readString() == kIteratorId;
            return ScriptedReply::noException([is](orb::OrbStream& out) { out.writeBoolean(is); });
        }
        if (operation == "destroy") {
            it.destroyed = true;
            return ScriptedReply::noException();
        }
        if (operation == "next_one") {
            Entry next;
            const bool more = !it.rest.empty();
            if (more) {
                next = it.rest.front();
                it.rest.pop_front();
            }
            it.position += before - it.rest.size();
            return ScriptedReply::noException([more, next](orb::OrbStream& out) {
                out.writeBoolean(more);
                writeName(out, {next.name});
                out.writeULong(static_cast<int32_t>(next.type));
            });
        }
        if (operation == "next_n") {
            const auto howMany = static_cast<uint32_t>(in.readULong());
            if (howMany == 0 && !has(NameServerFault::NextNZeroAccepted)) {
                return system(orb::SystemExceptionKind::BAD_PARAM);
            }
            std::vector<Entry> batch;
            while (has(NameServerFault::EndlessIterator) && batch.size() < howMany) {
                const Component name{"endless" + std::to_string(endless++), ""};
                batch.push_back({name, 0, orb::Ior{}});
            }
            while (batch.size() < howMany && !it.rest.empty()) {
                batch.push_back(it.rest.front());
                it.rest.pop_front();
            }
            if (has(NameServerFault::IteratorRepeatsAtEdge) && !it.repeated && !batch.empty()) {
                it.rest.push_front(batch.back());
                it.repeated = true;
            }
            it.position += before - std::min(before, it.rest.size());
            const bool more = !batch.empty();
            return ScriptedReply::noException([more, batch](orb::OrbStream& out) {
                out.writeBoolean(more);
                writeBindings(out, batch);
            });
        }
        return system(orb::SystemExceptionKind::BAD_OPERATION);
    }
};

ScriptedNameServer::ScriptedNameServer(NameServerFault fault) : state_(std::make_unique<State>()) {
    state_->fault = fault;
    state_->host = server_.host();
    state_->port = server_.port();
    state_->newContext();  // the root
    if (fault == NameServerFault::ForeignContextListed) {
        state_->foreign = state_->newContext();
        state_->contexts[state_->foreign].bindings[{"keep", ""}] = {
            {"keep", ""}, 0, state_->iorOf("thing", "IDL:Thing:1.0")};
    }
    server_.setHandler([state = state_.get()](const RecordedRequest& request) {
        return state->timedAnswer(request);
    });
}

// The watcher ends here; server_ goes next: its threads end before the
// state they answer from.
ScriptedNameServer::~ScriptedNameServer() {
    state_->watching = false;
    if (watcher_.joinable()) watcher_.join();
}

std::string ScriptedNameServer::restartCommand(const std::string& folder) {
    const RestartRequest request(folder);
    if (!watcher_.joinable()) {
        state_->watching = true;
        watcher_ = std::thread([state = state_.get(), request] {
            while (state->watching) {
                if (request.asked()) {
                    state->restart();
                    request.answer();
                }
                std::this_thread::sleep_for(kWatchPoll);
            }
        });
    }
    return request.command();
}

size_t ScriptedNameServer::restarts() const {
    std::lock_guard lock(state_->mutex);
    return state_->restarts;
}

std::string ScriptedNameServer::target() const {
    return server_.host() + ":" + std::to_string(server_.port());
}

std::vector<std::string> ScriptedNameServer::rootBindings() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
    for (const auto& [name, entry] : state_->contexts[0].bindings) {
        names.push_back(toStringName({name}, true));
    }
    return names;
}

size_t ScriptedNameServer::liveContexts() const {
    std::lock_guard lock(state_->mutex);
    size_t live = 0;
    for (size_t i = 1; i < state_->contexts.size(); ++i) live += !state_->contexts[i].destroyed;
    return live;
}

bool ScriptedNameServer::foreignContextIntact() const {
    std::lock_guard lock(state_->mutex);
    const Context& foreign = state_->contexts.at(state_->foreign);
    return state_->foreign != 0 && !foreign.destroyed && foreign.bindings.count({"keep", ""}) == 1;
}

size_t ScriptedNameServer::liveIterators() const {
    std::lock_guard lock(state_->mutex);
    size_t live = 0;
    for (const Iterator& it : state_->iterators) live += !it.destroyed;
    return live;
}

size_t ScriptedNameServer::resolveCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->resolves;
}

void ScriptedNameServer::answerResolvesAfter(std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->resolveDelay = delay;
}

}  // namespace quorvel::test
