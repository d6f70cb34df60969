#pragma once
// The symbols of the message box, drawn rather than shipped as bitmaps:
// "D1".."D9" flat, "D11".."D19" the same set three-dimensional, each 32 x 32.
//   1 warning triangle   2 error disc   3 information   4 question   5 smiling face
//   6 sad face   7 crossed-out key   8 STOP sign   9 pocket watch

#include <QImage>
#include <QString>

namespace gabrolix::shell {

// The picture of that name; a null image for a name that has none ("D10", "D22", "X").
QImage SymbolImage(const QString& name);

}  // namespace gabrolix::shell
