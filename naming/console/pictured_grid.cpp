#include "naming/console/pictured_grid.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <set>

namespace quorvel::naming::console {

namespace {

// The least gap between two rows when the window is made smaller than its
// natural size: controls never touch.
constexpr int kLeastRowGap = 2;

// The least room between a label's text and the control after it.
constexpr int kLeastLabelGap = 4;

// Places side by side: their heights overlap in the picture.
struct PicturedRow {
    int top;
    int bottom;
    std::vector<const PicturedItem*> members;
};

std::vector<PicturedRow> rowsOf(const std::vector<PicturedItem>& items) {
    std::vector<const PicturedItem*> byTop;
    for (const PicturedItem& item : items) byTop.push_back(&item);
    std::stable_sort(byTop.begin(), byTop.end(), [](const PicturedItem* a, const PicturedItem* b) {
        return a->place.top() < b->place.top();
    });
    std::vector<PicturedRow> rows;
    for (const PicturedItem* item : byTop) {
        const int top = item->place.y();
        const int bottom = item->place.y() + item->place.height();
        if (rows.empty() || top >= rows.back().bottom) {
            rows.push_back({top, bottom, {}});
        }
        rows.back().bottom = std::max(rows.back().bottom, bottom);
        rows.back().members.push_back(item);
    }
    return rows;
}

// Where a member ends in the picture: a label reaches to the next control
// of its row, so that all of that room is there for its text.
int rightEdgeOf(const PicturedItem& item, const PicturedRow& row) {
    const int end = item.place.x() + item.place.width();
    if (qobject_cast<const QLabel*>(item.item->widget()) == nullptr) return end;
    int next = end;
    for (const PicturedItem* other : row.members) {
        const int start = other->place.x();
        if (start > item.place.x() && (next == end || start < next)) next = start;
    }
    return next;
}

int indexOf(const std::vector<int>& edges, int edge) {
    return int(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
}

// Room of a given height in the picture, which gives way down to least
// when the window is made smaller.
void addGivingRoom(QGridLayout* grid, int row, int height, int least) {
    height = std::max(height, 0);
    grid->addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred), row, 0);
    grid->setRowMinimumHeight(row, std::min(height, least));
}

// Fields and buttons are their place's size, or what their font and
// caption need: their own preferred sizes say nothing of the design. They
// widen with their row. Labels (but the ones for long texts) need their
// text and a gap.
void keepPicturedSize(QLayoutItem* item) {
    QWidget* widget = item->widget();
    // The place is the control's whole rectangle, also where the style
    // would keep a margin around a button out of the layout.
    if (widget != nullptr) widget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    if (qobject_cast<QLineEdit*>(widget) != nullptr) {
        widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        widget->setMinimumHeight(widget->minimumSizeHint().height());
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        // Its indicator and caption, as the style draws them.
        check->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        check->setMinimumWidth(check->sizeHint().width());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + margins);
    } else if (auto* label = qobject_cast<QLabel*>(widget);
               label != nullptr &&
               label->sizePolicy().horizontalPolicy() == QSizePolicy::Preferred) {
        // A label's text stays clear of the control after it.
        label->setMinimumWidth(label->minimumSizeHint().width() + kLeastLabelGap);
    }
}

// Fields, and what asks to expand (a label for long texts), take the
// extra width of a window made larger.
bool takesExtraWidth(const QLayoutItem* item) {
    const QWidget* widget = item->widget();
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           (widget != nullptr &&
            (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag));
}

// The columns' widths: the picture's, each widened where a member needs
// more than its columns give, by the excess at its last column, so that
// what lies right of it moves along in every row.
std::vector<int> columnWidths(const std::vector<int>& edges, const std::vector<PicturedRow>& rows) {
    std::vector<int> widths;
    for (size_t c = 0; c + 1 < edges.size(); ++c) widths.push_back(edges[c + 1] - edges[c]);
    for (const PicturedRow& row : rows) {
        for (const PicturedItem* member : row.members) {
            const int first = indexOf(edges, member->place.x());
            const int last = indexOf(edges, rightEdgeOf(*member, row));
            int given = 0;
            for (int c = first; c < last; ++c) given += widths[size_t(c)];
            const int needed = member->item->minimumSize().width();
            if (needed > given) widths[size_t(last - 1)] += needed - given;
        }
    }
    return widths;
}

}  // namespace

void layOutAsPictured(QWidget* container, QSize pictureSize,
                      const std::vector<PicturedItem>& items) {
    // A group box keeps its frame and caption out of the layout's room:
    // the grid starts where that room starts in the picture.
    const QMargins frame = container->contentsMargins();
    const std::vector<PicturedRow> rows = rowsOf(items);

    std::set<int> columnEdges{frame.left(), pictureSize.width() - frame.right()};
    for (const PicturedRow& row : rows) {
        for (const PicturedItem* member : row.members) {
            columnEdges.insert(member->place.x());
            columnEdges.insert(rightEdgeOf(*member, row));
        }
    }
    const std::vector<int> edges(columnEdges.begin(), columnEdges.end());

    auto* grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (const PicturedRow& row : rows) {
        for (const PicturedItem* member : row.members) keepPicturedSize(member->item);
    }
    const std::vector<int> widths = columnWidths(edges, rows);
    for (size_t c = 0; c < widths.size(); ++c) grid->setColumnMinimumWidth(int(c), widths[c]);
    int gridRow = 0;
    int above = frame.top();
    for (const PicturedRow& row : rows) {
        addGivingRoom(grid, gridRow++, row.top - above, kLeastRowGap);
        // The row is as high as in the picture, or as its members need.
        addGivingRoom(grid, gridRow, row.bottom - row.top, 0);
        for (const PicturedItem* member : row.members) {
            const int first = indexOf(edges, member->place.x());
            const int last = indexOf(edges, rightEdgeOf(*member, row));
            grid->addItem(member->item, gridRow, first, 1, last - first);
            if (takesExtraWidth(member->item)) {
                for (int c = first; c < last; ++c) grid->setColumnStretch(c, 1);
            }
        }
        above = row.bottom;
        ++gridRow;
    }
    addGivingRoom(grid, gridRow, pictureSize.height() - frame.bottom() - above, kLeastRowGap);
    grid->setRowStretch(gridRow, 1);
}

}  // namespace quorvel::naming::console
