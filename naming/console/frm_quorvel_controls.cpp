#include "naming/console/frm_quorvel_controls.hpp"

#include "naming/console/elided_label.hpp"
#include "naming/console/pictured_grid.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::naming::console {

namespace {

// The window's client area in the design's picture, at 96 dpi.
constexpr QSize kPictureSize(540, 615);

// Room that a window frame and title bar take on the screen, which the
// window can only know once it is shown.
constexpr QSize kFrameAllowance(16, 48);

// LongText: a label for a server's or user's text of any length, cut to
// its room with the whole text as tool tip.
enum class Kind { Group, Label, LongText, Field, Button, Check };

struct Control {
    const char* name;
    Kind kind;
    const char* text;
    const char* parent;  // nullptr: the window
    // The place in the design's picture; the layouts keep it at the
    // natural size (pictured_grid.hpp).
    int x, y, width, height;
    // What a screen reader calls a field; nullptr: Qt's own name (a
    // button's caption, a label's text).
    const char* accessibleName = nullptr;
};

// Places are relative to the parent's top-left corner. Groups come
// before their members, and "NameComponent(s)" and "NamingContext" after
// "2. Test Area", so that they lie above the frame they sit in: they are
// members of the window, not of that frame, and are enabled on their own.
constexpr Control kControls[] = {
    {"Frame1", Kind::Group, "1. Where is the NameService running?", nullptr, 8, 8, 521, 105},
    {"Label1", Kind::Label, "Hostname:", "Frame1", 16, 32, 57, 17},
    {"txtNameServiceHost", Kind::Field, "localhost", "Frame1", 72, 32, 193, 19, "Host name"},
    {"Label2", Kind::Label, "Port:", "Frame1", 272, 32, 25, 17},
    {"txtNameServicePort", Kind::Field, "1900", "Frame1", 304, 32, 73, 19, "Port"},
    {"Label3", Kind::Label, "IIOP-Version:", "Frame1", 392, 32, 65, 17},
    {"txtNameServiceVersion", Kind::Field, "1.1", "Frame1", 464, 32, 33, 19, "IIOP version"},
    {"cmdApply", Kind::Button, "Apply", "Frame1", 16, 64, 73, 25},
    {"lblNameServiceLoc", Kind::LongText, "corbaloc::", "Frame1", 96, 72, 361, 17},
    {"chkTLS", Kind::Check, "TLS", "Frame1", 464, 68, 49, 21, "TLS"},

    {"frTestArea", Kind::Group, "2. Test Area", nullptr, 8, 120, 521, 393},
    {"Frame4", Kind::Group, "String", "frTestArea", 8, 208, 505, 97},
    {"Label6", Kind::Label, "string:", "Frame4", 16, 24, 41, 17},
    {"txtString", Kind::Field, "string", "Frame4", 56, 24, 433, 19, "String name"},
    {"cmdResolveStr", Kind::Button, "resolve_str(string)", "Frame4", 16, 56, 105, 25},
    {"cmdToUrl", Kind::Button, "to_url(string)", "Frame4", 128, 56, 105, 25},
    {"cmdToName", Kind::Button, "to_name(string)", "Frame4", 240, 56, 105, 25},

    {"frNameComponents", Kind::Group, "NameComponent(s)", nullptr, 16, 136, 505, 177},
    {"Label4", Kind::Label, "id(s):", "frNameComponents", 16, 24, 33, 17},
    {"txtNC1id", Kind::Field, "Hello", "frNameComponents", 56, 24, 129, 19, "Name component 1 id"},
    {"txtNC2id", Kind::Field, "", "frNameComponents", 208, 24, 129, 19, "Name component 2 id"},
    {"txtNC3id", Kind::Field, "", "frNameComponents", 360, 24, 129, 19, "Name component 3 id"},
    {"Label5", Kind::Label, "kind(s):", "frNameComponents", 16, 48, 33, 17},
    {"txtNC1kind", Kind::Field, "", "frNameComponents", 56, 48, 129, 19, "Name component 1 kind"},
    {"txtNC2kind", Kind::Field, "", "frNameComponents", 208, 48, 129, 19, "Name component 2 kind"},
    {"txtNC3kind", Kind::Field, "", "frNameComponents", 360, 48, 129, 19, "Name component 3 kind"},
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
    {"txtURL", Kind::Field, "url", "Frame3", 56, 24, 433, 19, "Object URL"},
    {"Label8", Kind::Label, "Type:", "Frame3", 16, 56, 33, 17},
    {"lblObjType", Kind::LongText, "type", "Frame3", 56, 56, 313, 17},
    {"cmdStrToObj", Kind::Button, "to_object(url)", "Frame3", 376, 56, 113, 25},
};

// Tab goes through the window in reading order, top down: the connection
// and Apply, the name fields row by row (the ids, then the kinds) and
// their buttons, the string and its buttons, destroy(), the URL and
// to_object(url). A field or button not listed takes no focus, from Tab
// or from a click: the five buttons without an action.
constexpr const char* kFocusOrder[] = {
    "txtNameServiceHost",
    "txtNameServicePort",
    "txtNameServiceVersion",
    "cmdApply",
    "chkTLS",
    "txtNC1id",
    "txtNC2id",
    "txtNC3id",
    "txtNC1kind",
    "txtNC2kind",
    "txtNC3kind",
    "cmdResolve",
    "cmdToString",
    "cmdBind",
    "cmdRebind",
    "cmdUnbind",
    "txtString",
    "cmdResolveStr",
    "cmdToUrl",
    "cmdToName",
    "cmdDestroy",
    "txtURL",
    "cmdStrToObj",
};

// Enter in a field presses the button that acts on it, through the
// button's click: the same handler runs, and a disabled button does
// nothing.
constexpr std::pair<const char*, const char*> kEnterPresses[] = {
    {"txtNameServiceHost", "cmdApply"},
    {"txtNameServicePort", "cmdApply"},
    {"txtNameServiceVersion", "cmdApply"},
    {"txtNC1id", "cmdResolve"},
    {"txtNC2id", "cmdResolve"},
    {"txtNC3id", "cmdResolve"},
    {"txtNC1kind", "cmdResolve"},
    {"txtNC2kind", "cmdResolve"},
    {"txtNC3kind", "cmdResolve"},
    {"txtString", "cmdResolveStr"},
    {"txtURL", "cmdStrToObj"},
};

// The labels that name a field of their own, for the relation that
// screen readers follow; their texts carry no shortcut.
constexpr std::pair<const char*, const char*> kBuddies[] = {
    {"Label1", "txtNameServiceHost"},
    {"Label2", "txtNameServicePort"},
    {"Label3", "txtNameServiceVersion"},
    {"Label6", "txtString"},
    {"Label7", "txtURL"},
};

// A push button that Enter presses as Space does. Qt presses a button on
// Enter only when it is a dialog's default or automatic default, which
// the window's buttons are not.
class ConsoleButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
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
    case Kind::LongText: return new ElidedLabel(text, parent);
    case Kind::Field: {
        // QLineEdit cuts its text at 32,767 characters unless told
        // otherwise; IORs and stringified names can be longer. The limit
        // goes first: setting it lays the text out again.
        auto* field = new QLineEdit(parent);
        field->setMaxLength(std::numeric_limits<int>::max());
        field->setText(text);
        return field;
    }
    case Kind::Button: {
        auto* button = new ConsoleButton(text, parent);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Check: return new QCheckBox(text, parent);
    }
    return nullptr;
}

