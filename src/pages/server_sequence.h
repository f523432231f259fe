#pragma once

#include "page.h"
#include "server_page.h"

#include <memory>

namespace velqo {

// "%1不允许超过%2个字节！" for a field's name and capacity.
QString overlongWarning(const QString& fieldName, int capacity);

// The server page: Q1 then Q2 for a query, W1 to W5 for a set, shown in and gathered from
// view. A set whose text field does not fit is refused with a warning before anything is
// sent. The communication page's "不使用澜序云" locks or unlocks the server fields.
std::unique_ptr<Page> makeServerPage(Engine& engine, Notifier& notifier, CDLG2* view);

} // namespace velqo
