/*
 * Fills in only missing accessible names, so one set explicitly is kept.
 */
#include "group_names.h"

#include <QGroupBox>

namespace velqo {

void nameGroupBoxesByTitle(QWidget* root) {
    for (QGroupBox* box : root->findChildren<QGroupBox*>())
        if (box->accessibleName().isEmpty())
            box->setAccessibleName(box->title());
}

} // namespace velqo
