/*
 * Builds the wizard's edit-form and list-form layouts on a given TUForm from the chosen field
 * names and the journal's field list, read through DM. BuildEditForm stacks one label and one
 * editor per field in a scroll box. It chooses the editor from the name prefix, then
 * auto-numbering, then the field's kind. BuildGridForm adds a flat grid with one column per field,
 * or two for a date-time field, plus optional footer summaries. Both set the global CurFormType (1
 * for edit, 2 for list) and create one style controller named aStyleController. SetupGridColumn
 * gives every grid column its name, caption and width, whether it comes from here or from the
 * columns editor.
 */
#include "forms/Generators.h"

#include "forms/MagCtrls_grid.h"
#include "forms/UsUnit.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {
// Field type codes 0..25 of the class library, in order.
constexpr int kFieldKindTable[] = {
    0,   // unknown
    1,   // string
    2,   // smallint
    2,   // integer
    2,   // word
    6,   // boolean
    2,   // float
    2,   // currency
    2,   // BCD
    13,  // date
    23,  // time
    33,  // date-time
    5,   // bytes
    2,   // var bytes
    2,   // auto increment
    5,   // blob
    4,   // memo
    5,   // graphic
    4,   // formatted memo
    0,   // Paradox OLE
    0,   // dBase OLE
    2,   // typed binary
    0,   // cursor
    1,   // fixed char
    4,   // wide string
    2,   // large integer
};

// Compares against an ASCII literal, ignoring case.
bool sameName(const QString& a, const char* literal) {
    return a.compare(QLatin1String(literal), Qt::CaseInsensitive) == 0;
}

// The chosen name as the form binds it: OBJECT stands for its equipment
// companion when the query has one.
QString boundName(const TJournalFields& fields, const QString& chosen) {
    // For example, OBJECT binds as E_OBJECT when the query also has E_OBJECT, and stays OBJECT
    // otherwise.
    if (sameName(chosen, "OBJECT") && FindJournalField(fields, QStringLiteral("E_OBJECT"))) return QStringLiteral("E_OBJECT");
    return chosen;
}

// The column a lookup companion looks up; other names are their own base.
QString baseName(const QString& name) {
    // For example, S_CITY gives CITY. Only the two-character prefix is dropped, and the prefix
    // check is case-sensitive.
    if (name.startsWith(QLatin1String("S_")) || name.startsWith(QLatin1String("E_"))) return name.mid(2);
    return name;
}

// Data field names come from the server in lower case and NEXTNUMS holds
// them as written in the settings, so the list is searched ignoring case.
bool isAutoNumbered(const QString& name, const QString& autoNums) {
    // For example, the name recno with the list "RecNo,Num," compares RECNO against "RECNO,NUM,"
    // and is found.
    return IndexOfCommaItem(name.toUpper(), autoNums.toUpper()) >= 0;
}

// The kind of a field of the open query, a long text counting as a memo;
// 0 when the query has no such field.
int kindOf(const TJournalFields& fields, const QString& name) {
    const TJournalField* f = FindJournalField(fields, name);
    if (!f) return 0;
    int k = FieldKind(f->DataType);
    // A string field longer than 160 characters is treated as a memo. For example, size 200 gives
    // kind 4 and size 100 stays kind 1.
    if (k == 1 && f->Size > 160) k = 4;
    return k;
}

TdxEditStyleController* createStyleController(TUForm* F) {
    // Created with the form as its owner argument, so it is stored with the form; all generated
    // editors share it.
    auto* c = new TdxEditStyleController(F);
    c->SetName(QStringLiteral("aStyleController"));
    c->SetBorderStyle(xbsFlat);
    return c;
}

// The editor keeps its own default width and height; only its position is set before it is bound
// to the style controller and the field.
template <class E>
E* createEditor(TUForm* F, TControl* parent, TdxEditStyleController* style, const QString& name,
                const QString& field, int left, int top) {
    auto* e = new E(F);
    e->SetName(name);
    e->SetParent(parent);
    e->SetBounds(left, top, e->Width(), e->Height());
    e->SetStyleController(style);
    e->SetDataField(field);
    return e;
}

// The value shown but never edited: no style controller, red on grey.
TDBText* createReadOnlyText(TUForm* F, TControl* parent, const QString& name, const QString& field, int top) {
    auto* t = new TDBText(F);
    t->SetName(name);
    t->SetParent(parent);
    // The read-only text starts at x 110, like the editors, but with a fixed width of 100.
    t->SetBounds(110, top, 100, t->Height());
    t->SetColor(clBtnFace);
    t->Font()->SetColor(TColor(255));
    t->SetDataField(field);
    return t;
}
}  // namespace

