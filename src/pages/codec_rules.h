#pragma once

// Conventions every block codec follows.
//
// A drop-down list's selection index is its wire code. A code the list lacks shows no
// selection, and a list without a selection (or an index it lacks) is sent as FF.
//
// A reply's payload is read from the zero-filled receive buffer, so bytes past the end of a
// shorter payload read as zero.

#include <QByteArrayView>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>

namespace velqo {

inline constexpr int kNoSelection = -1;

// Bounds the number edits enforce and the profiles check.
inline constexpr qint64 kStationMax = 0xFFFF;
inline constexpr qint64 kPortMax = 0xFFFF;
inline constexpr quint8 kNoSelectionCode = 0xFF;

// The selection index for code in a list of count items.
constexpr int listIndex(quint8 code, int count) {
    return code < count ? int(code) : kNoSelection;
}

// The code for a selection index in a list of count items.
constexpr quint8 listCode(int index, int count) {
    return index >= 0 && index < count ? quint8(index) : kNoSelectionCode;
}

// The first N bytes of payload, zeros past its end.
template <size_t N> std::array<uchar, N> blockBytes(QByteArrayView payload) {
    std::array<uchar, N> b{};
    std::copy_n(payload.data(), std::min<qsizetype>(payload.size(), qsizetype(N)), b.data());
    return b;
}

} // namespace velqo
