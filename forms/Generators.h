#pragma once
// The edit-form and list-form generators: turn the fields chosen in the
// creation wizard into a complete stored-form layout on a new TUForm. The
// names, classes, positions and sizes they give are relied on by the
// designer, the inspector and the record window.
#include <QList>
#include <QString>
#include <QStringList>

class TUForm;
class TdxDBTreeListColumn;

// One row of the wizard's summary grid ("Имя поля", "Формат ", "Тип итогов").
struct TSummaryChoice {
    QString FieldName;
    QString Format;
    QString SummaryType;  // "0".."5": none, sum, min, max, count, average
};

// What the wizard hands to the generators.
struct TFormChoices {
    QStringList Fields;          // FieldsList2, in order; a name may repeat
    bool AutoFilter = true;      // "Автофильтр"
    bool Groupings = true;       // "Группировки"
    bool AutoSearch = true;      // "Автопоиск"
    bool Summaries = false;      // "Итоги"
    bool RowAutoHeight = true;   // "Автоперенос в строках"
    QList<TSummaryChoice> SummaryRows;  // row i belongs to Fields[i]
};

// Both read the fields of the journal CurMagNode names from the data module.
void BuildEditForm(TUForm* F, const TFormChoices& choices);
void BuildGridForm(TUForm* F, const TFormChoices& choices);

// The comma list (each name followed by ",") of the fields numbered
// automatically for the root journal of CurMagNode.
QString GetAutoNumberFields();
// The control kind of a field type code (0 none, 1/2 text, 4 memo, 5
// picture, 6 check box, 13 date, 23 time, 33 date and time); any code
// outside the class library's 0..25 gives 0.
int FieldKind(int dataType);
// The common settings of a generated grid column for the field `name`
// whose caption is that of `base`; the name depends on the column's class.
void SetupGridColumn(TdxDBTreeListColumn* column, const QString& name, const QString& base);
