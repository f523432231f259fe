#pragma once

// Control commands, one a line, as the control FIFO and the command-line flags give them:
//   silent on|off        hear nothing, answer nothing
//   drop N               lose the replies to the next N requests (they are carried out)
//   badcrc N             damage the CRC of the next N replies
//   short N              cut 3 bytes off the next N replies, with a good CRC after them
//   header N             a wrong byte 1 in the next N replies, with a good CRC
//   split G              send the next reply in two halves, G ms apart (0 off)
//   delay MS             wait MS before every reply (0 off)
//   late N               hold the next N replies back 1500 ms, past the resend point
//   station N|off        send Modbus replies as station N
//   exception N          answer Modbus requests with exception code N (0 off)
//   mute AREA|off        no reply to parameter requests for AREA (1, 2 or 3)
//   clear                all faults off
//   hangup               close the pty, as an unplugged device
//   reopen               a new pty after a hang-up (the link path follows it)
//   pace on|off          send bytes at line speed
//   linematch on|off     answer only a line that matches the port 1 settings
//   mcu TEXT             the MCU version
//   upv TEXT             the user-program version
//   inputs HEX|off       pin the digital inputs (bit n = INn)
//   analog K VALUE|off   pin analogue input K
//   relays [HEX]         report the relay outputs (bit k = DOk), or set them
//   clock [YYYY-MM-DDTHH:MM:SS] report the device clock, or set it
//   write AREA OFFSET HEX      store bytes in the memory (AREA and OFFSET in hex)

#include <QString>
#include <QStringView>

namespace velqo::sim {

class Device;

struct ControlResult {
    // What the transport has to do; the device part is done already.
    enum class Action { None, HangUp, Reopen, PaceOn, PaceOff };
    bool ok = false;
    QString message; // what was done, or why not
    Action action = Action::None;
    bool memoryWritten = false;
};

// nowMs: the device's time, which the clock runs on.
ControlResult applyControl(Device& device, QStringView line, qint64 nowMs);

} // namespace velqo::sim
