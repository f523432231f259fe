#pragma once

// What a velqo-cli run prints. Text: the result on stdout, messages on stderr (a set's
// confirmation on stdout). JSON: stdout holds exactly one document, the result or the failure,
// with its members in a fixed order, and every message goes to stderr. A write to stdout that
// fails is remembered: the run then ends with exit 7.

#include "json_text.h"
#include "notifier.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace velqo::cli {

class Output final : public Notifier {
public:
    Output(bool json, QString command);

    // Messages from the engine and the handshake.
    void notify(const Message& message) override;
    // A note on stderr that is not the result.
    void note(const QString& text);
    // A step as it happens: on stdout in text, on stderr with --json.
    void step(const QString& text);

    // The result: its lines in text, "ok": true, "command" and data in JSON. Only the first
    // result or failure of a run is printed.
    void result(const QStringList& lines, const OrderedJson& data);
    // A failure with its exit code. The text goes to stderr; an empty text stands for the last
    // failure message notified (already on stderr). In JSON the document carries both, and
    // data's members after them.
    void failure(int exitCode, const QString& text = {}, const OrderedJson& data = {});
    // A failure whose message was notified already (a give-up): details go to stderr after it;
    // in JSON "error" is that message and the details.
    void failureAfter(int exitCode, const QString& details, const OrderedJson& data);
    // Text printed as it is (dump's profile).
    void raw(const QByteArray& text);
    bool printed() const { return printed_; }

private:
    void document(OrderedJson head, const OrderedJson& data);

    bool json_;
    QString command_;
    QString lastFailure_;
    bool printed_ = false;
};

// Prints a line on a stream and flushes it; false when the stream did not take it (a failed
// write to stdout is also remembered for outputFailed).
bool printLine(FILE* stream, const QString& text);

// Why a write to stdout failed ("No space left on device"); empty when none did.
QString outputFailed();
// Flushes and closes stdout; false (and outputFailed set) when that fails.
bool closeOutput();

} // namespace velqo::cli
