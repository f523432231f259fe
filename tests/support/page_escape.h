#pragma once

// Escape does nothing on a page: it must not reach the main dialog, which would ask to close.

#include "ctrl_id.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace velqo::test {

// makePage makes the page as a child of host. Escape on each of the page's controls ids leaves
// host open; the same key on an edit beside the page closes it, so the check can fail.
inline void expectEscapeStaysInPage(const std::function<QWidget*(QWidget* host)>& makePage,
                                    std::initializer_list<int> ids) {
    QDialog host;
    auto* outside = new QLineEdit(&host);
    QWidget* page = makePage(&host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(outside);
    layout->addWidget(page);
    QSignalSpy rejected(&host, &QDialog::rejected);
    host.show();

    for (int id : ids) {
        QWidget* w = findCtrl(page, id);
        ASSERT_NE(w, nullptr) << id;
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(rejected.count(), 0) << id;
        EXPECT_TRUE(host.isVisible()) << id;
    }

    QTest::keyClick(outside, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
}

} // namespace velqo::test
