#pragma once
// The main menu as data: every item with its caption path, handler name and status text.

#include <QString>
#include <QStringList>
#include <vector>

namespace gabrolix::shell {

struct MenuItemDef {
    QStringList path;   // captions from the top item down to this item; "-" is a separator
    QString handler;    // the handler's name; the action's objectName
    QString status;     // the status text written while its screen is open ("" for none)
    bool hidden = false;
};

// The whole menu in order; a top item is an entry whose path has one caption.
const std::vector<MenuItemDef>& MainMenuItems();

// The item's picture of the image list imlMenu: the name of a picture of the
// program's resources (":/menu/<name>.png"), empty for an item without one.
QString MenuPicture(const QString& handler);

// Top items by position, as the rights rule counts them.
enum TopItem { kTorzsadatok = 0, kAdatkarbantartas, kFeldolgozas, kLekerdezes, kEgyebek, kBeallitasok, kSpacer,
               kSzerviz, kSugo, kALaCarte, kKilepes };

}  // namespace gabrolix::shell
