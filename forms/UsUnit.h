#pragma once
// Stored user forms: the rights a bound form applies to the fields of its
// journal dataset, and the check of value transitions. A field's write item
// may carry "w(FROM>A|B;ALL>C)": the new values allowed for the value the
// field holds when the form is bound ("NULL" for none, "ALL" for any).
#include <QList>
#include <QString>
#include <memory>

#include "platform/ui/Forms.h"

class TDataSet;
class TDataSource;
class TField;
class TdxTreeListNode;

// The root of every stored edit or list form. Binding it to a journal
// dataset (UDataSet) applies the current user's field rights and binds the
// form's data-aware controls; the binding is never stored.
class TUForm : public TForm {
    JA_CLASS(TUForm)
public:
    explicit TUForm(TComponent* owner = nullptr);
    ~TUForm() override;

    // Reads always null: the bound dataset lives only in the data source.
    TDataSet* UDataSet() const { return FUDataSet; }
    void SetUDataSet(TDataSet* value);
    // The data source of the bound dataset; null while unbound.
    TDataSource* DataSource() const { return FDataSource; }

    void FormClose(TComponent* sender, TCloseAction& action);
    void FormDestroy(TComponent* sender);
    // The transition check attached to fields (uses only the field).
    static void ValidateField(TField* sender);

    // The journal node of a form under test (the forms page's).
    TdxTreeListNode* FNode = nullptr;
    // What closing the window does: caFree, or caNone for a form in design.
    TCloseAction FCloseAction = caFree;

    // The bound data source is run-time state, never written with the form.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

private:
    TDataSource* FDataSource = nullptr;
    TDataSet* FUDataSet = nullptr;
};

// Registers the 47 classes stored forms may contain, in the unit's three
// calls, and sets the grid library's group-panel text. Call it from main()
// before any form is read (not from a static initializer: the property
// tables it builds use constants of other units); repeating it is harmless.
void RegisterUFormVocabulary();
// The same 47 classes in registration order.
const QList<const TClassInfo*>& UFormVocabulary();

// ".frm" files: the form's binary component stream in the class library's
// text form. Saving raises EWriteError when the file cannot be written, or
// when loading would refuse what it would write (the file is then left as
// it was); loading converts the text back to binary and reads a
// TUForm with no owner, raising the reader's error for anything else (a
// text that is not a component, a root of another class, a file larger
// than kMaxFormFile).
void SaveFormFile(TUForm* form, const QString& fileName);
std::unique_ptr<TUForm> LoadFormFile(const QString& fileName);
constexpr qint64 kMaxFormFile = qint64(64) << 20;

// The transition list of a write item: the text between its first "(" or
// ")" and the next one; empty without a parenthesis.
QString TransitionList(const QString& writeItem);
// The allowed values ("A|B") for a field holding `current` ("NULL" when it
// has no value): the first of the first 50 transitions that names current
// or "ALL" wins; "NOPE" when none does.
QString AllowedValues(const QString& transitions, const QString& current);
// Visibility, read-only state and transition checks of every field from the
// rights of the journal at fullPath (found from root): lookup fields take
// the rights of their key field and get no check.
void ApplyFieldRights(TDataSet* dataSet, TdxTreeListNode* root, const QString& fullPath);
// The OnValidate check: refuses a new value that is not empty and not among
// the first 50 allowed values of the field's CustomConstraint. Needs nothing
// but the field, so it stays valid when the form that set it is gone.
void ValidateTransition(TField* sender);
