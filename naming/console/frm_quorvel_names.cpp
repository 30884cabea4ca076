// The six name fields: a name of up to three components, column 1 first.
// The name is the run of non-empty rows from row 1; a row is empty when
// both its id and its kind are empty. Texts go in and out unchanged.
#include "naming/console/frm_quorvel.hpp"

#include "naming/locate/required_object.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/base/orb_globals.hpp"

#include <QLineEdit>

namespace quorvel::naming::console {

namespace {

struct Row {
    const char* id;
    const char* kind;
};
constexpr Row kRows[] = {{"txtNC1id", "txtNC1kind"},
                         {"txtNC2id", "txtNC2kind"},
                         {"txtNC3id", "txtNC3kind"}};

}  // namespace

std::shared_ptr<c_NmNameComponentSeq> frmQuorvel::getNCs() {
    try {
        const auto rowIsEmpty = [this](const Row& row) {
            return field(row.id)->text().isEmpty() && field(row.kind)->text().isEmpty();
        };
        int32_t n = 3;
        if (rowIsEmpty(kRows[2])) {
            n = 2;
        }
        if (rowIsEmpty(kRows[1])) {
            n = 1;
        }
        if (rowIsEmpty(kRows[0])) {
            n = 0;
        }
        NmNameText components(static_cast<size_t>(n));
        for (int32_t index = n - 1; index >= 0; --index) {
            components[static_cast<size_t>(index)] = {text(kRows[index].id),
                                                      text(kRows[index].kind)};
        }
        return nameOf(components);
    } catch (...) {
        orb::OrbGlobals::instance().reraise("getNCs", "");
    }
}

// Rows from 3 down to 1; only the first three components are shown.
void frmQuorvel::setNCs(const std::shared_ptr<c_NmNameComponentSeq>& NCs) {
    try {
        for (int32_t index = 2; index >= 0; --index) {
            if (requiredObject(NCs).Length() <= index) {
                setText(kRows[index].id, "");
                setText(kRows[index].kind, "");
            } else {
                const c_NmNameComponent& component = requiredObject(NCs->Item(index));
                setText(kRows[index].id, component.id);
                setText(kRows[index].kind, component.kind);
            }
        }
    } catch (...) {
        orb::OrbGlobals::instance().reraise("setNCs", "");
    }
}

}  // namespace quorvel::naming::console
