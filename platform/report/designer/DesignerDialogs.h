#pragma once
// The report designer's dialogs: the text-object editor with its field,
// variable and function dialogs, object and band properties, page setup
// and the data dictionary. Each edits the report only in Apply (after OK),
// which says whether something changed.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;
class TfrBand;
class TfrComponent;
class TfrMemoView;
class TfrPage;
class TfrReport;

// The data sets a report may use: registered and not disabled.
QStringList frEnabledDataSets(const TfrReport* report);
// A field of a data set as an expression ("[DM.GRQuery."NUM"]").
QString frFieldExpression(const QString& dataSet, const QString& field);

// Picks a field of a data set the report may use.
class TfrFieldsForm : public QDialog {
public:
    TfrFieldsForm(const TfrReport* report, QWidget* parent = nullptr);
    QComboBox* DataSets;
    QListWidget* Fields;
    // The chosen field as an expression; empty when none.
    QString Expression() const;

private:
    void fillFields();
};

// Picks a variable: the report's own, the system ones and dialog controls.
class TfrVariablesForm : public QDialog {
public:
    TfrVariablesForm(const TfrReport* report, QWidget* parent = nullptr);
    QListWidget* Variables;
    QString Expression() const;
};

// The functions by category with their call template and description;
// the arguments are typed (or a field picked) below, OK gives the call.
class TfrFunctionsForm : public QDialog {
public:
    TfrFunctionsForm(const TfrReport* report, QWidget* parent = nullptr);
    QListWidget* Categories;
    QListWidget* Functions;
    QLabel* TemplateLabel;
    QLabel* DescriptionLabel;
    QLabel* ArgLabels[3];
    QLineEdit* Args[3];
    QPushButton* ArgFields[3];
    // Selects a function by name (its category first); false when unknown.
    bool SelectFunction(const QString& name);
    // "NAME(arg1, arg2)"; empty when no function is chosen.
    QString Expression() const;

private:
    void fillFunctions();
    void showFunction();
    const TfrReport* report_;
    int argCount_ = 0;
};

// The text of a text object with its expressions in square brackets, and
// its layout settings.
class TfrMemoEditorForm : public QDialog {
public:
    TfrMemoEditorForm(TfrReport* report, TfrMemoView* memo, QWidget* parent = nullptr);
    QPlainTextEdit* Memo;
    QPushButton *FieldButton, *VariableButton, *FunctionButton;
    QComboBox* Alignment;
    QCheckBox* WordWrap;
    QCheckBox* Stretched;
    // "Рамка" sets or clears all four sides at once.
    QCheckBox* FrameBox;
    QCheckBox *FrameLeft, *FrameTop, *FrameRight, *FrameBottom;
    QSpinBox* FrameWidth;
    // The standard colours; a stored colour outside them is listed too.
    QComboBox *FontColor, *FillColor, *FrameColor;
    QLineEdit* DisplayFormat;
    QFontComboBox* FontName;
    QSpinBox* FontSize;
    QCheckBox* Bold;
    // Inserts "[expression]" at the cursor.
    void InsertExpression(const QString& expression);
    void InsertField();
    void InsertVariable();
    void InsertFunction();
    bool Apply();

private:
    TfrReport* report_;
    TfrMemoView* memo_;
    bool syncingFrame_ = false;
};

// Data set, group condition, stretching and page break of a band.
class TfrBandPropsForm : public QDialog {
public:
    TfrBandPropsForm(TfrReport* report, TfrBand* band, QWidget* parent = nullptr);
    QLabel* TypeLabel;
    QComboBox* DataSet;
    QLineEdit* Condition;
    QPushButton* ConditionField;
    QSpinBox* Height;
    QCheckBox* Stretched;
    QCheckBox* StartNewPage;
    bool Apply();

private:
    TfrReport* report_;
    TfrBand* band_;
};

// Paper, orientation, margins and columns of a report page (millimetres).
// Width and height are the page's as laid out (the orientation applied).
// OK refuses, with a message, margins that leave no room across or down
// and columns narrower than 1 mm; the dialog then stays open.
class TfrPageSetupForm : public QDialog {
public:
    TfrPageSetupForm(TfrPage* page, QWidget* parent = nullptr);
    QComboBox* Paper;
    QSpinBox *PaperWidth, *PaperHeight;
    QComboBox* Orientation;
    QSpinBox *LeftMargin, *TopMargin, *RightMargin, *BottomMargin;
    QSpinBox *Columns, *ColumnGap;
    // Why the page cannot be laid out as the boxes say; empty when it can.
    QString Problem() const;
    bool Apply();
    void accept() override;

private:
    // Shows the standard paper the size boxes hold, or "Другой размер".
    void matchPaper();
    TfrPage* page_;
};

// Captions, texts and kinds of the other objects and dialog controls; the
// caption and size of a dialog page.
class TfrObjectPropsForm : public QDialog {
public:
    TfrObjectPropsForm(TfrReport* report, TfrComponent* object, QWidget* parent = nullptr);
    bool Apply();

private:
    TfrReport* report_;
    TfrComponent* object_;
    QLineEdit *text1_ = nullptr, *text2_ = nullptr, *text3_ = nullptr, *text4_ = nullptr;
    QComboBox *kind_ = nullptr, *dataSet_ = nullptr;
    QSpinBox *width_ = nullptr, *height_ = nullptr;
    QCheckBox* check_ = nullptr;
};

// The data dictionary: the data sets the report may use with their
// fields (disabled ones are not shown), and the report's variables.
class TfrDictionaryForm : public QDialog {
public:
    TfrDictionaryForm(TfrReport* report, QWidget* parent = nullptr);
    QTreeWidget* DataSets;
    QTableWidget* Variables;
    QPushButton *AddVariable, *DeleteVariable, *LoadDictionary;
    // Reads a ".frd" file into the window (its variables replace the
    // table's; its disabled data sets join the report's on Apply). A
    // damaged file: an error message, and nothing changes.
    bool LoadFromFile(const QString& fileName);
    bool Apply();

private:
    void fillVariables(const QStringList& lines);
    TfrReport* report_;
    bool loaded_ = false;
    QStringList loadedDisabled_;
};
