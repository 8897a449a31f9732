#pragma once
// Stored user forms: the rights a bound form applies to the fields of its
// journal dataset, and the check of value transitions. A field's write item
// may carry "w(FROM>A|B;ALL>C)": the new values allowed for the value the
// field holds when the form is bound ("NULL" for none, "ALL" for any).
#include <QString>

class TDataSet;
class TField;
class TdxTreeListNode;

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
