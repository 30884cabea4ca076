#include "naming/console/box_text.hpp"

#include <QDialog>
#include <QEvent>
#include <QLabel>

namespace quorvel::naming::console {

namespace {

// Gives the text the focus as the box is shown: before the dialog hands
// it to its default button.
class FocusOnShow final : public QObject {
public:
    FocusOnShow(QDialog& box, QLabel& label) : QObject(&box), label_(&label) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            label_->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QLabel* label_;
};

}  // namespace

void makeBoxTextReadable(QDialog& box, QLabel& label, const QString& what, const QString& text) {
    label.setTextInteractionFlags(kBoxTextInteraction);
    box.installEventFilter(new FocusOnShow(box, label));
    box.setAccessibleName(what);
    box.setAccessibleDescription(text);
    // The text as given, without the line breaks that the box adds.
    label.setAccessibleName(text);
}

}  // namespace quorvel::naming::console
