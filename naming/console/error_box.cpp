#include "naming/console/error_box.hpp"

#include "naming/console/box_text.hpp"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace quorvel::naming::console {

namespace {

// Lines are as wide as this head of the longest standard system
// exception's description, so that the common errors take few lines: the
// number line, the source chain, then a description whose repository id
// and minor code share its first line.
constexpr const char* kWidthSample =
    "Description: CORBA System Exception: [IDL:omg.org/CORBA/TRANSACTION_UNAVAILABLE:1.0], "
    "minor code 0x00000000,";
// Share of the screen's width that the box may take at most.
constexpr int kScreenPercent = 90;

// The longest start of word, at least one character, that fits width; a
// surrogate pair is never cut.
qsizetype fittingPrefix(const QString& word, const QFontMetrics& metrics, int width) {
    // A visible character takes a pixel at least: no more than width fit.
    qsizetype low = 1;
    qsizetype high = std::min<qsizetype>(word.size(), std::max(width, 1));
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(word.left(middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    if (low < word.size() && word.at(low - 1).isHighSurrogate()) {
        low += low > 1 ? -1 : 1;
    }
    return low;
}

int widestOf(const QStringList& texts, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

}  // namespace

QStringList wrapAtBlanks(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        bool lineStarted = false;
        for (QString word : paragraph.split(u' ')) {
            while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
                if (lineStarted) {
                    lines << line;
                    lineStarted = false;
                }
                const qsizetype cut = fittingPrefix(word, metrics, width);
                lines << word.left(cut);
                word.remove(0, cut);
            }
            if (!lineStarted) {
                line = word;
                lineStarted = true;
                continue;
            }
            QString longer = line + u' ' + word;
            if (metrics.horizontalAdvance(longer) <= width) {
                line = std::move(longer);
            } else {
                lines << line;
                line = word;
            }
        }
        lines << line;
    }
    return lines;
}

ErrorBox::ErrorBox(const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent), text_(text), label_(new QLabel(this)) {
    setWindowTitle(caption);
    setModal(true);

    QStyle* style = this->style();
    const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        style->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));

    // The line breaks are ours: the label neither wraps nor reads markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    makeBoxTextReadable(*this, *label_, QStringLiteral("Error"), text);
    const QFontMetrics metrics = label_->fontMetrics();
    const int commonWidth = metrics.horizontalAdvance(QString::fromUtf8(kWidthSample));
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenRoom = screen != nullptr
                               ? screen->availableGeometry().width() * kScreenPercent / 100 -
                                     iconSize - 4 * style->pixelMetric(QStyle::PM_LayoutLeftMargin)
                               : commonWidth;
    const int mostWidth = std::max(screenRoom, commonWidth / 2);
    // As wide as the text needs up to the common width, wider only for a
    // word that would not fit otherwise, and never wider than the screen.
    const int widestWord = widestOf(QString(text).replace(u'\n', u' ').split(u' '), metrics);
    const int widestLine = widestOf(text.split(u'\n'), metrics);
    const int width = std::min(mostWidth, std::max(widestWord, std::min(widestLine, commonWidth)));
    lines_ = wrapAtBlanks(text, metrics, width);
    label_->setText(lines_.join(u'\n'));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(label_, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace quorvel::naming::console
