#pragma once
// The symbols of the message box, drawn rather than shipped as bitmaps:
// "D1".."D9" flat, "D11".."D19" the same set three-dimensional, each 32 x 32.
//   1 warning triangle   2 error disc   3 information   4 question   5 smiling face
//   6 sad face   7 crossed-out key   8 STOP sign   9 pocket watch

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QString>

namespace gabrolix::shell {

// The picture of that name; a null image for a name that has none ("D10", "D22", "X").
QImage SymbolImage(const QString& name);

// The program's own marks (window icon, logo of the main window): a rounded tile,
// `text` centred on it in bold.
struct Tile {
    QSize size;
    qreal radius;
    QColor fill;
    QPen border;
    QColor ink;
    int pointSize;
    QString text;
};
QPixmap DrawTile(const Tile& tile);

}  // namespace gabrolix::shell
