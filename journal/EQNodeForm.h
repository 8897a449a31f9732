#pragma once
// The equipment node dialog (TEQNodeForm) and the equipment picker
// (TEQRefForm), whose tree serves as the drop-down of the equipment editor
// of stored forms. One instance of each lives for the whole run.
#include <QDialog>
#include <functional>

#include "journal/NodeForm.h"

class TdxTreeListColumn;

class TEQNodeForm : public TNodeDialog {
public:
    explicit TEQNodeForm(QWidget* parent = nullptr);
    ~TEQNodeForm() override;

    QLabel* Label3;
    QLineEdit* Edit3;  // identifier
    QLineEdit* Edit2;  // extra text

    // Adds a node below the equipment tree's selected one (a top-level node
    // without one), captioned "Добавить" with empty entries. True when the
    // node was added.
    bool ExecuteAppend();
    void BitBtn1Click();
    void AppendEquip();
    TdxTreeListNode* AddNode(TdxTreeListNode* parentNode, const QString& fullPath, const QString& fullDescription,
                             const QString& code = QString());
    void Edit1Change();
};

class TEQRefForm : public QDialog {
public:
    explicit TEQRefForm(QWidget* parent = nullptr);
    ~TEQRefForm() override;
    TdxTreeList* TreeView1;
    TdxTreeListColumn* TreeView1Column1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    void TreeView1DblClick();
    // Set while the tree serves as a popup editor's drop-down: closes it
    // with acceptance.
    std::function<void()> ClosePopupAccept;
};

extern TEQNodeForm* EQNodeForm;
extern TEQRefForm* EQRefForm;
