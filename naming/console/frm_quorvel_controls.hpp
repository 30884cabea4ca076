// The controls of the console window: every group box, label, text field
// and button with its object name, caption or initial text and geometry,
// the order of Tab, what Enter presses, and the names screen readers read.
#pragma once

class QWidget;

namespace quorvel::naming::console {

// Client area of the window.
inline constexpr int kQuorvelWidth = 540;
inline constexpr int kQuorvelHeight = 615;

// Creates the controls as children of window (or of their group box),
// with their keyboard use (focus order, Enter) and their names for screen
// readers.
void buildQuorvelControls(QWidget* window);

}  // namespace quorvel::naming::console
