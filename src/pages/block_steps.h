#pragma once

// Steps of a parameter exchange: the read or the write of one block.

#include "engine.h"

#include <functional>

namespace velqo {

// A read of one block; accepted hands over the payload (bytes from 14 on of the zero-filled
// receive buffer, so a short reply reads as zeros past its end).
Step readStep(Area area, quint16 offset, quint16 length,
              std::function<void(QByteArrayView payload)> accepted);
// A write of one block; payload is called at every send, so a resend re-reads the controls.
Step writeStep(Area area, quint16 offset, std::function<QByteArray()> payload);

} // namespace velqo
