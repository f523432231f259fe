#include "status_bar.h"

#include "device_link.h"
#include "elided_label.h"
#include "engine.h"
#include "tr.h"
#include "traffic_decode.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velqo {

namespace {

ElidedLabel* segment(QWidget* parent, const char* name) {
    auto* label = new ElidedLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

StatusBar::StatusBar(Engine& engine, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setAccessibleName(Tr::tr("状态栏"));
    setSizeGripEnabled(false);
    // Two rows, so that neither a long message (a backup's path) nor a long port path pushes the
    // window wider: the message on its own row, the connection's facts below it. Each label
    // may shrink below its text and keeps the whole text in its tooltip.
    auto* box = new QWidget(this);
    message_ = segment(box, "statusMessage");
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    last_ = segment(box, "statusLast");
    counters_ = segment(box, "statusCounters");
    device_ = segment(box, "statusDevice");
    port_ = segment(box, "statusPort");
    auto* facts = new QHBoxLayout;
    facts->setSpacing(16);
    facts->addWidget(last_);
    facts->addWidget(counters_);
    facts->addWidget(device_);
    // The port's path is the one text without a bound: it takes the room the others leave and
    // is cut first, standing against the right edge.
    port_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    port_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    facts->addWidget(port_, 1);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    messageRow_ = new QHBoxLayout;
    messageRow_->setSpacing(8);
    messageRow_->addWidget(message_, 1);
    rows->addLayout(messageRow_);
    rows->addLayout(facts);
    addWidget(box, 1);
    connect(&engine, &Engine::traffic, this, &StatusBar::onTraffic);
    connect(&engine, &Engine::busyChanged, this, &StatusBar::onBusy);
    showCounters();
}

namespace {

// A path in the system's separators; a network address as it is.
QString shownPort(const QString& port) {
    return isNetworkPort(port) ? port : QDir::toNativeSeparators(port);
}

} // namespace

void StatusBar::setConnection(const QString& port, const LineSettings& line,
                              const DeviceIdentity& device) {
    port_->setFullText(QStringLiteral("%1 %2").arg(shownPort(port), line.text()));
    device_->setFullText(Tr::tr("站号%1 单片机%2").arg(device.station).arg(device.mcuVersion));
    resends_ = 0;
    failures_ = 0;
    showCounters();
    if (disconnected_) {
        disconnected_ = false;
        failure_.clear();
        showMessage();
    }
}

void StatusBar::setDisconnected(const QString& port, bool byUser) {
    disconnected_ = true;
    chain_.clear();
    waiting_.clear();
    // Said until the next connection, whoever closed the port.
    failure_ = byUser ? Tr::tr("已断开：%1，点击“连接设备”再连接").arg(shownPort(port))
                      : Tr::tr("已断开：%1，请点击“重新连接”").arg(shownPort(port));
    port_->setFullText(Tr::tr("%1 已断开").arg(shownPort(port)));
    showMessage();
}

void StatusBar::setOffline() {
    disconnected_ = true;
    chain_.clear();
    waiting_.clear();
    failure_ = Tr::tr("离线编辑：没有连接设备，点击“连接设备”连接并写入");
    port_->setFullText(Tr::tr("离线"));
    showMessage();
}

void StatusBar::chainStep(int n, int total, const QString& page) {
    chain_ = Tr::tr("正在读取%1（%2/%3）").arg(page).arg(n).arg(total);
    waiting_.clear();
    showMessage();
}

void StatusBar::chainEnded() {
    chain_.clear();
    showMessage();
}

void StatusBar::backupSaved(const QString& path) {
    backup_ = Tr::tr("已自动备份到 %1").arg(QDir::toNativeSeparators(path));
    showMessage();
}

void StatusBar::onTraffic(const TrafficRecord& r) {
    if (r.direction == Direction::Tx) {
        lastRefusal_ = Verdict::None; // a give-up names what its last send got
        return;
    }
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (r.direction == Direction::Rx && r.verdict != Verdict::Unexpected) {
        last_->setFullText(Tr::tr("上次通信 %1 %2").arg(time, resultText(r)));
        if (r.verdict == Verdict::Accepted)
            acceptedSinceBusy_ = true;
        else
            lastRefusal_ = r.verdict;
        return;
    }
    switch (r.event) {
    case TrafficEvent::Resend:
        ++resends_;
        waiting_ = Tr::tr("等待应答，%1").arg(resultText(r));
        showCounters();
        showMessage();
        return;
    case TrafficEvent::GaveUp: {
        ++failures_;
        last_->setFullText(Tr::tr("上次通信 %1 %2").arg(time, resultText(r)));
        TrafficRecord last;
        last.direction = Direction::Rx;
        last.verdict = lastRefusal_;
        const QString why = lastRefusal_ == Verdict::None ? Tr::tr("无应答") : resultText(last);
        failure_ = Tr::tr("通信失败：%1，已发送%2次。详情请看“通信监视”").arg(why).arg(r.send);
        gaveUpSinceBusy_ = true;
        waiting_.clear();
        showCounters();
        showMessage();
        return;
    }
    case TrafficEvent::LineBusy:
        ++failures_;
        last_->setFullText(Tr::tr("上次通信 %1 %2").arg(time, resultText(r)));
        failure_ = Tr::tr("通信失败：线路一直繁忙，未发送。详情请看“通信监视”");
        gaveUpSinceBusy_ = true;
        waiting_.clear();
        showCounters();
        showMessage();
        return;
    default:
        return;
    }
}

void StatusBar::onBusy(bool busy) {
    if (busy) {
        acceptedSinceBusy_ = false;
        gaveUpSinceBusy_ = false;
        return;
    }
    waiting_.clear();
    // An exchange that went through takes a give-up's hint away; one that gave up after some of
    // its steps were accepted (a set whose later range got no reply) keeps its own.
    if (acceptedSinceBusy_ && !gaveUpSinceBusy_ && !disconnected_)
        failure_.clear();
    showMessage();
}

void StatusBar::showMessage() {
    QStringList parts;
    if (!chain_.isEmpty())
        parts << chain_;
    if (!waiting_.isEmpty())
        parts << waiting_;
    if (parts.isEmpty()) {
        // The failure first: it is what the user has to act on; the backup's place beside it.
        for (const QString& s : {failure_, backup_})
            if (!s.isEmpty())
                parts << s;
    }
    const QString text = parts.join(Tr::tr("，"));
    message_->setFullText(text);
}

void StatusBar::showCounters() {
    counters_->setFullText(Tr::tr("重发%1次 失败%2次").arg(resends_).arg(failures_));
}

void StatusBar::addToMessageRow(QWidget* widget, int stretch) {
    widget->setParent(message_->parentWidget());
    messageRow_->addWidget(widget, stretch);
}

QString StatusBar::messageText() const {
    return message_->fullText();
}
QString StatusBar::lastText() const {
    return last_->fullText();
}
QString StatusBar::countersText() const {
    return counters_->fullText();
}
QString StatusBar::deviceText() const {
    return device_->fullText();
}
QString StatusBar::portText() const {
    return port_->fullText();
}

} // namespace velqo
