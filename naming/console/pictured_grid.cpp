#include "naming/console/pictured_grid.hpp"

#include <QAbstractButton>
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
    grid->addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred), row,
                  0);
    grid->setRowMinimumHeight(row, std::min(height, least));
}

// Fields and buttons are their place's size, or what their font and
// caption need: their own preferred sizes say nothing of the design. They
// widen with their row.
void keepPicturedSize(QLayoutItem* item) {
    QWidget* widget = item->widget();
    if (qobject_cast<QLineEdit*>(widget) != nullptr) {
        widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        widget->setMinimumHeight(widget->minimumSizeHint().height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + margins);
    }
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
    for (size_t c = 0; c + 1 < edges.size(); ++c) {
        grid->setColumnMinimumWidth(int(c), edges[c + 1] - edges[c]);
    }
    int gridRow = 0;
    int above = frame.top();
    for (const PicturedRow& row : rows) {
        addGivingRoom(grid, gridRow++, row.top - above, kLeastRowGap);
        // The row is as high as in the picture, or as its members need.
        addGivingRoom(grid, gridRow, row.bottom - row.top, 0);
        for (const PicturedItem* member : row.members) {
            keepPicturedSize(member->item);
            const int first = indexOf(edges, member->place.x());
            const int last = indexOf(edges, rightEdgeOf(*member, row));
            grid->addItem(member->item, gridRow, first, 1, last - first);
            if (member->item->expandingDirections() & Qt::Horizontal) {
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
