// What the console's two boxes, the error box and the result box, do with
// their text so that it can be read and copied without a mouse: it is
// selectable with the keyboard as with the mouse (Ctrl+A, then Ctrl+C), it
// has the focus when the box opens (Enter and Escape still close the box),
// and a screen reader finds the box by what it is and the text as the
// box's description and the text's name.
#pragma once

#include <QString>
#include <Qt>

class QDialog;
class QLabel;

namespace quorvel::naming::console {

inline constexpr Qt::TextInteractionFlags kBoxTextInteraction =
    Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

// label shows text in box (perhaps with line breaks of its own); what is
// the box's accessible name, "Error" or "Result".
void makeBoxTextReadable(QDialog& box, QLabel& label, const QString& what, const QString& text);

}  // namespace quorvel::naming::console
