#include "output.h"

#include "tr.h"

#include <QJsonDocument>

#include <cstdio>

namespace velqo::cli {

void printLine(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

Output::Output(bool json, QString command) : json_(json), command_(std::move(command)) {}

void Output::notify(const Message& message) {
    const bool information = message.icon == Message::Icon::Information;
    const QString text = trShown(message.text);
    if (!information)
        lastFailure_ = text;
    printLine(information && !json_ ? stdout : stderr, text);
}

void Output::note(const QString& text) {
    printLine(stderr, text);
}

void Output::result(const QStringList& lines, QJsonObject data) {
    if (std::exchange(printed_, true))
        return;
    if (!json_) {
        for (const QString& line : lines)
            printLine(stdout, line);
        return;
    }
    data.insert(QStringLiteral("ok"), true);
    if (!command_.isEmpty())
        data.insert(QStringLiteral("command"), command_);
    printLine(stdout, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

void Output::failure(int exitCode, const QString& text) {
    if (!text.isEmpty())
        printLine(stderr, text);
    if (std::exchange(printed_, true) || !json_)
        return;
    QJsonObject doc{{QStringLiteral("ok"), false},
                    {QStringLiteral("exit"), exitCode},
                    {QStringLiteral("error"), text.isEmpty() ? lastFailure_ : text}};
    if (!command_.isEmpty())
        doc.insert(QStringLiteral("command"), command_);
    printLine(stdout, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
}

} // namespace velqo::cli
