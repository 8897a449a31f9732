#pragma once
// Helpers shared by the row fillers and appliers of the simple inspector.
#include <QString>
#include <QVariant>

#include "forms/PropsEdit.h"
#include "forms/magOI.h"

class TControl;
class TMagOI;

namespace props {

// The name of row n of PropNames.
QString RowName(int n);
// The inspector's simple grid (null without an inspector).
TMagOI* Grid();
// Appends row n with its value, editor kind and value list (-1: none).
void AddRow(int n, const QVariant& value, TOIEditKind kind, int valueList = -1);
// Clears the active rows; shows them.
void ClearRows();
void ShowRows();

// The edited row's name and its value as text.
QString EditedName(int row);
QString EditedText(int row);
// True when the edited row is row n (by its text, so equal names match).
bool Is(int row, int n);

// "Да" / "Нет" to a Boolean; false for any other text.
bool ToBool(const QString& text, bool& value);
// An integer within [min, max]; false for other text or a value outside.
bool ToInt(const QString& text, int min, int max, int& value);
// The position of the first occurrence of an exact word in a word list;
// -1 when it is not there.
int WordIndex(const QString& text, const QString& words);
// The word at a value's ordinal ("" past the end).
QString Word(int ordinal, const QString& words);
QString YesNo(bool value);

// A TLabel (not a TDBText), TPanel or TGroupBox: the classes with a
// caption row.
bool IsCaptioned(const TControl* c);

// The refusal box: text under "Внимание" with the error icon.
void Refuse(const QString& text);
// A level row: an empty value is first shown as 0; false (with the
// refusal) when the text is no level.
bool ToLevel(int row, int& value);

}  // namespace props
