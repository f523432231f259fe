#include "io_page.h"
#include "rtu_page.h"

#include "ctrl_id.h"
#include "recording_notifier.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace velqo;

// Escape on any control of a page does nothing: the main dialog would close on it.
TEST(PageView, EscapeDoesNotReachTheHostDialog) {
    velqo::test::RecordingNotifier notifier;
    const struct {
        const char* page;
        std::function<QWidget*(QWidget*)> make;
        std::vector<int> ids;
    } pages[] = {
        {"IO", [](QWidget* host) { return new CDLG3(host); }, {1004, 1012, 1019}},
        {"RTU", [&](QWidget* host) { return new CDLG4(notifier, host); },
         {1020, 1059, 1004, 1011, 1014}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        QDialog host;
        auto* outside = new QLineEdit(&host);
        QWidget* page = p.make(&host);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(outside);
        layout->addWidget(page);
        QSignalSpy rejected(&host, &QDialog::rejected);
        host.show();
        EXPECT_EQ(page->palette().color(QPalette::Window), QColor(Qt::white));
        for (int id : p.ids) {
            QWidget* w = findCtrl(page, id);
            ASSERT_NE(w, nullptr) << id;
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_EQ(rejected.count(), 0) << id;
        }
        // The same key outside the page closes the dialog, so the check above can fail.
        QTest::keyClick(outside, Qt::Key_Escape);
        EXPECT_EQ(rejected.count(), 1);
    }
}
