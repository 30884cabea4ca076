// What the naming interoperation tests share: a fixture holding an ORB and
// the root context of the suite's omniNames, names built from components,
// listings, and the typed user exception a call raised.
#pragma once

#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_server.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/m_nm_context_ext.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

namespace naming_interop {

inline constexpr const char* kContextExtId = "IDL:omg.org/CosNaming/NamingContextExt:1.0";

using Component = naming::NmComponentText;
using Name = std::shared_ptr<naming::c_NmNameComponentSeq>;

inline Name makeName(std::initializer_list<Component> components) {
    return naming::nameOf(naming::NmNameText(components));
}

// "id|kind" per component, so that names compare as vectors.
inline std::vector<std::string> componentsOf(const Name& name) {
    std::vector<std::string> result;
    if (!name) return result;
    for (int32_t i = 0; i < name->Length(); ++i) {
        const auto component = name->Item(i);
        result.push_back(component ? component->id + "|" + component->kind : "<none>");
    }
    return result;
}

// First component's id to binding type, for the bindings of one list.
inline void collect(const naming::c_NmBindingSeq& bl, std::map<std::string, int32_t>& into,
                    std::map<std::string, int>& times) {
    for (int32_t i = 0; i < bl.Length(); ++i) {
        const auto binding = bl.Item(i);
        ASSERT_NE(binding, nullptr) << i;
        const auto components = componentsOf(binding->binding_name);
        ASSERT_EQ(components.size(), 1u);
        into[components[0]] = binding->binding_type;
        ++times[components[0]];
    }
}

// The whole content of a small context, listed in one call.
inline std::map<std::string, int32_t> contentsOf(naming::c_NmContext& context) {
    std::shared_ptr<naming::c_NmBindingSeq> bl;
    std::shared_ptr<naming::c_NmBindingIterator> bi;
    context.list(1000, bl, bi);
    std::map<std::string, int32_t> contents;
    std::map<std::string, int> times;
    EXPECT_NE(bl, nullptr);
    if (bl) collect(*bl, contents, times);
    EXPECT_EQ(bi, nullptr) << "a small context fits into one list";
    return contents;
}

// The user exception f raised: the exception object and the source it
// carried when it reached the caller.
struct RaisedUserException {
    std::shared_ptr<orb::cOrbException> exception;
    std::string source;
};

template <typename F>
std::optional<RaisedUserException> userErrorOf(F&& f) {
    return errorOf<orb::OrbUserException>(std::forward<F>(f), [](const orb::OrbUserException& e) {
        return RaisedUserException{e.exception(), e.source()};
    });
}

class NamingInteropTest : public OmniNamesTest {
protected:
    std::shared_ptr<orb::OrbCore> core_ =
        orb::OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 10000);

    std::shared_ptr<naming::c_NmContextExt> rootExt(const std::string& version = "1.2") {
        return naming::m_NmContextExt::narrow(
            core_->stringToObject(omniNames().corbaloc("NameService", version)));
    }
    std::shared_ptr<naming::c_NmContext> root(const std::string& version = "1.2") {
        return naming::m_NmContext::narrow(
            core_->stringToObject(omniNames().corbaloc("NameService", version)));
    }
    // Something to bind: the root context as a generic object of its IOR.
    std::shared_ptr<orb::cOrbObject> anObject() {
        return core_->stringToObject(omniNames().rootIor());
    }
};

}  // namespace naming_interop

}  // namespace quorvel::test
