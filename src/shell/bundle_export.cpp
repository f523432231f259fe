/*
 * Asks for a path without blocking, then collects the data on the UI thread, hands the heavy work
 * to the file writer and reports the outcome in a message box. Everything after the dialog opens
 * runs in callbacks, long after the function has returned. The store is held by reference until
 * the user accepts, so it must outlive the dialog, while the settings are copied.
 */
#include "bundle_export.h"

#include "diagnostics_bundle.h"
#include "file_writer.h"
#include "path_dialog.h"
#include "tr.h"
#include "traffic_json.h"
#include "traffic_store.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

#include <vector>

namespace velqo {

void exportDiagnosticsBundle(QWidget* parent, const TrafficStore& store,
                             const QStringList& settings) {
    const QDateTime now = QDateTime::currentDateTime();
    auto* dialog = new PathDialog(PathDialog::Mode::Save, Tr::tr("导出诊断包"),
                                  QDir(defaultFileFolder()).filePath(bundleFileName(now)),
                                  zipFileType(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> over(parent);
    // With parent as the context, the connection ends when parent is destroyed. The path is read
    // inside the handler because the dialog deletes itself once closed.
    QObject::connect(dialog, &QDialog::accepted, parent, [&store, settings, dialog, over] {
        const QString path = dialog->path();
        // The records are copied here (their bytes are shared); their lines, the zip and the
        // file are made on the file writer, so a full store does not stall the window.
        std::vector<StoredRecord> rows(store.size());
        // Sequence numbers need not start at 0 once old records are dropped, so they are shifted
        // to row indexes: with first() at 500, record 500 goes to row 0 and 799 to row 299. This
        // relies on size() being end() minus first().
        for (quint64 seq = store.first(); seq < store.end(); ++seq)
            rows[std::size_t(seq - store.first())] = store.at(seq);
        BundleSource source;
        source.program = QStringLiteral("velqo");
        source.settings = settings;
        source.trafficFrom =
            QStringLiteral("the %1 records of the traffic monitor (%2) since the program "
                           "started%3")
                .arg(rows.size())
                .arg(Tr::tr("通信监视"))
                .arg(store.dropped() > 0
                         ? QStringLiteral(", the %1 oldest dropped").arg(store.dropped())
                         : QString());
        writeOffThread(
            over.data(),
            [path, source, rows = std::move(rows)]() mutable -> QString {
                // Uses only the captured copies, never the store, which may change meanwhile.
                for (const StoredRecord& s : rows)
                    source.traffic += trafficJsonLine(s.record, s.wallMs);
                const Bundle bundle = buildDiagnosticsBundle(source, QDateTime::currentDateTime());
                return writeDiagnosticsBundle(path, bundle.zip);
            },
            [over, path](const QString& error) {
                // The parent may have been destroyed during the write; then there is nothing to
                // show the result over.
                if (!over)
                    return;
                const QString where = QDir::toNativeSeparators(path);
                // An empty error means success. The failure text fills both markers in one arg()
                // call, so a path that itself contains "%2" is left as it is.
                auto* box = new QMessageBox(
                    error.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                    Tr::tr("导出诊断包"),
                    error.isEmpty() ? Tr::tr("已导出诊断包到 %1").arg(where)
                                    : Tr::tr("导出诊断包失败：%1（%2）").arg(where, error),
                    QMessageBox::Ok, over);
                box->button(QMessageBox::Ok)->setText(Tr::tr("确定"));
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            });
    });
    dialog->open();
}

} // namespace velqo
