#include "serial_link.h"
#include "tr.h"

#include "port_os.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSerial, "velqo.link.serial", QtWarningMsg)

namespace velqo {

namespace {

QSerialPort::Parity toQt(LineSettings::Parity p) {
    switch (p) {
    case LineSettings::Parity::None:
        return QSerialPort::NoParity;
    case LineSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case LineSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case LineSettings::Parity::Mark:
        return QSerialPort::MarkParity;
    }
    return QSerialPort::NoParity;
}

} // namespace

SerialLink::SerialLink(const QString& port, QObject* parent)
    : DeviceLink(parent), name_(port), location_(portLocation(port)) {
    port_.setReadBufferSize(0);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    connect(&port_, &QIODevice::readyRead, this, [this] { bytesArrived(); });
}

SerialLink::~SerialLink() {
    close();
}

void SerialLink::open(const QString& settings) {
    const bool ok = openNow(settings);
    const quint64 serial = openSerial_;
    QMetaObject::invokeMethod(
        this,
        [this, ok, serial] {
            if (serial != openSerial_)
                return;
            if (ok)
                emit opened();
            else
                emit openFailed(error_);
        },
        Qt::QueuedConnection);
}

bool SerialLink::openNow(const QString& settings) {
    close();
    ++openSerial_;
    error_.clear();
    openError_ = OpenError::Other;
    accessGroup_.clear();
    const auto parsed = parseLineSettings(settings);
    if (!parsed) {
        error_ = Tr::tr("无效的串口设置：%1").arg(settings);
        return false;
    }
    if (name_.isEmpty()) {
        error_ = Tr::tr("没有串口");
        return false;
    }
#ifdef Q_OS_WIN
    port_.setPortName(name_);
#else
    port_.setPortName(location_);
#endif
    if (!port_.open(QIODevice::ReadWrite)) {
        const bool held = port_.error() == QSerialPort::PermissionError &&
                          port_os::permissionErrorMeansBusy(location_);
        if (held)
            openError_ = OpenError::HeldElsewhere;
        if (port_.error() == QSerialPort::PermissionError && !held) {
            openError_ = OpenError::NoPermission;
            accessGroup_ = port_os::accessGroup(location_);
        }
        error_ = port_.errorString();
        return false;
    }
    const port_os::Hold hold = port_os::holdExclusive(qintptr(port_.handle()));
    if (!hold.ok) {
        if (hold.busy)
            openError_ = OpenError::HeldElsewhere;
        error_ = hold.busy ? Tr::tr("被其他程序占用") : hold.reason;
        port_.close();
        return false;
    }
    // The settings the port had, put back on close: the next program finds the port as it was.
    savedLine_ = port_os::saveLine(qintptr(port_.handle()));
    if (!applySettings(*parsed, &error_)) {
        close(); // and its settings put back
        return false;
    }
    settings_ = *parsed;
    failing_ = false;
    qCInfo(lcSerial) << "opened" << port_.portName() << settings_.text();
    return true;
}

bool SerialLink::applySettings(const LineSettings& s, QString* why) {
    if (!port_.setBaudRate(s.baud) || !port_.setDataBits(QSerialPort::DataBits(s.dataBits)) ||
        !port_.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) ||
        !port_.setFlowControl(QSerialPort::NoFlowControl)) {
        *why = port_.errorString();
        return false;
    }
    if (!port_.setParity(toQt(s.parity))) {
        // The simulated device sits on a pty, which refuses parity settings (EINVAL).
        if (!port_os::isPseudoTerminal(location_)) {
            *why = port_.errorString();
            return false;
        }
        qCInfo(lcSerial) << "pseudo-terminal: parity not applied by Qt";
        port_.clearError();
    }
    if (!port_os::applyLine(qintptr(port_.handle()), s, why)) {
        qCWarning(lcSerial) << "line settings refused:" << *why;
        return false;
    }
    return true;
}

bool SerialLink::setLine(const LineSettings& s) {
    error_.clear();
    if (!port_.isOpen()) {
        error_ = Tr::tr("串口未打开");
        return false;
    }
    port_.clear();
    if (!applySettings(s, &error_)) {
        // A refused setting can leave the driver's line half changed (wine's serial driver
        // then reads its parity back as garbage and refuses every later setting): the line the
        // port had at open goes back whole, then the last one taken.
        port_os::restoreLine(qintptr(port_.handle()), savedLine_);
        QString ignored;
        applySettings(settings_, &ignored);
        port_.clearError();
        return false;
    }
    settings_ = s;
    return true;
}

void SerialLink::close() {
    ++openSerial_;
    if (!port_.isOpen())
        return;
    port_.clear();
    port_os::restoreLine(qintptr(port_.handle()), savedLine_);
    savedLine_.clear();
    port_.close();
    qCInfo(lcSerial) << "closed";
}

bool SerialLink::isOpen() const {
    return port_.isOpen();
}

QString SerialLink::portLocation(const QString& port) {
    return port_os::location(port);
}

void SerialLink::write(QByteArrayView bytes) {
    if (port_.isOpen())
        port_.write(bytes.data(), bytes.size());
}

QByteArray SerialLink::read(qsizetype max) {
    if (!port_.isOpen() || max <= 0)
        return {};
    return port_.read(max);
}

int SerialLink::reachMs(qsizetype bytes) const {
    return settings_.wireTimeMs(bytes);
}

int SerialLink::quietGapMs() const {
    return settings_.quietGapMs();
}

void SerialLink::onError(QSerialPort::SerialPortError error) {
    // errorOccurred also fires with NoError; timeouts are not failures of the port.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !port_.isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError && error != QSerialPort::PermissionError)
        return;
    // Qt 6.4 keeps emitting ReadError while the other end is gone: report once and close
    // outside the signal.
    if (failing_)
        return;
    failing_ = true;
    // The system's words differ by the way the port went ("Inappropriate ioctl", a missing
    // file, an unknown error): the users of failed() say it in one wording of their own.
    const QString reason = port_.errorString();
    qCDebug(lcSerial) << "port failed:" << reason;
    const quint64 serial = openSerial_;
    QMetaObject::invokeMethod(
        this,
        [this, reason, serial] {
            if (serial != openSerial_)
                return; // closed meanwhile: nothing is emitted after close
            close();
            emit failed(reason);
        },
        Qt::QueuedConnection);
}

} // namespace velqo
