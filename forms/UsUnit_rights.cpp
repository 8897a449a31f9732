/*
 * Parses the transition lists of write items and enforces them. ApplyFieldRights asks
 * CheckPermission for each field's read and write items and sets visibility and read-only state
 * from them. For a non-lookup field whose write item has a transition list, it stores the values
 * allowed for the field's current value in CustomConstraint and hooks ValidateTransition, which
 * later reads nothing but the field.
 */
#include "forms/UsUnit.h"

#include "journal/MagCommon.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {
// Piece n (from 1) of text split at every one of the delimiters; empty
// pieces count, past the end gives "".
QString delimitedPiece(const QString& text, int n, const QString& delimiters) {
    int piece = 1, start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        // Example: "w(FROM>A|B;ALL>C)" split at "()" gives piece 1 "w", piece 2 "FROM>A|B;ALL>C"
        // and piece 3 ""; the pass at i == size closes the last piece.
        if (i == text.size() || delimiters.contains(text[i])) {
            if (piece == n) return text.mid(start, i - start);
            ++piece;
            start = i + 1;
        }
    }
    return {};
}

constexpr int kMaxTransitions = 50;
constexpr int kMaxAllowedValues = 50;
}  // namespace

QString TransitionList(const QString& writeItem) {
    return delimitedPiece(writeItem, 2, QStringLiteral("()"));
}

QString AllowedValues(const QString& transitions, const QString& current) {
    const QString own = current + QLatin1Char('>');
    const QString any = QStringLiteral("ALL>");
    for (int i = 1; i <= kMaxTransitions; ++i) {
        const QString item = delimitedPiece(transitions, i, QStringLiteral(";"));
        if (item.isEmpty()) break;
        // Example: for "FROM>A|B;ALL>C" and current "FROM" the first item gives "A|B"; for current
        // "X" the second item gives "C". An empty item ends the scan.
        if (item.startsWith(own) || item.startsWith(any)) return item.mid(item.indexOf(QLatin1Char('>')) + 1);
    }
    return QStringLiteral("NOPE");
}

void ValidateTransition(TField* sender) {
    TDataSet* ds = sender->DataSet();
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert) || sender->CustomConstraint.isEmpty()) return;
    const QVariant value = sender->Value();
    const QString v = value.isNull() ? QString() : sender->AsString();
    QString item;
    for (int i = 1; i <= kMaxAllowedValues; ++i) {
        item = delimitedPiece(sender->CustomConstraint, i, QStringLiteral("|"));
        if (item.isEmpty() || item == v) break;
    }
    // item ends as the matching piece, the first empty piece or piece 50. Example: with "A|B", "B"
    // passes, while "C" stops at the empty piece 3 and fails; an empty value matches that empty
    // piece and passes.
    if (v != item)
        throw Exception(QStringLiteral("Недопустимое значение для поля \"") + sender->DisplayLabel() +
                        QLatin1Char('"'));
}

void ApplyFieldRights(TDataSet* dataSet, TdxTreeListNode* root, const QString& fullPath) {
    TControlsDisabler disabled(dataSet);
    for (TField* f : dataSet->Fields()) {
        const QString name = f->Lookup() ? f->KeyFields : f->FieldName();
        const QString w = CheckPermission(root, fullPath, name, QStringLiteral("w"));
        const QString r = CheckPermission(root, fullPath, name, QStringLiteral("r"));
        f->Visible = !r.isEmpty();
        f->ReadOnly = w.isEmpty();
        if (f->Lookup()) continue;
        // Cleared first, so a rebinding whose write item has no transition list drops an earlier
        // check.
        f->CustomConstraint.clear();
        f->OnValidate = nullptr;
        const QString t = TransitionList(w);
        if (t.isEmpty()) continue;
        const QString current = f->IsNull() ? QStringLiteral("NULL") : f->AsString();
        f->CustomConstraint = AllowedValues(t, current);
        f->OnValidate = &ValidateTransition;
    }
}
