#include "naming/console/frm_quorvel_controls.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <limits>

namespace quorvel::naming::console {

namespace {

enum class Kind { Group, Label, Field, Button };

struct Control {
    const char* name;
    Kind kind;
    const char* text;
    const char* parent;  // nullptr: the window
    int x, y, width, height;
};

// Positions are relative to the parent's top-left corner. Groups come
// before their members, and "NameComponent(s)" and "NamingContext" after
// "2. Test Area", so that they lie above the frame they sit in: they are
// members of the window, not of that frame, and are enabled on their own.
constexpr Control kControls[] = {
    {"Frame1", Kind::Group, "1. Where is the NameService running?", nullptr, 8, 8, 521, 105},
    {"Label1", Kind::Label, "Hostname:", "Frame1", 16, 32, 57, 17},
    {"txtNameServiceHost", Kind::Field, "localhost", "Frame1", 72, 32, 193, 19},
    {"Label2", Kind::Label, "Port:", "Frame1", 272, 32, 25, 17},
    {"txtNameServicePort", Kind::Field, "1900", "Frame1", 304, 32, 73, 19},
    {"Label3", Kind::Label, "IIOP-Version:", "Frame1", 392, 32, 65, 17},
    {"txtNameServiceVersion", Kind::Field, "1.1", "Frame1", 464, 32, 33, 19},
    {"cmdApply", Kind::Button, "Apply", "Frame1", 16, 64, 73, 25},
    {"lblNameServiceLoc", Kind::Label, "corbaloc::", "Frame1", 96, 72, 417, 17},

    {"frTestArea", Kind::Group, "2. Test Area", nullptr, 8, 120, 521, 393},
    {"Frame4", Kind::Group, "String", "frTestArea", 8, 208, 505, 97},
    {"Label6", Kind::Label, "string:", "Frame4", 16, 24, 41, 17},
    {"txtString", Kind::Field, "string", "Frame4", 56, 24, 433, 19},
    {"cmdResolveStr", Kind::Button, "resolve_str(string)", "Frame4", 16, 56, 105, 25},
    {"cmdToUrl", Kind::Button, "to_url(string)", "Frame4", 128, 56, 105, 25},
    {"cmdToName", Kind::Button, "to_name(string)", "Frame4", 240, 56, 105, 25},

    {"frNameComponents", Kind::Group, "NameComponent(s)", nullptr, 16, 136, 505, 177},
    {"Label4", Kind::Label, "id(s):", "frNameComponents", 16, 24, 33, 17},
    {"txtNC1id", Kind::Field, "Hello", "frNameComponents", 56, 24, 129, 19},
    {"txtNC2id", Kind::Field, "", "frNameComponents", 208, 24, 129, 19},
    {"txtNC3id", Kind::Field, "", "frNameComponents", 360, 24, 129, 19},
    {"Label5", Kind::Label, "kind(s):", "frNameComponents", 16, 48, 33, 17},
    {"txtNC1kind", Kind::Field, "", "frNameComponents", 56, 48, 129, 19},
    {"txtNC2kind", Kind::Field, "", "frNameComponents", 208, 48, 129, 19},
    {"txtNC3kind", Kind::Field, "", "frNameComponents", 360, 48, 129, 19},
    {"Label9", Kind::Label, "Query:", "frNameComponents", 16, 80, 41, 25},
    {"cmdResolve", Kind::Button, "resolve(name)", "frNameComponents", 56, 80, 105, 25},
    {"cmdToString", Kind::Button, "to_string(name)", "frNameComponents", 168, 80, 105, 25},
    {"cmdList", Kind::Button, "list()?", "frNameComponents", 280, 80, 105, 25},
    {"cmdBind", Kind::Button, "bind(name, obj)", "frNameComponents", 56, 112, 105, 25},
    {"cmdRebind", Kind::Button, "rebind(name, obj)", "frNameComponents", 168, 112, 105, 25},
    {"cmdUnbind", Kind::Button, "unbind(name)", "frNameComponents", 280, 112, 105, 25},
    {"cmdBindContext", Kind::Button, "bind_context(name, obj)", "frNameComponents", 56, 144, 129,
     25},
    {"Command1", Kind::Button, "rebind_context()", "frNameComponents", 192, 144, 113, 25},
    {"Command2", Kind::Button, "bind_new_context()", "frNameComponents", 312, 144, 113, 25},

    {"frNamingContext", Kind::Group, "NamingContext", nullptr, 16, 432, 505, 57},
    {"cmdNewContext", Kind::Button, "new_context()", "frNamingContext", 56, 24, 105, 25},
    {"cmdDestroy", Kind::Button, "destroy()", "frNamingContext", 168, 24, 105, 25},

    {"Frame3", Kind::Group, "ORB.string_to_object()", nullptr, 8, 520, 521, 89},
    {"Label7", Kind::Label, "URL:", "Frame3", 16, 24, 33, 17},
    {"txtURL", Kind::Field, "url", "Frame3", 56, 24, 433, 19},
    {"Label8", Kind::Label, "Type:", "Frame3", 16, 56, 33, 17},
    {"lblObjType", Kind::Label, "type", "Frame3", 56, 56, 313, 17},
    {"cmdStrToObj", Kind::Button, "to_object(url)", "Frame3", 376, 56, 113, 25},
};

QWidget* create(const Control& control, QWidget* parent) {
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case Kind::Group: return new QGroupBox(text, parent);
    case Kind::Label: {
        // Type ids and URLs come from servers and users: shown as they
        // stand, never as markup.
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Field: {
        // QLineEdit cuts its text at 32,767 characters unless told
        // otherwise; IORs and stringified names can be longer.
        auto* field = new QLineEdit(text, parent);
        field->setMaxLength(std::numeric_limits<int>::max());
        return field;
    }
    case Kind::Button: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        return button;
    }
    }
    return nullptr;
}

}  // namespace

void buildQuorvelControls(QWidget* window) {
    for (const Control& control : kControls) {
        QWidget* parent = window;
        if (control.parent != nullptr) {
            parent = window->findChild<QWidget*>(QString::fromUtf8(control.parent));
        }
        QWidget* widget = create(control, parent);
        widget->setObjectName(QString::fromUtf8(control.name));
        widget->setGeometry(control.x, control.y, control.width, control.height);
    }
}

}  // namespace quorvel::naming::console
