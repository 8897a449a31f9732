#pragma once
// The enumerations of the dataset model, with the class library's names and
// ordinals: field types are stored by number in streams and shown by number
// in the field grids, so their order is fixed.
#include <QString>

enum TFieldType {
    ftUnknown = 0, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
    ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes,
    ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
    ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob,
    ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};
constexpr int FieldTypeCount = ftFMTBcd + 1;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
    dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

// Notifications a dataset sends to its data sources and their data links.
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll,
    deLayoutChange, deUpdateRecord, deUpdateState, deCheckBrowseMode,
    dePropertyChange, deFieldListChange, deFocusControl, deParentScroll,
    deConnectChange, deReconcileError, deDisabledStateChange
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

// What an OnPostError/OnDeleteError/OnEditError handler decides.
enum TDataAction { daFail, daAbort, daRetry };

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// The class library's type names ("ftString"), for messages and tests.
QString FieldTypeIdent(TFieldType type);
// True for the types whose value is a byte array kept outside the record
// (blob, memo, graphic, formatted memo, OLE kinds, typed binary).
bool IsBlobType(TFieldType type);
