#pragma once

// How every window of the program behaves, in one place for the whole application:
// - numbers stand right in their edits, addresses and texts left, and a label stands against
//   the field it names;
// - a read-only edit has the base colour of a disabled one, so it no longer looks like a field
//   that silently refuses typing (its text stays black: it still shows a value);
// - a message box takes the keyboard on its default button as it shows, so Return and Space
//   answer it, and gives it back to the window it stood over when it goes;
// - a control that loses the focus because it is disabled while it runs an exchange (设置,
//   查询, a relay button) gets it back when it is enabled again, unless the user has moved
//   the focus meanwhile.

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace velqo {

class WindowBehaviour final : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; one per program.
    explicit WindowBehaviour(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    void restoreFocus();

    QPointer<QWidget> displaced_; // had the focus and was disabled
    QPointer<QWidget> movedTo_;   // where the focus went then, within the same window
};

// A label left of the field it names (its buddy) aligns right, against it.
void alignToBuddy(QLabel* label);
// The base colour every read-only edit shows.
void applyReadOnlyLook(QWidget* edit);

} // namespace velqo
