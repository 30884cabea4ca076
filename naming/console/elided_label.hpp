// A one-line label for texts of any length from servers and users (a type
// id, a corbaloc URL): it shows as much as its room takes, cut with "…" at
// the right, and the whole text as its tool tip while cut. text() stays
// the whole text, for the handlers and tests that read it.
#pragma once

#include <QLabel>

namespace quorvel::naming::console {

class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as painted in the label's present width.
    QString shownText() const;

    // Its room comes from the layout, not from the text: a long type id
    // neither widens the window nor sets its minimum.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace quorvel::naming::console
