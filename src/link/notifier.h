#pragma once

#include <QString>

namespace velqo {

// A message for the user: a message box in the application, a record in tests.
struct Message {
    enum class Icon { Information, Warning, Critical, Question };
    QString text;
    QString title;
    Icon icon = Icon::Information;
    bool operator==(const Message&) const = default;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const Message& message) = 0;
};

namespace messages {
Message queryFailed();                // "无法查询参数！"
Message setFailed();                  // "设置参数失败！"
Message setDone();                    // "设置参数完成！"
Message error(const QString& text);   // title "错误", error icon
Message warning(const QString& text); // title "警告", warning icon
} // namespace messages

} // namespace velqo
