#pragma once
// The journal node dialogs: add or rename a journal (TNodeForm) and show a
// node's properties (TProps). One instance of each lives for the whole run.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TFormStorage;
class TDBPictureEdit;
class TdxTreeListNode;

class TNodeForm : public QDialog {
public:
    explicit TNodeForm(QWidget* parent = nullptr);
    ~TNodeForm() override;

    QWidget* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QCheckBox* CheckBox1;
    TFormStorage* FormStorage1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Label4;
    TDBPictureEdit* edtSign;

    TdxTreeListNode* AddNode(TdxTreeListNode* parentNode, const QString& fullPath, const QString& extTable,
                             const QString& fullDescription);
    void RenameMag();
    void AppendMag();
    void BitBtn1Click();
    void Edit1Change();
};

class TProps : public QDialog {
public:
    explicit TProps(QWidget* parent = nullptr);
    ~TProps() override;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* BitBtn1;
};

extern TNodeForm* NodeForm;
extern TProps* Props;

// Rebuilds the journal tree from the database after a failed change, so the
// tree never shows what was not stored.
void RebuildMagTree();
