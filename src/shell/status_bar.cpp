#include "status_bar.h"

#include "engine.h"
#include "traffic_decode.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>

namespace velqo {

namespace {

QLabel* segment(QStatusBar* bar, const char* name) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

StatusBar::StatusBar(Engine& engine, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setAccessibleName(QStringLiteral("状态栏"));
    setSizeGripEnabled(false);
    message_ = segment(this, "statusMessage");
    // The message may be long (a backup's path): it gives way to the segments on the right and
    // keeps its whole text in the tooltip.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    last_ = segment(this, "statusLast");
    counters_ = segment(this, "statusCounters");
    device_ = segment(this, "statusDevice");
    port_ = segment(this, "statusPort");
    addWidget(message_, 1);
    for (QLabel* l : {last_, counters_, device_, port_})
        addPermanentWidget(l);
    connect(&engine, &Engine::traffic, this, &StatusBar::onTraffic);
    connect(&engine, &Engine::busyChanged, this, &StatusBar::onBusy);
    showCounters();
}

void StatusBar::setConnection(const QString& port, const LineSettings& line,
                              const DeviceIdentity& device) {
    port_->setText(QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(port), line.text()));
    device_->setText(QStringLiteral("站号%1 单片机%2").arg(device.station).arg(device.mcuVersion));
    resends_ = 0;
    failures_ = 0;
    showCounters();
}

void StatusBar::chainStep(int n, int total, const QString& page) {
    chain_ = QStringLiteral("正在读取%1（%2/%3）").arg(page).arg(n).arg(total);
    waiting_.clear();
    showMessage();
}

void StatusBar::chainEnded() {
    chain_.clear();
    showMessage();
}

void StatusBar::backupSaved(const QString& path) {
    sticky_ = QStringLiteral("已自动备份到 %1").arg(QDir::toNativeSeparators(path));
    stickyIsFailure_ = false;
    showMessage();
}

void StatusBar::onTraffic(const TrafficRecord& r) {
    if (r.direction == Direction::Tx) {
        lastRefusal_ = Verdict::None; // a give-up names what its last send got
        return;
    }
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (r.direction == Direction::Rx && r.verdict != Verdict::Unexpected) {
        last_->setText(QStringLiteral("上次通信 %1 %2").arg(time, resultText(r)));
        if (r.verdict == Verdict::Accepted)
            acceptedSinceBusy_ = true;
        else
            lastRefusal_ = r.verdict;
        return;
    }
    switch (r.event) {
    case TrafficEvent::Resend:
        ++resends_;
        waiting_ = QStringLiteral("等待应答，%1").arg(resultText(r));
        showCounters();
        showMessage();
        return;
    case TrafficEvent::GaveUp: {
        ++failures_;
        last_->setText(QStringLiteral("上次通信 %1 %2").arg(time, resultText(r)));
        TrafficRecord last;
        last.direction = Direction::Rx;
        last.verdict = lastRefusal_;
        const QString why =
            lastRefusal_ == Verdict::None ? QStringLiteral("无应答") : resultText(last);
        sticky_ =
            QStringLiteral("通信失败：%1，已发送%2次。详情请看“通信监视”").arg(why).arg(r.send);
        stickyIsFailure_ = true;
        waiting_.clear();
        showCounters();
        showMessage();
        return;
    }
    default:
        return;
    }
}

void StatusBar::onBusy(bool busy) {
    if (busy) {
        acceptedSinceBusy_ = false;
        return;
    }
    waiting_.clear();
    // An exchange that went through takes a give-up's hint away.
    if (acceptedSinceBusy_ && stickyIsFailure_) {
        sticky_.clear();
        stickyIsFailure_ = false;
    }
    showMessage();
}

void StatusBar::showMessage() {
    QStringList parts;
    if (!chain_.isEmpty())
        parts << chain_;
    if (!waiting_.isEmpty())
        parts << waiting_;
    const QString text = parts.isEmpty() ? sticky_ : parts.join(QStringLiteral("，"));
    message_->setText(text);
    message_->setToolTip(text);
}

void StatusBar::showCounters() {
    counters_->setText(QStringLiteral("重发%1次 失败%2次").arg(resends_).arg(failures_));
}

QString StatusBar::messageText() const {
    return message_->text();
}
QString StatusBar::lastText() const {
    return last_->text();
}
QString StatusBar::countersText() const {
    return counters_->text();
}
QString StatusBar::deviceText() const {
    return device_->text();
}
QString StatusBar::portText() const {
    return port_->text();
}

} // namespace velqo
