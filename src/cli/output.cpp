/*
 * Writes a run's text and its JSON document to the standard streams, flushing each write so that a
 * failure shows at once. raw, result, failure and failureAfter share printed_: once one of them
 * has set it, the last three add no further document. notify keeps the latest message that is not
 * information, for a failure that brings no text of its own. The first stdout error stays in
 * stdoutError, and closeOutput must come last because it closes the stream.
 */
#include "output.h"
#include "translation.h"

#include "tr.h"
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velqo::cli {

namespace {

QString stdoutError;

bool put(FILE* stream, const QByteArray& bytes) {
    errno = 0;
    // A buffered fwrite can succeed while the disk is full, so the line counts as written only
    // once the flush succeeds too.
    const bool ok =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    // The first error is kept, as the cause of those that follow; EIO stands in when errno was
    // left at 0.
    if (!ok && stream == stdout && stdoutError.isEmpty())
        stdoutError = systemErrorText(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
    return ok;
}

} // namespace

bool printLine(FILE* stream, const QString& text) {
    return put(stream, text.toUtf8() + '\n');
}

QString outputFailed() {
    return stdoutError;
}

bool closeOutput() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // Saved because fclose, which runs even after a failed flush, may change errno.
    const int flushErrno = errno;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if ((!flushed || !closed) && stdoutError.isEmpty())
        stdoutError = systemErrorText(QString::fromLocal8Bit(std::strerror(!flushed ? flushErrno
                                                           : errno  ? errno
                                                                    : EIO)));
    // An error remembered from an earlier write also gives false, even when this flush and close
    // succeed.
    return stdoutError.isEmpty();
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

void Output::step(const QString& text) {
    printLine(json_ ? stderr : stdout, text);
}

void Output::raw(const QByteArray& text) {
    printed_ = true;
    put(stdout, text);
}

void Output::document(OrderedJson head, const OrderedJson& data) {
    // The name is empty when the command line could not be read; the member is then left out.
    if (!command_.isEmpty())
        head.insert(QStringLiteral("command"), command_);
    OrderedJson doc = head;
    if (data.isObject())
        doc.merge(data);
    put(stdout, doc.compact() + '\n');
}

void Output::result(const QStringList& lines, const OrderedJson& data) {
    // The flag is set in text mode too, so a failure after a result adds no document.
    if (std::exchange(printed_, true))
        return;
    if (!json_) {
        for (const QString& line : lines)
            printLine(stdout, line);
        return;
    }
    // A trace that stopped part way fails the run (exit 7): the document says so, with the
    // result after it.
    if (const QString lost = traceFailure(); !lost.isEmpty()) {
        document({{QStringLiteral("ok"), false},
                  {QStringLiteral("exit"), 7},
                  {QStringLiteral("error"), lost}},
                 data);
        return;
    }
    document({{QStringLiteral("ok"), true}}, data);
}

void Output::failureAfter(int exitCode, const QString& details, const OrderedJson& data) {
    const QString shown = lastFailure_;
    printLine(stderr, details);
    if (std::exchange(printed_, true) || !json_)
        return;
    // With "A" notified and "B" as details, "error" is "A\nB"; with nothing notified it is "B"
    // alone.
    document({{QStringLiteral("ok"), false},
              {QStringLiteral("exit"), exitCode},
              {QStringLiteral("error"), shown.isEmpty() ? details : shown + u'\n' + details}},
             data);
}

void Output::failure(int exitCode, const QString& text, const OrderedJson& data) {
    if (!text.isEmpty())
        printLine(stderr, text);
    if (std::exchange(printed_, true) || !json_)
        return;
    OrderedJson head{{QStringLiteral("ok"), false},
                     {QStringLiteral("exit"), exitCode},
                     {QStringLiteral("error"), text.isEmpty() ? lastFailure_ : text}};
    document(head, data);
}

} // namespace velqo::cli
