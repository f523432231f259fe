#pragma once

// What every page's view shares: a white background, Escape does nothing on it, and it puts
// the records it shows into a snapshot of every page.

#include <QWidget>

namespace velqo {

struct DeviceSnapshot;

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Sets the snapshot's fields this page shows; a page with no parameters (the debug page)
    // leaves it as it is.
    virtual void intoSnapshot(DeviceSnapshot& snapshot) const;
    // Shows the snapshot's fields this page shows (offline editing: a profile's values); a
    // page with no parameters does nothing.
    virtual void fromSnapshot(const DeviceSnapshot& snapshot);
    // The controls that follow changed take up the value it was given with its signals
    // blocked, as they do when the user changes it (the RTU grid and its named controls); a
    // page whose controls follow none does nothing.
    virtual void follow(QWidget* changed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velqo
