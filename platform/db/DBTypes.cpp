/*
 * Maps field types to their names by ordinal, and tells which types keep their value as blob data.
 */
#include "platform/db/DBTypes.h"

QString FieldTypeIdent(TFieldType type) {
    // Indexed by the enum ordinal, so the order must match TFieldType entry for entry; the array
    // has FieldTypeCount entries.
    static const char* const names[FieldTypeCount] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle",
        "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
        "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob",
        "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd"};
    // Values outside the enum give "ftUnknown" instead of reading past the array.
    if (type < 0 || type >= FieldTypeCount) return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[type]);
}

bool IsBlobType(TFieldType type) {
    switch (type) {
    // The nine blob-like types; every other type, including the string and byte types, gives
    // false.
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}
