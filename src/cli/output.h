#pragma once

// What a velqo-cli run prints. Text: the result on stdout, messages on stderr (a set's
// confirmation on stdout). JSON: stdout holds exactly one document, the result or the failure,
// and every message goes to stderr.

#include "notifier.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velqo::cli {

class Output final : public Notifier {
public:
    Output(bool json, QString command);

    // Messages from the engine and the handshake.
    void notify(const Message& message) override;
    // A note on stderr that is not the result.
    void note(const QString& text);

    // The result: its lines in text, data plus "ok": true in JSON. Only the first result or
    // failure of a run is printed.
    void result(const QStringList& lines, QJsonObject data);
    // A failure with its exit code. The text goes to stderr; an empty text stands for the last
    // failure message notified (already on stderr). In JSON the document carries both.
    void failure(int exitCode, const QString& text = {});
    bool printed() const { return printed_; }

private:
    bool json_;
    QString command_;
    QString lastFailure_;
    bool printed_ = false;
};

// Prints a line on a stream and flushes it.
void printLine(FILE* stream, const QString& text);

} // namespace velqo::cli
