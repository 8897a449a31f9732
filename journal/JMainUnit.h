#pragma once
// The main window: the left bar switching four panels, the journal tree with
// its commands, the pages of the selected journal and the status bar.
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QToolButton;
class QWidget;
class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TFormStorage;
class TImageList;
class TStringGrid;
class TDataSource;
class TComponent;
class TDBNavigator;
class TdxDBGrid;
class TSHA;
class TDBStream;
class TField;
class TSqlMemo;

class TfrmJournalMain : public QMainWindow {
public:
    explicit TfrmJournalMain(QWidget* parent = nullptr);
    ~TfrmJournalMain() override;

    // Left bar and panels.
    QWidget* Panel1;             // the left bar
    QToolButton* SpeedButton5;   // "Структура журналов": shows pnlStructure
    QToolButton* SpeedButton6;   // "Справочники": shows pnlReferences
    QToolButton* SpeedButton1;   // "SQL редактор": shows pnlSQLEditor
    QToolButton* SpeedButton11;  // "Пользователи": shows pnlUsers
    QLabel* Label4;              // the caption under SpeedButton11
    QWidget* Panel100;           // right of the bar: holds the panels
    QStackedWidget* panels;      // the four panels, one shown at a time
    QWidget* pnlStructure;
    QWidget* pnlReferences;
    QWidget* pnlSQLEditor;
    QWidget* pnlUsers;
    QLabel* StatusBar1;          // the status bar's text

    // Journal structure panel.
    TdxTreeList* MagTree;              // the journal tree
    TdxTreeListColumn* MagTreeColumn1; // its one column, the journal names
    QToolButton* SpeedButton2;         // "Добавить журнал": runs ToolButton3Click
    QToolButton* SpeedButton9;         // "Изменить свойства": runs ToolButton2Click
    QToolButton* SpeedButton10;        // "Удалить журнал": runs ToolButton4Click
    QToolButton* btnPermissionsMag;    // "Права доступа" of the selected journal
    QToolButton* SpeedButton14;        // "Обновить имена": rewrites the journals' full descriptions
    QTabWidget* PageControl2;          // the selected journal's pages: forms, column table
    QWidget* gbFormsList;              // "Список" around StringGrid2; its height is a stored setting
    TStringGrid* StringGrid2;  // forms list
    TStringGrid* StringGrid3;  // available fields
    QLineEdit* tblEdit;        // "Имя  таблицы": the root journal's column table
    QPushButton* bitbtn1;      // "Создать"
    QPushButton* bitbtn3;      // "Удалить"
    TStringGrid* StringGrid1;  // column table fields
    QToolButton* AddFldBtn;    // "Добавит поле"
    QToolButton* delFldBtn;    // "Удалить поле"
    QToolButton* btnFieldProps;        // "Свойства поля"
    QToolButton* btnPermissionsField;  // "Права доступа" of a field

    // References panel.
    QTabWidget* PageControl3;          // "Общие" (reference books), "Список оборудования"
    QToolButton* AddRefButton;         // a new reference book
    QToolButton* DelRefButton;         // deletes the selected book
    QToolButton* RenameRefButton;      // the selected book's description
    TdxTreeList* EquipTree;            // the equipment tree
    TdxTreeListColumn* EquipTreeColumn1;  // "Наименование"; width and position are stored settings
    TdxTreeListColumn* EquipTreeColumn2;  // "Идентификатор"
    TdxTreeListColumn* EquipTreeColumn3;  // "Доп.инфо"
    QToolButton* SpeedButton4;         // "Добавить" equipment (also EqAddItem)
    QToolButton* SpeedButton7;         // "Удалить" equipment (also EqDeleteItem)
    QToolButton* SpeedButton13;        // "Обновить имена" of the equipment
    QToolButton* SpeedButton15;        // "Вставить" the copied equipment (also EqPasteItem)
    QToolButton* SpeedButton8;         // "Копировать" equipment (also EqCopyItem)
    QToolButton* btnPrintEqList;       // "Записать выделенные строки в файл"

    // SQL editor and users panels.
    QToolButton* SpeedButton3;   // "Выполнить": runs btnExecClick
    TSqlMemo* MemoSQL;           // the statement typed by the user
    QToolButton* SpeedButton17;  // "Сменить пароль" of the selected user
    QToolButton* SpeedButton18;  // "Ключи электронной подписи" of the selected user

