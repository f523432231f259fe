#pragma once

// Texts shown to people. Chinese is the source language: a text's Chinese source is its key,
// all in the one context "velqo", so a text has one translation wherever it appears.
// scripts/mark-translatable writes the calls; lupdate reads them.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace velqo {

class Tr {
    Q_DECLARE_TR_FUNCTIONS(velqo)
};

// A text marked with QT_TRANSLATE_NOOP("velqo", ...) where it is made (below the widgets, or a
// constant made before a translator is installed), translated where it is shown. A text that
// is no key (already translated, or built from parts) comes back as it is.
inline QString trShown(const QString& text) {
    const QByteArray source = text.toUtf8();
    return QCoreApplication::translate("velqo", source.constData());
}

// A list's items as shown; the list itself (profile values) stays as it is.
inline QStringList trShown(const QStringList& items) {
    QStringList shown;
    shown.reserve(items.size());
    for (const QString& item : items)
        shown << trShown(item);
    return shown;
}

} // namespace velqo
