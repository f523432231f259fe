#pragma once

#include <QIcon>

namespace velqo {

// The program's icon, drawn at the sizes a window and its title bar use.
QIcon appIcon();

} // namespace velqo