int FieldKind(int dataType) {
    // Negative codes and codes past the end of the table give 0 instead of indexing the table.
    if (dataType < 0 || dataType >= int(std::size(kFieldKindTable))) return 0;
    return kFieldKindTable[dataType];
}

QString GetAutoNumberFields() {
    QString list;
    // Each name is followed by a comma, the last one included. For example, NUM and CODE give
    // "NUM,CODE,", and no fields give an empty string.
    for (const QString& name : DM->AutoNumberFields(GetRootPath(CurMagNode))) list += name + u',';
    return list;
}

void BuildEditForm(TUForm* F, const TFormChoices& choices) {
    const TJournalFields fields = DM->JournalFields(CurMagNode);
    const QString autoNums = GetAutoNumberFields();
    CurFormType = 1;
    // y is the top of the next row. Each row advances by its editor's height plus 5, or by 5 alone
    // when no editor was made.
    int y = 5;
    TdxEditStyleController* style = createStyleController(F);
    auto* box = new TScrollBox(F);
    box->SetAlign(alClient);
    box->SetParent(F);
    box->SetName(QStringLiteral("ScrollBox1"));

    for (int i = 0; i < choices.Fields.size(); ++i) {
        // Names use the field's position in the choices, so a skipped RECID still uses up its
        // number.
        const QString n = QString::number(i + 1);
        const QString name = boundName(fields, choices.Fields.at(i));
        // RECID gets neither a label nor an editor, but its row still takes the 5-pixel step.
        const bool isRecId = sameName(name, "RECID");
        if (!isRecId) {
            auto* label = new TLabel(F);
            label->SetName(QStringLiteral("ULabel") + n);
            label->SetParent(box);
            label->SetBounds(10, y, 20, label->Height());
            label->SetWordWrap(true);
            // S_ and E_ fields take the caption of the column they look up.
            label->SetCaption(GetFieldCaption(baseName(name)));
        }
        const QString editName = QStringLiteral("UsEdit") + n;
        TControl* editor = nullptr;
        if (isRecId) {
            // never shown: the record number is the program's
        } else if (name.startsWith(QLatin1String("S_"))) {
            editor = createEditor<TdxDBLookupEdit>(F, box, style, editName, name, 110, y);
        } else if (name.startsWith(QLatin1String("E_"))) {
            editor = createEditor<TEQRefCombo>(F, box, style, editName, name, 110, y);
        } else if (isAutoNumbered(name, autoNums)) {
            editor = createReadOnlyText(F, box, editName, name, y);
        } else {
            switch (kindOf(fields, name)) {
            case 1:
            case 2:
                // FULLDESCRIPTION, matched ignoring case, is shown read-only among the text and
                // number fields.
                if (sameName(name, "FULLDESCRIPTION")) editor = createReadOnlyText(F, box, editName, name, y);
                else editor = createEditor<TdxDBEdit>(F, box, style, editName, name, 110, y);
                break;
            case 4: editor = createEditor<TdxDBMemo>(F, box, style, editName, name, 110, y); break;
            case 13: editor = createEditor<TdxDBDateEditEx>(F, box, style, editName, name, 110, y); break;
            case 23: {
                auto* t = createEditor<TdxDBTimeEditEx>(F, box, style, editName, name, 110, y);
                t->SetWidth(90);
                editor = t;
                break;
            }
            // A date-time field gets two editors on the same field: a date at x 110 that does not
            // save the time, and an hours-and-minutes time editor at x 240. Only the date editor
            // is the row's editor, so its height alone sets the step. DATECREATE is instead shown
            // read-only.
            case 33:
                if (sameName(name, "DATECREATE")) {
                    editor = createReadOnlyText(F, box, editName, name, y);
                } else {
                    auto* d = createEditor<TdxDBDateEditEx>(F, box, style, editName, name, 110, y);
                    d->SaveTime = false;
                    d->UseEditMask = true;
                    auto* t = createEditor<TdxDBTimeEditEx>(F, box, style, QStringLiteral("UsTime") + n, name, 240, y);
                    t->TimeEditFormat = tfHourMin;
                    editor = d;
                }
                break;
            case 5: editor = createEditor<TdxDBGraphicEdit>(F, box, style, editName, name, 110, y); break;
            case 6: {
                // The check box sits at x 80, left of the other editors, and its own caption is
                // cleared because the label already names the field.
                auto* c = createEditor<TdxDBCheckEdit>(F, box, style, editName, name, 80, y);
                c->SetCaption(QString());
                editor = c;
                break;
            }
            // Kind 0 (no such field or an unknown type) and any other unlisted kind get no editor,
            // leaving only the label.
            default: break;
            }
        }
        // For example, an editor 21 high in the row at y 5 puts the next row at y 31.
        y += (editor ? editor->Height() : 0) + 5;
    }
}

