// The RTU page's fields: the grid of 40 bytes, then the named fields the friendly controls
// show, which write the same cells (a file whose grid and named fields disagree is refused).

#include "profile_field.h"

namespace velqo {

namespace {

// A 16-bit value of two cells.
ProfileField wordField(QString path, int low, int high) {
    return {std::move(path),
            [low, high](const DeviceSnapshot& s) {
                return QJsonValue((rtuNumber(s.rtu[low]) & kByteMax) |
                                  ((rtuNumber(s.rtu[high]) & kByteMax) << 8));
            },
            [low, high](DeviceSnapshot& s, const QJsonValue& v,
                        const QJsonObject&) -> std::optional<QString> {
                const auto n = integral(v);
                if (!n)
                    return reasons::notNumber(v);
                if (*n < 0 || *n > kWordMax)
                    return reasons::outOfRange(0, kWordMax);
                s.rtu[low] = QString::number(*n & kByteMax);
                s.rtu[high] = QString::number(*n >> 8);
                return std::nullopt;
            }};
}

ProfileField cellFlag(QString path, int cell) {
    return {std::move(path),
            [cell](const DeviceSnapshot& s) { return QJsonValue(rtuNumber(s.rtu[cell]) == 1); },
            [cell](DeviceSnapshot& s, const QJsonValue& v,
                   const QJsonObject&) -> std::optional<QString> {
                if (!v.isBool())
                    return reasons::notFlag(v);
                s.rtu[cell] = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
                return std::nullopt;
            }};
}

ProfileField cellNumber(QString path, int cell) {
    return numberField(
        std::move(path), [cell](DeviceSnapshot& s) -> QString& { return s.rtu[cell]; }, 0,
        kByteMax);
}

} // namespace

void addRtuFields(std::vector<ProfileField>& out) {
    for (int i = 0; i < kRtuLength; ++i)
        out.push_back(cellNumber(QStringLiteral("rtu.grid.%1").arg(i), i));
    out.push_back(cellFlag(QStringLiteral("rtu.io_expansion"), kRtuIoExpansion));
    out.push_back(cellFlag(QStringLiteral("rtu.upload"), kRtuUpload));
    out.push_back(wordField(QStringLiteral("rtu.master"), kRtuMasterLow, kRtuMasterHigh));
    // The upload channel list's index (0 串口1 .. 10 无); the cell may hold any byte.
    out.push_back(cellNumber(QStringLiteral("rtu.channel"), kRtuChannel));
    out.push_back(cellNumber(QStringLiteral("rtu.ai_count"), kRtuAiCount));
    out.push_back(cellNumber(QStringLiteral("rtu.di_count"), kRtuDiCount));
    out.push_back(cellNumber(QStringLiteral("rtu.do_count"), kRtuDoCount));
    out.push_back(wordField(QStringLiteral("rtu.period"), kRtuPeriodLow, kRtuPeriodHigh));
}

} // namespace velqo
