#pragma once

// Expected bytes in tests are written as hex text: hex("4F 3F 2F 1F") (spaces allowed).

#include <QByteArray>

namespace velqo::test {

inline QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace velqo::test
