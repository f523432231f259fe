#pragma once

// The on/off state pictures of the relays and inputs: red with a cross (off), grey with a dash
// (not read), green with a tick (on). The marks differ in shape, so the states read without
// colour too; each icon also carries its state as its accessible description.

#include <QLabel>
#include <QPixmap>

namespace velqo {

enum class IoState { Unknown, Off, On };

inline constexpr int kStateIconSize = 64;  // the picture as drawn
inline constexpr int kStateIconShown = 36; // as the page shows it

// The state as the page says it: "通", "断" or "未知".
QString stateText(IoState state);

// The picture of a state, size pixels square on a screen of pixel ratio dpr.
QPixmap stateIcon(IoState state, int size = kStateIconSize, qreal dpr = 1.0);

// A label that shows a state picture and carries the state as its accessible description.
class StateIcon final : public QLabel {
    Q_OBJECT
public:
    explicit StateIcon(QWidget* parent = nullptr);

    IoState state() const { return state_; }
    void setState(IoState state);

private:
    void render();

    IoState state_ = IoState::Unknown;
};

} // namespace velqo
