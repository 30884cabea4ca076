// Fills a name server with the tree of the list -r benchmark: CONTEXTS
// contexts c1 ... cCONTEXTS, FANOUT of them in each context (the root
// holds c1 ... cFANOUT, context n holds c(n*FANOUT+1) ... c(n*FANOUT+FANOUT)),
// and BINDINGS object bindings o0 ... in every context.
//   list_tree_fill HOST:PORT [CONTEXTS [BINDINGS [FANOUT]]]   (1000 10 10)
#include "naming/cli/string_names.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::cli;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::cerr << "usage: list_tree_fill HOST:PORT [CONTEXTS [BINDINGS [FANOUT]]]\n";
        return 2;
    }
    const int contexts = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int bindings = argc > 3 ? std::atoi(argv[3]) : 10;
    const int fanout = argc > 4 ? std::atoi(argv[4]) : 10;
    if (contexts < 0 || bindings < 0 || fanout < 1) {
        std::cerr << "list_tree_fill: counts must be positive\n";
        return 2;
    }
    try {
        const std::shared_ptr<OrbCore> orb =
            OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 10000);
        const std::shared_ptr<cOrbObject> rootObject =
            orb->stringToObject(std::string("corbaloc::") + argv[1] + "/NameService");
        std::vector<std::shared_ptr<c_NmContext>> made{m_NmContext::narrow(rootObject)};
        for (int n = 0; n <= contexts; ++n) {
            c_NmContext& context = *made.at(static_cast<size_t>(n));
            if (n > 0) {
                for (int i = 0; i < bindings; ++i) {
                    context.bind(toNameSeq("o" + std::to_string(i)), rootObject);
                }
            }
            for (int child = n * fanout + 1; child <= n * fanout + fanout && child <= contexts;
                 ++child) {
                made.push_back(context.bindNewContext(toNameSeq("c" + std::to_string(child))));
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "list_tree_fill: " << e.what() << "\n";
        return 3;
    }
    return 0;
}
