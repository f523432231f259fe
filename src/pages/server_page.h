#pragma once

// The server page (dialog 131): a passive view of the server blocks. It maps its controls to a
// ServerRecord and a PacketRecord and back, keeps the enable rules, the lock of the server
// fields, the text/hex switch of the packet groups and the byte counts; it does no I/O.

#include "server_block.h"

#include "page_view.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace Ui {
class CDLG2;
}

namespace velqo {

class Notifier;

class CDLG2 final : public PageView {
    Q_OBJECT
public:
    // notifier shows the warnings of the number edits' bound rule.
    explicit CDLG2(Notifier& notifier, QWidget* parent = nullptr);
    ~CDLG2() override;

    void intoSnapshot(DeviceSnapshot& s) const override;
    void fromSnapshot(const DeviceSnapshot& s) override;

    ServerRecord server() const;
    // The packet fields as the bytes their texts stand for in their group's notation, past the
    // capacity too.
    PacketRecord packets() const;

    // Show a query reply; the read-only and enabled states are left as they are.
    void showServer(const ServerRecord& record);
    // The hex boxes are set as the record has them, and the bytes shown in their notation: no
    // text is converted.
    void showPackets(const PacketRecord& record);
    // After a successful query: the rules of "启用APN", "备用服务器" and the four packet groups.
    void applyQueryRules();

    // Checked "不使用澜序云" (true): the server fields are the user's; false locks them. The
    // packet groups then follow their own enable boxes.
    void SetServerEditable(bool editable);

    // The name a warning gives the field: its label, led by its group's title where it repeats.
    QString fieldName(TextField field) const;

    using QWidget::show;


private:
    // The server fields follow the communication page's "不使用澜序云".
    static QString lockedReason();
    struct TextEdit {
        TextField field;
        QLineEdit* edit;
        QLabel* count;
        QCheckBox* hex; // nullptr for the domains and the APN
    };
    struct Group {
        QCheckBox* enable;
        QCheckBox* hex;
        std::vector<QLineEdit*> edits; // every edit its enable box governs
    };

    void applyApnRule();
    void applyBackupRule();
    void applyGroupRule(const Group& group);
    // The user switched a group's hex box: its content fields change notation.
    void convert(const QCheckBox* hex, bool toHex);
    void updateCount(const TextEdit& t);
    const TextEdit& textEdit(TextField field) const;

    std::unique_ptr<Ui::CDLG2> ui_;
    std::vector<TextEdit> texts_;
    std::vector<Group> groups_;
    bool locked_ = false;
};

} // namespace velqo
