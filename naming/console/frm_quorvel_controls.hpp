// The controls of the console window: every group box, label, text field
// and button with its object name, caption or initial text and place in
// the design, laid out in Qt layouts; the order of Tab, what Enter
// presses, and the names screen readers read.
#pragma once

class QWidget;

namespace quorvel::naming::console {

// Creates the controls in window (each in its group box), lays them out,
// gives them their keyboard use (focus order, Enter) and their names for
// screen readers, and sizes the window to fit its screen.
void buildQuorvelControls(QWidget* window);

}  // namespace quorvel::naming::console
