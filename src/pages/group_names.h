#pragma once

#include <QWidget>

namespace velqo {

// Names every group box under root by its own title. Left unnamed, a group box inside another
// one is read out with the outer group's title (Qt names a widget without a label after the
// group box it sits in).
void nameGroupBoxesByTitle(QWidget* root);

} // namespace velqo