constexpr size_t kControlCount = std::size(kControls);

// The widgets made for kControls, at the same indices: found by a control's
// name without searching the window's tree.
class BuiltControls {
public:
    void add(const Control& control, QWidget* widget) { widgets_[indexOf(control.name)] = widget; }
    QWidget* widget(const Control& control) const { return widgets_[indexOf(control.name)]; }
    template <typename Widget = QWidget>
    Widget* of(const char* name) const {
        return static_cast<Widget*>(widgets_[indexOf(name)]);
    }

private:
    static size_t indexOf(std::string_view name) {
        for (size_t i = 0; i < kControlCount; ++i) {
            if (name == kControls[i].name) return i;
        }
        throw std::logic_error("no control named " + std::string(name));
    }
    std::array<QWidget*, kControlCount> widgets_{};
};

// A field's or button's name for screen readers, and its group's title as
// its description (the fields of a group otherwise all read as the title).
void describe(const Control& control, QWidget* widget) {
    if (control.accessibleName != nullptr) {
        widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
    }
    if (control.kind == Kind::Field || control.kind == Kind::Button ||
        control.kind == Kind::Check) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget->parentWidget())) {
            widget->setAccessibleDescription(group->title());
        }
    }
}

void setKeyboardUse(const BuiltControls& built) {
    for (const Control& control : kControls) {
        if (control.kind == Kind::Field || control.kind == Kind::Button ||
            control.kind == Kind::Check) {
            built.widget(control)->setFocusPolicy(Qt::NoFocus);
        }
    }
    QWidget* previous = nullptr;
    for (const char* name : kFocusOrder) {
        QWidget* widget = built.of(name);
        widget->setFocusPolicy(Qt::StrongFocus);
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
    for (const auto& [fieldName, buttonName] : kEnterPresses) {
        QObject::connect(built.of<QLineEdit>(fieldName), &QLineEdit::returnPressed,
                         built.of<QPushButton>(buttonName), &QPushButton::click);
    }
    for (const auto& [labelName, fieldName] : kBuddies) {
        built.of<QLabel>(labelName)->setBuddy(built.of(fieldName));
    }
}

// A window-level group box that lies inside another one's area, laid out
// by that holder's grid: its place is taken in the holder's coordinates and
// handed on in its own parent's.
class StandInItem final : public QWidgetItemV2 {
public:
    StandInItem(QWidget* widget, QWidget* holder) : QWidgetItemV2(widget), holder_(holder) {}

    void setGeometry(const QRect& rect) override {
        const QPoint offset = holder_->mapTo(widget()->parentWidget(), QPoint(0, 0));
        QWidgetItemV2::setGeometry(rect.translated(offset));
    }

private:
    QWidget* holder_;
};

// Keeps a holder's grid in step with what it frames: the grid runs when
// the holder is resized, so a holder moved alone places its stand-ins
// again; and a framed box whose own layout changed asks the holder's grid,
// not only its parent's, to take its new sizes.
class StandInWatcher final : public QObject {
public:
    explicit StandInWatcher(QWidget* holder) : QObject(holder), holder_(holder) {
        holder->installEventFilter(this);
    }
    void watch(QWidget* framed) { framed->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool moved = watched == holder_ && event->type() == QEvent::Move;
        const bool changed = watched != holder_ && event->type() == QEvent::LayoutRequest;
        if ((moved || changed) && holder_->layout() != nullptr) {
            holder_->layout()->invalidate();
            if (moved) holder_->layout()->activate();
        }
        return false;
    }

private:
    QWidget* holder_;
};

QRect placeOf(const Control& control) {
    return {control.x, control.y, control.width, control.height};
}

// The window-level group box whose area takes control's place whole, if
// any: the one that frames it.
const Control* holderOf(const Control& control) {
    for (const Control& other : kControls) {
        if (other.parent == nullptr && other.kind == Kind::Group && &other != &control &&
            placeOf(other).contains(placeOf(control))) {
            return &other;
        }
    }
    return nullptr;
}

// Each container's members with their places in its own coordinates: a
// group box's own controls, plus the window-level boxes that it frames.
// The innermost boxes first, so that a holder's grid starts from the sizes
// of the boxes it frames.
void layOutControls(const BuiltControls& built, QWidget* content) {
    std::vector<std::pair<const Control*, QWidget*>> containers{{nullptr, content}};
    for (const Control& control : kControls) {
        if (control.kind == Kind::Group) {
            containers.emplace_back(&control, built.widget(control));
        }
    }
    for (auto at = containers.rbegin(); at != containers.rend(); ++at) {
        const auto& [container, widget] = *at;
        std::vector<PicturedItem> items;
        StandInWatcher* watcher = nullptr;
        for (const Control& control : kControls) {
            QWidget* member = built.widget(control);
            const Control* holder = control.parent == nullptr ? holderOf(control) : nullptr;
            if (holder != nullptr && holder == container) {
                const QPoint origin(holder->x, holder->y);
                items.push_back(
                    {new StandInItem(member, widget), placeOf(control).translated(-origin)});
                if (watcher == nullptr) watcher = new StandInWatcher(widget);
                watcher->watch(member);
                continue;
            }
            const bool inContainer = container == nullptr
                                         ? control.parent == nullptr && holder == nullptr
                                         : control.parent != nullptr &&
                                               std::string_view(control.parent) == container->name;
            if (inContainer) items.push_back({new QWidgetItemV2(member), placeOf(control)});
        }
        if (items.empty()) continue;
        const QSize size =
            container == nullptr ? kPictureSize : QSize(container->width, container->height);
        layOutAsPictured(widget, size, items);
    }
}

// The natural size where the screen has room for it; otherwise as much as
// there is, the rest reached by scrolling where even the least size does
// not fit.
void fitToScreen(QWidget* window, QWidget* content) {
    const QSize room = window->screen()->availableGeometry().size() - kFrameAllowance;
    const QSize least = content->minimumSizeHint();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize wanted = content->sizeHint();
    if (least.height() > room.height()) wanted.rwidth() += bar;
    if (least.width() > room.width()) wanted.rheight() += bar;
    window->setMinimumSize(least.boundedTo(room));
    window->resize(wanted.boundedTo(room));
}

}  // namespace

void buildQuorvelControls(QWidget* window) {
    // The controls lie on a plain container, scrolled when the screen is
    // smaller than the window's least size.
    auto* frame = new QVBoxLayout(window);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(window);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    frame->addWidget(scroller);
    auto* content = new QWidget;
    BuiltControls built;
    for (const Control& control : kControls) {
        QWidget* parent = control.parent != nullptr ? built.of(control.parent) : content;
        QWidget* widget = create(control, parent);
        widget->setObjectName(QString::fromUtf8(control.name));
        describe(control, widget);
        built.add(control, widget);
    }
    scroller->setWidget(content);
    layOutControls(built, content);
    setKeyboardUse(built);
    fitToScreen(window, content);
}

}  // namespace quorvel::naming::console
