#pragma once
// The creation wizard: a new edit form, list form or report for one journal.
// For a form the user picks the journal's fields (for a list form also grid
// options and footer summaries); the generators build the form and the form
// designer opens on it. Created once at start, shown modelessly by the
// forms page and only hidden between uses.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "forms/Generators.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TUForm;

class TCrtForm : public QDialog {
public:
    explicit TCrtForm(QWidget* parent = nullptr);
    ~TCrtForm() override;

    QStackedWidget* Pages;
    // Page 1: the kind.
    QWidget* FirstPanel;
    QGroupBox* RadioGroup1;
    QButtonGroup* RadioGroup1Items;  // "Одна запись", "Таблица", "Отчет" by index
    QLabel* Label3;                  // what the chosen kind makes
    QLabel* Image2;
    QPushButton* cnlButton;
    QPushButton* nxtButton;
    // Page 2: the fields.
    QWidget* SecondPanel;
    QLabel* Image3;
    QListWidget* FieldsList1;  // "Все доступные поля"
    QListWidget* FieldsList2;  // "Поля в форме", in the form's order
    QPushButton* Button5;      // ">>"
    QPushButton* Button6;      // ">"
    QPushButton* Button7;      // "<<"
    QPushButton* Button8;      // "<"
    QPushButton* prButton;
    QPushButton* endButton;
    // Page 3: grid options.
    QWidget* Panel7;
    QCheckBox* CheckBox1;  // "Автофильтр"
    QCheckBox* CheckBox2;  // "Группировки"
    QCheckBox* CheckBox3;  // "Автопоиск"
    QCheckBox* CheckBox4;  // "Итоги"
    QCheckBox* CheckBox5;  // "Автоперенос в строках"
    QPushButton* Button9;
    QPushButton* Button10;
    // Page 4: footer summaries, row i for entry i of FieldsList2.
    QWidget* Panel11;
    TdxTreeList* TL_SummaryItems2;
    TdxTreeListColumn* colColumnName2;
    TdxTreeListColumn* colFieldName2;
    TdxTreeListColumn* colSummaryFormat2;
    TdxTreeListColumn* colSummaryType2;
    QPushButton* Button1;
    QPushButton* Button2;

    // The chosen kind: 0 "Одна запись", 1 "Таблица", 2 "Отчет".
    int Kind() const;
    void SetKind(int index);

    // Shows the wizard for a journal, which it keeps to the end of the use
    // whatever is selected meanwhile.
    void ShowFor(TdxTreeListNode* node);
    // The journal the wizard was opened for; null once it left the tree.
    TdxTreeListNode* Journal() const;

    void FormActivate();
    void RadioGroup1Click();
    void nxtButtonClick();
    void cnlButtonClick();
    void Button6Click();
    void Button5Click();
    void Button8Click();
    void Button7Click();
    void FieldsList1KeyDown(int key, Qt::KeyboardModifiers shift);
    void FieldsList2KeyDown(int key, Qt::KeyboardModifiers shift);
    void prButtonClick();
    void endButtonClick();
    void CheckBox4Click();
    void Button9Click();
    void Button10Click();
    void Button1Click();
    void Button2Click();

    // The journal's fields into FieldsList1 and the numeric and date ones
    // into the pick list of "Имя поля".
    void ReadFields();
    // Generates the form of the chosen kind and opens the designer on it.
    void CreateUserForm();
    // What the generators get: the chosen fields, options and summaries.
    TFormChoices Choices() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The four pages, in the order they are shown, and their handlers.
    void addKindPage();
    void addFieldsPage();
    void addOptionsPage();
    void addSummaryPage();
    void addSummaryGrid();
    void connectHandlers();
    void addField(const QString& name);
    void clearChoice();
    // Moves entry `from` of the list to `to`, with its summary row for FieldsList2.
    void moveEntry(QListWidget* list, int from, int to);
    // Ctrl+Up and Ctrl+Down move the selected entry one place.
    void listKeyDown(QListWidget* list, int key, Qt::KeyboardModifiers shift);
    // The journal, or null after telling the user it is gone (the wizard hides).
    TdxTreeListNode* journalOrClose();

    QPointer<TdxTreeList> pinnedTree_;
    TdxTreeListNode* pinned_ = nullptr;
    QString pinnedPath_;
};

extern TCrtForm* CrtForm;
// The journal the forms page opened the wizard for.
extern TdxTreeListNode* CurrentJournalNode;

// Opens the form designer on a form of a kind (1 edit form, 2 list form),
// for the journal it belongs to; the designer owns the form from here on.
// modified: the form is not stored yet.
void OpenFormDesigner(std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool modified);
// The designer OpenFormDesigner opens, set at start-up; unset, the user is
// told that forms cannot be designed yet.
extern std::function<void(std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool modified)>
    FormDesignerHook;
// The report designer on a new, empty report of the journal; set by the
// report host. Unset, the wizard tells the user reports are not available.
extern std::function<void(TdxTreeListNode* node)> DesignNewReport;
