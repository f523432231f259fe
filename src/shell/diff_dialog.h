#pragma once

// The fields of a profile against the device before anything is written: a row per field of
// the file with its check box (named by the field's path), the device's value and the file's;
// the rows that differ come first and checked. Beside each path, the page and the label of the
// control that shows it. After a write each row says whether the device holds the
// file's value.

#include "profile_job.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velqo {

// A value of the field at path as the rows show it: texts as they are (a list's item in the
// window's language), numbers, true/false, arrays and objects as JSON.
QString valueText(const QString& path, const QJsonValue& value);

class DiffDialog final : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString path;
        QJsonValue device;
        QJsonValue file;
        bool differs = false;
        // Where the window shows the field: "通讯参数 · 串口2（TTL/485） · 波特率"; may be empty.
        QString label{};
    };
    explicit DiffDialog(std::vector<Row> rows, QWidget* parent = nullptr);

    QStringList checkedPaths() const;
    QCheckBox* box(const QString& path) const;
    QLabel* result(const QString& path) const;
    QPushButton* writeButton() const { return write_; }

    // While the write runs nothing in the dialog can be changed.
    void setWriting(bool writing);
    // The read-back: per checked field whether the device holds it; the dialog can then only
    // be closed.
    void showChecks(const std::vector<FieldCheck>& checks);

signals:
    void writeRequested(const QStringList& paths);

private:
    struct Line {
        QString path;
        QCheckBox* box;
        QLabel* device;
        QLabel* result;
    };
    std::vector<Line> lines_;
    QLabel* summary_;
    QPushButton* write_;
    QPushButton* cancel_;
};

} // namespace velqo