// Every column is non-editable, goes in band 0 and is 70 wide. A date-time field has two columns
// on one field name, so the column's class adds a distinct caption and name suffix. For example,
// DATEDOC gives ClDATEDOCDate and ClDATEDOCTime, and a plain column gives ClDATEDOC.
void SetupGridColumn(TdxDBTreeListColumn* column, const QString& name, const QString& base) {
    column->DisableEditor = true;
    column->SetFieldName(name);
    QString caption = GetFieldCaption(base);
    column->SetBandIndex(0);
    column->SetWidth(70);
    if (dynamic_cast<TdxDateColumnEx*>(column)) {
        column->SetCaption(caption + QStringLiteral("(дата)"));
        column->SetName(QStringLiteral("Cl") + name + QStringLiteral("Date"));
    } else if (auto* t = dynamic_cast<TdxTimeColumnEx*>(column)) {
        column->SetCaption(caption + QStringLiteral("(время)"));
        column->SetName(QStringLiteral("Cl") + name + QStringLiteral("Time"));
        t->TimeEditFormat = tfHourMin;
    } else {
        column->SetCaption(caption);
        column->SetName(QStringLiteral("Cl") + name);
    }
}

// Rows are keyed by RECID. All records are loaded, sorting is automatic, editing is off and whole
// rows are selected. The wizard's choices set the filter, group panel, auto search, row auto
// height and summary footer.
void BuildGridForm(TUForm* F, const TFormChoices& choices) {
    const TJournalFields fields = DM->JournalFields(CurMagNode);
    createStyleController(F);
    CurFormType = 2;
    auto* grid = new TUGrid(F);
    grid->SetParent(F);
    grid->SetAlign(alClient);
    grid->SetName(QStringLiteral("UGrid"));
    grid->LookAndFeel = lfFlat;
    grid->KeyField = QStringLiteral("RECID");
    grid->ShowRowFooter = true;
    grid->Filter()->Active = choices.AutoFilter;
    grid->ShowGroupPanel = choices.Groupings;
    if (choices.AutoSearch) grid->OptionsBehavior |= 1u << edgoAutoSearch;
    if (choices.RowAutoHeight) grid->OptionsView |= 1u << edgoRowAutoHeight;
    grid->ShowSummaryFooter = choices.Summaries;
    grid->OptionsDB |= 1u << edgoLoadAllRecords;
    // Editing is cleared in the same assignment that sets auto sort, so it stays off whatever the
    // defaults.
    grid->OptionsBehavior = (grid->OptionsBehavior | (1u << edgoAutoSort)) & ~(1u << edgoEditing);
    grid->OptionsView |= 1u << edgoRowSelect;

    for (int i = 0; i < choices.Fields.size(); ++i) {
        const QString chosen = choices.Fields.at(i);
        // RECID gets no column. Since column names come from field names, no other column shifts
        // because of it.
        if (sameName(chosen, "RECID")) continue;
        const QString name = boundName(fields, chosen);
        const QString base = baseName(name);
        const TJournalField* f = FindJournalField(fields, name);
        TdxDBTreeListColumn* last;
        // Only ftDateTime gives two columns. The date column is set up here, and last is the time
        // column, which takes the common setup below, any summary and the FULLDESCRIPTION move.
        if (f && f->DataType == ftDateTime) {
            SetupGridColumn(grid->CreateColumn(TdxDateColumnEx::StaticClass()), name, base);
            last = grid->CreateColumn(TdxTimeColumnEx::StaticClass());
        } else if (name.startsWith(QLatin1String("E_"))) {
            last = grid->CreateColumn(TdxEQColumn::StaticClass());
        } else {
            last = grid->CreateColumn(TdxDBTreeListColumn::StaticClass());
        }
        SetupGridColumn(last, name, base);

        // Summary rows are matched by position: row i belongs to chosen field i even when RECID
        // was skipped. A field without a row gets no summary.
        if (i < choices.SummaryRows.size()) {
            const TSummaryChoice& r = choices.SummaryRows.at(i);
            bool ok = false;
            // For example, " 2 " trims to 2 and sets a summary. An empty, unparsable or
            // out-of-range type sets none.
            const int kind = r.SummaryType.trimmed().toInt(&ok);
            // The type comes from a fixed list; anything else sets no summary.
            if (!r.FieldName.isEmpty() && !r.SummaryType.isEmpty() && ok && kind >= cstNone && kind <= cstAvg) {
                last->SetSummaryFooterField(r.FieldName);
                last->SetSummaryFooterFormat(r.Format);
                last->SetSummaryFooterType(TdxSummaryType(kind));
            }
        }
        // This is an exact, case-sensitive match on the chosen name, unlike the other checks; the
        // column moves to the first position.
        if (chosen == QStringLiteral("FULLDESCRIPTION")) last->SetIndex(0);
    }
}
