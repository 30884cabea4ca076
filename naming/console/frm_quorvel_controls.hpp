// The controls of the console window: every group box, label, text field
// and button with its object name, caption or initial text and geometry.
#pragma once

class QWidget;

namespace quorvel::naming::console {

// Client area of the window.
inline constexpr int kQuorvelWidth = 540;
inline constexpr int kQuorvelHeight = 615;

// Creates the controls as children of window (or of their group box).
void buildQuorvelControls(QWidget* window);

}  // namespace quorvel::naming::console
