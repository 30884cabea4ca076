// The box that shows an error: a critical icon, the error text, one OK
// button. The text is plain text, laid out in lines that break only at
// blanks, so that a repository id, an address or a source label is never
// split across two lines.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QLabel;

namespace quorvel::naming::console {

class ErrorBox final : public QDialog {
public:
    ErrorBox(const QString& caption, const QString& text, QWidget* parent = nullptr);

    // The text as given, unchanged.
    const QString& text() const { return text_; }
    // The lines as shown: the text with some of its blanks turned into
    // line breaks.
    const QStringList& lines() const { return lines_; }
    QLabel* textLabel() const { return label_; }

private:
    QString text_;
    QStringList lines_;
    QLabel* label_;
};

// The lines of text, each paragraph broken at blanks into lines no wider
// than width. A run without blanks that is wider than width alone is cut
// into pieces that fit; nothing else is broken.
QStringList wrapAtBlanks(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace quorvel::naming::console