    // Menus.
    QAction* itmConnect;   // "Установить/завершить соединение": runs ToolButton1Click
    QAction* N8;           // "Создать новую БД"
    QAction* N3;           // "Выход" (Alt+F4): closes the window as its close button does
    QAction* N7;           // "О программе...": runs N7Click
    QMenu* PopupMenu1;     // the journal tree's context menu:
    QAction* N4;           //   "Добавить": runs ToolButton3Click
    QAction* N6;           //   "Удалить": runs ToolButton4Click
    QAction* N5;           //   "Изменить": runs ToolButton2Click
    QAction* N26;          //   "Свойства": the journal's properties
    QAction* N14;          //   "Безопасность": runs btnPermissionsMagClick
    QMenu* PopupMenu2;     // the equipment tree's context menu
    QAction* EqAddItem;
    QAction* EqDeleteItem;
    QAction* EqCopyItem;
    QAction* EqPasteItem;
    QMenu* PopupMenu3;     // the available-fields grid's context menu
    QAction* itmFieldProps;        // "Свойства"
    QAction* itmFieldPermissions;  // "Безопасность"

    TDataSource* DataSource1;    // the opened reference book; a root journal's badge while it is renamed
    TImageList* ImageList1;      // the journal tree's pictures
    TImageList* ImageList2;      // the equipment tree's pictures
    TFormStorage* FormStorage1;  // the window's placement and stored settings

    // Handlers. Several keep the name of the command rather than of the
    // control that runs it; the comment says which control.
    void ToolButton1Click();  // itmConnect (and the first showing, unconnected): the connection dialog
    void N8Click();
    void N7Click();  // the program's name and version
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton1Click();
    void SpeedButton11Click();
    void FormActivate();  // on activation: back to the structure panel
    void FormShow();
    void MagTreeClick();
    void MagTreeKeyUp();
    // The selected journal becomes the current one; its pages are filled.
    void ShowNodeForms();
    void ToolButton3Click();  // SpeedButton2, N4: adds a journal
    void ToolButton2Click();  // SpeedButton9, N5: renames the selected journal
    void ToolButton4Click();  // SpeedButton10, N6: deletes the selected journal
    void N26Click();          // the selected journal's properties
    void btnPermissionsMagClick();
    void SpeedButton14Click();

    // Pages of the selected journal (filled by their own commands).
    void UpdateFieldsPage(TdxTreeListNode* node);
    void UpdateFormsPage(TdxTreeListNode* node);
    void EnableFields(bool enable);
    // Column table page: fills a field grid from a column table and, for the
    // available-fields grid, CoreTable and the fields' settings.
    void FillGrid(TStringGrid* grid, const QString& tableName, const QString& coreTableName);
    void BitBtn1Click();  // "Создать": create or bind the column table
    void BitBtn3Click();  // "Удалить": remove the binding
    void AddFldBtnClick();
    void DelFldBtnClick();
    // Field properties and field access rights on the selected row of the
    // available-fields grid.
    void btnFieldPropsClick();
    void btnPermissionsFieldClick();
    // Recomputes the current user's merged rights of a journal and its
    // sub-journals from CONFORMS after its rights changed.
    void RefreshMagRights(TdxTreeListNode* node);
    // The selected journal: the first selected node of the tree, or null.
    TdxTreeListNode* SelectedMag() const;
    // The current journal's node while it still exists in the tree.
    TdxTreeListNode* CurrentMag() const;
    void SetStatusText(const QString& text);
    // True while connected; otherwise says how to connect and answers false.
    bool RequireConnection();
    // True while the journal data of a complete database is loaded;
    // otherwise says what to do and answers false.
    bool RequireDatabase();

    // Shows the connection dialog; set at start-up by the program.
    std::function<void()> OnShowConnect;

    // Forms page (JMainUnit_forms.cpp): the stored forms and reports of the
    // selected journal and the commands on them.
    QToolButton* EditFormBtn;    // "Изменить форму"
    QToolButton* AddFormBtn;     // "Добавить форму"
    QToolButton* LookFormBtn;    // "Тест"
    QToolButton* DelFormBtn;     // "Удалить форму"
    QToolButton* btnRenameForm;  // "Переименовать"
    void FillFormsList(TdxTreeListNode* node);
    void EditFormBtnClick();
    void AddFormBtnClick();
    void LookFormBtnClick();
    void DelFormBtnClick();
    void btnRenameFormClick();
    // Keeps DM.HistoryQ on the current record of DM.GRQuery while a form is tested.
    void GRdsDataChange(TDataSource* sender, TField* field);
    // What a row of the forms list stands for; the row's text is only shown.
    struct TFormsListEntry {
        int Kind = 0;          // 1 edit form, 2 list form, 3 report
        QString Name;          // " " for the two forms, the report's name
        TdxTreeListNode* Node = nullptr;
    };
    // The entry of a forms-list row; null for the empty last row.
    const TFormsListEntry* FormsListEntry(int row) const;
    // The RecID whose history DM.HistoryQ holds while a form is tested.
    int FLastRecID = 0;

