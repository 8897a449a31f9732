#pragma once
// The journal node dialogs: add or rename a journal (TNodeForm) and show a
// node's properties (TProps). One instance of each lives for the whole run.
// TNodeDialog is what the journal and the equipment node dialogs share.
#include <QByteArray>
#include <QDialog>
#include <optional>
#include <vector>

#include "journal/MagCommon.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TFormStorage;
class TDBPictureEdit;
class TdxTreeList;
class TdxTreeListNode;

// A dialog that names a new node of a tree: its name (Edit1), an identifier
// typed or made from the name (CheckBox1), OK and Cancel under the rows,
// the auto-fill choice kept in the settings under the dialog's class name.
class TNodeDialog : public QDialog {
public:
    QWidget* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QCheckBox* CheckBox1;
    TFormStorage* FormStorage1;
    QLineEdit* Edit1;

    // The mode of the run in progress; None between runs.
    TNodeEditMode Mode() const { return mode_; }

protected:
    TNodeEditMode mode_ = TNodeEditMode::None;

    // Shows the dialog modal; OK then adds a node (Append) or renames the
    // selected one (Rename, the journal dialog only). Answers exec()'s result.
    int Execute(TNodeEditMode mode);

    TNodeDialog(QWidget* parent, const QString& className, const QString& caption, const QString& nameCaption);
    // Panel1's rows (a null label leaves its column empty), top to bottom,
    // also the order of the Tab key, then the buttons.
    struct TRow {
        QWidget* label;
        QWidget* editor;
        Qt::Alignment align = {};
    };
    void LayOut(const std::vector<TRow>& rows);
    // The identifier made from the name, while the user wants it and may
    // change it.
    void FillIdent(QLineEdit* ident);
    // Where a new child of the tree's selected node (a root without one)
    // goes: its parent, full path and full description.
    struct TNewNode {
        TdxTreeListNode* parent;
        QString path, fullDescription;
    };
    static TNewNode NewChild(TdxTreeList* tree, const QString& ident, const QString& name);
};

class TNodeForm : public TNodeDialog {
public:
    explicit TNodeForm(QWidget* parent = nullptr);
    ~TNodeForm() override;

    QLineEdit* Edit2;
    QLabel* Label4;
    TDBPictureEdit* edtSign;

    // Adds a journal below the journal tree's selected one (a root journal
    // without one): the name and identifier as left last time, the
    // identifier editable, no badge. True when OK was pressed.
    bool ExecuteAppend();
    // The journal a rename shows: its name, its own identifier (read-only)
    // and, for a root journal, its badge picture (empty without one; none
    // hides the badge).
    struct TRenamed {
        QString Name;
        QString Ident;
        std::optional<QByteArray> Badge;
    };
    // What a rename answers: OK was pressed, and the new badge picture when
    // the user changed it (the caller stores it).
    struct TRenameAnswer {
        bool Accepted = false;
        std::optional<QByteArray> Badge;
    };
    // Renames the journal tree's selected journal.
    TRenameAnswer ExecuteRename(const TRenamed& journal);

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

    // What the dialog shows: a node's name and path, and a third value under
    // its own caption.
    struct TShown {
        QString Name;
        QString Path;
        QString Third;
        QString ThirdCaption;
    };
    void Execute(const TShown& node);
};

extern TNodeForm* NodeForm;
extern TProps* Props;

// Rebuilds the journal tree from the database after a failed change, so the
// tree never shows what was not stored.
void RebuildMagTree();
