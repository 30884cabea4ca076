// Qt layouts taken from a picture of fixed places: the window's design
// gives every control x, y, width and height at 96 dpi, and this turns
// such places into a grid that keeps them at the natural size while
// letting every control take the room its text needs in any font.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QLayoutItem;
class QWidget;

namespace quorvel::naming::console {

// One member of a container: the layout item that stands for it and its
// place in the picture, in the container's coordinates.
struct PicturedItem {
    QLayoutItem* item;
    QRect place;
};

// Lays items out on container in a grid whose column and row edges are
// the edges of their places: members that share an edge in the picture
// share it in the window, so a control that needs more room moves every
// control after it and columns stay aligned. Controls side by side make a
// row; a label reaches to the next control of its row. At the natural size
// every place and gap is the picture's, or what a control's text needs;
// made smaller, rows and the gaps between them give way down to what
// their controls need; extra width goes to the fields, extra height below
// the last row. pictureSize is the container's size in the picture. What
// texts need is measured here, in the font the members have now; a
// container holding other containers is laid out after them.
void layOutAsPictured(QWidget* container, QSize pictureSize,
                      const std::vector<PicturedItem>& items);

}  // namespace quorvel::naming::console
