#pragma once

// Which fields of the pages hold a value the device was not last read or written with. Every
// edit, list and box of a tracked page keeps the value it had when the page was last read or
// written; one that differs from it shows a subtle marker (its text in blue) and says so in its
// accessible description, so an edit that has not been written is not lost unseen.

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <vector>

class QWidget;

namespace velqo {

class ChangedMarker final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Every input control under view; the values it holds now are the first baseline.
    void track(QWidget* view);
    // The values the controls under view hold now are the device's (a read or write of the
    // page was accepted): their markers go.
    void baseline(QWidget* view);
    // The fields that differ from their baseline, on every tracked page.
    int changedCount() const;

    // Appended to a changed field's description (after its tooltip, if any).
    static QString description();

private:
    struct Field {
        QPointer<QWidget> widget;
        QVariant base;
        bool marked = false;
    };
    void update(Field& f);

    std::vector<Field> fields_;
};

} // namespace velqo
