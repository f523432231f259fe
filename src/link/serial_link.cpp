#include "serial_link.h"

#include <QFileInfo>
#include <QLoggingCategory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#endif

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

// A pseudo-terminal always carries 8 data bits without parity and refuses parity settings
// (EINVAL); the simulated device sits on one.
bool isPseudoTerminal(const QString& systemLocation) {
    const QString target = QFileInfo(systemLocation).canonicalFilePath();
    return target.startsWith(QLatin1String("/dev/pts/"));
}

} // namespace

SerialLink::SerialLink(QObject* parent) : QObject(parent) {
    port_.setReadBufferSize(0);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    connect(&port_, &QIODevice::readyRead, this, [this] { bytesArrived(); });
}

SerialLink::~SerialLink() {
    close();
}

bool SerialLink::open(const QString& port, const QString& settings) {
    close();
    error_.clear();
    const auto parsed = parseLineSettings(settings);
    if (!parsed) {
        error_ = QStringLiteral("invalid line settings: %1").arg(settings);
        return false;
    }
    if (port.isEmpty()) {
        error_ = QStringLiteral("no port");
        return false;
    }
    port_.setPortName(port);
    location_ = QFileInfo(port).isAbsolute() ? port : QStringLiteral("/dev/") + port;
    if (!port_.open(QIODevice::ReadWrite)) {
        // A permission error on a device we may read and write is its lock (or exclusive mode).
        const QFileInfo file(location_);
        const bool locked =
            port_.error() == QSerialPort::PermissionError && file.isReadable() && file.isWritable();
        error_ = locked ? kPortBusy : port_.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // The terminal's exclusive mode does not hold for root, and the lock file is named by the
    // path: an advisory lock on the opened file holds for every path to the device and every
    // user, so two programs never send on one line.
    if (::flock(int(port_.handle()), LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EWOULDBLOCK ? kPortBusy : QString::fromLocal8Bit(strerror(errno));
        port_.close();
        return false;
    }
#endif
    if (!applySettings(*parsed)) {
        error_ = port_.errorString();
        port_.close();
        return false;
    }
    settings_ = *parsed;
    failing_ = false;
    qCInfo(lcSerial) << "opened" << port_.portName() << settings_.text();
    return true;
}

bool SerialLink::openNumber(int number, const QString& settings) {
    if (number < 1 || number > 1024) {
        close();
        error_ = QStringLiteral("port number %1 outside 1..1024").arg(number);
        return false;
    }
    return open(QStringLiteral("COM%1").arg(number), settings);
}

bool SerialLink::applySettings(const LineSettings& s) {
    if (!port_.setBaudRate(s.baud) || !port_.setDataBits(QSerialPort::DataBits(s.dataBits)) ||
        !port_.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) ||
        !port_.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    if (!port_.setParity(toQt(s.parity))) {
        if (!isPseudoTerminal(location_))
            return false;
        qCInfo(lcSerial) << "pseudo-terminal: parity not applied";
        port_.clearError();
    }
    return true;
}

void SerialLink::close() {
    if (!port_.isOpen())
        return;
    port_.clear();
    port_.close();
    qCInfo(lcSerial) << "closed";
}

bool SerialLink::isOpen() const {
    return port_.isOpen();
}

QString SerialLink::portName() const {
    return port_.portName();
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

int SerialLink::wireTimeMs(qsizetype bytes) const {
    return settings_.wireTimeMs(bytes);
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
    const QString reason = port_.errorString();
    qCWarning(lcSerial) << "port failed:" << reason;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            close();
            emit failed(reason);
        },
        Qt::QueuedConnection);
}

} // namespace velqo