    // The windows that the forms page opens live in the forms library, which
    // builds on this one; the program sets these at start-up. Unset, the
    // command tells the user that it is not available.
    std::function<void(TdxTreeListNode* node)> ShowCreationWizard;
    // An edit or list form read from the stream, in the form designer.
    std::function<void(TDBStream& stream, TdxTreeListNode* node, int kind)> DesignStoredForm;
    // A stored report in the report designer, and in the preview.
    std::function<void(TDBStream& stream, const QString& name, TdxTreeListNode* node)> DesignStoredReport;
    std::function<void(TDBStream& stream, const QString& name, TdxTreeListNode* node)> PreviewStoredReport;
    // A stored edit form (kind 1, modal) or list form (kind 2, modeless) on
    // the records of DM.GRQuery.
    std::function<void(std::unique_ptr<TComponent> form, TdxTreeListNode* node, int kind)> TestStoredForm;
    // The report name dialog: the name it starts with (also read by the
    // designers), and its modal run, which answers the chosen name.
    std::function<void(const QString& name)> SetReportName;
    std::function<bool(QString& name)> AskReportName;

    // References, equipment, users and SQL pages (JMainUnit_refs.cpp).
    TdxDBGrid* DBGrid3;       // the REFS rows
    QLabel* Label2;           // "Открыт справочник   " + name
    TDBNavigator* DBNavigator1;
    TdxDBGrid* DBGrid2;       // rows of the opened reference book
    TDBNavigator* DBNavigator2;
    TdxDBGrid* dxDBGrid1;     // the SQL page's result
    TdxDBGrid* dxDBGrid2;     // the users
    TDBNavigator* DBNavigator3;
    TSHA* SHA1;
    // The file the equipment rows go to ("" when the dialog is cancelled);
    // replaceable in tests.
    std::function<QString()> SaveDialog1Execute;
    // Shows the key generator for a user; set at start-up by the program.
    std::function<void(int uid)> ShowKeyGenerator;
    void buildPagesControls();
    // Binds the pages' grids to the data module's sources once it exists.
    void BindPagesData();
    void OpenRefBook();
    void DBGrid3CellClick();
    void AddRefButtonClick();
    void DelRefButtonClick();
    void RenameRefButtonClick();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton15Click();
    void SpeedButton13Click();
    void btnPrintEqListClick();
    void EquipTreeEditing(TdxTreeListNode* node);
    void EquipTreeChangeColumn(TdxTreeListNode* node);
    void EquipTreeEditChange();
    void EquipTreeChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node);
    void EquipTreeKeyDown(int& key, Qt::KeyboardModifiers shift);
    void EquipTreeKeyUp(int& key, Qt::KeyboardModifiers shift);
    void EquipTreeDragOver(QObject* source, bool& accept);
    void EquipTreeDragDrop(QObject* source, int x, int y);
    void EquipTreeMouseUp(int x, int y);
    void SpeedButton17Click();
    void SpeedButton18Click();
    void btnExecClick();  // SpeedButton3: runs the statement, opening it when it selects

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A mouse button went down in the window while another window was active.
    bool pressedInactive_ = false;
    // The next activation (the input coming back from a dialog that a
    // command of the references panel closed) leaves that panel in front.
    bool keepPanelOnReturn_ = false;
    std::shared_ptr<TComponent> pagesComponents_;  // the pages' grids and navigators
    // A page of the stack under its header; answers the page's layout.
    QVBoxLayout* makePanel(QWidget*& panel, const QString& header);
    void buildStructurePanel();
    void buildReferencesPanel();
    void buildSqlAndUsersPanels();
    void buildMenus();
    void buildFieldsPage(QWidget* page);
    void buildPropsCommands();
    void buildFormsCommands();
    // The pages' commands, page by page.
    void connectReferencesCommands();
    void buildEquipmentControls();
    void connectEquipTreeEvents();
    void storePagesLayouts();
    // Kind and name of the selected forms-list row, made current for the
    // designers (CurFormType, the report name); null when the row stands
    // for nothing or its journal is not selected any more.
    const TFormsListEntry* selectFormsEntry();
    QList<TFormsListEntry> formsEntries_;
    TDataSource* grdsAttached_ = nullptr;  // the source GRdsDataChange is attached to
};

extern TfrmJournalMain* frmJournalMain;

// The titles of the forms-list rows by kind, 1 to 3 (each with a trailing blank).
extern const QString FormTypeNames[4];
// Told when a report is to be designed or previewed before the report
// designer is part of the program.
inline const QString kReportsNotAvailable =
    QStringLiteral("Отчеты пока нельзя создавать, изменять и просматривать: конструктор отчетов не подключен");

// The Russian name of a field type code of the dataset model.
QString FieldTypeName(int code);
