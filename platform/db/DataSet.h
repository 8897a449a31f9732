#pragma once
// TDataSet: the dataset model of the class library. The base carries states,
// navigation, editing with its events, calculated and lookup fields,
// filtering, Locate/Lookup, bookmarks and the notification of data sources;
// a subclass supplies the records (see "Record source" below).
//
// Writing a subclass
// ------------------
// The base keeps one active record buffer (TRecordBuffer: one QVariant per
// field of Fields(), indexed by TField::Index()). A subclass implements the
// pure virtual record-source operations:
//   InternalOpen    open the source and fill FieldDefs(); the base then makes
//                   default fields (when there are no persistent ones) and
//                   binds fields to definitions by name (TField::FieldNo).
//   InternalClose   release the source.
//   IsCursorOpen    whether the source is open.
//   InternalFirst / InternalLast   put the cursor before the first / after
//                   the last record.
//   GetRecord(buffer, mode)  move the cursor (gmNext, gmPrior) or stay
//                   (gmCurrent) and fill the buffer's data-field values,
//                   bookmark and recordId; answer grOK, grBOF, grEOF.
//                   Filtering and calculated/lookup fields are the base's job.
//   InternalGotoBookmark / BookmarkValid / CompareBookmarks.
//   InternalPost(buffer, inserting, append)  store the record (the cursor
//                   then stands on it); InternalDelete: remove the current
//                   record (the cursor then stands on the record that
//                   followed it, or on the last one).
// A subclass closes itself in its own destructor (CloseForDestroy(): the
// base destructor cannot call InternalClose). It may override FiltersRecords (answer true when
// GetRecord already applies Filter/OnFilterRecord through FilterAccepts),
// GetRecordCount, GetRecNo/InternalSetRecNo, GetCanModify,
// InternalInitRecord (defaults for a new record), InternalEdit,
// InternalInsert, InternalCancel, InternalRefresh, InternalInitFieldDefs,
// GetOldFieldValue (values before a cached change), CreateBlobStream and
// LocateRecord (Locate and Lookup both search through it).
//
// Field values: TField::Value reads the active buffer (the record being
// calculated or filtered while OnCalcFields/OnFilterRecord run); assigning
// checks the state ("Dataset not in edit or insert mode"), ReadOnly,
// converts to the field's type, runs OnValidate with the new value readable
// (an exception refuses it), stores it and notifies data sources.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"

class TDataSet;
class TDataSource;
class QIODevice;

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;
using TDataSetErrorEvent = std::function<void(TDataSet* dataSet, const std::exception& error, TDataAction& action)>;

// A record's position, as the dataset defines it (a row number, a store
// number); a negative value is no bookmark.
struct TBookmark {
    qint64 value = -1;
    bool isNull() const { return value < 0; }
    bool operator==(const TBookmark&) const = default;
};

enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

struct TRecordBuffer {
    QList<QVariant> values;   // one per field of Fields(), by TField::Index()
    TBookmark bookmark;
    TBookmarkFlag bookmarkFlag = bfCurrent;
    qint64 recordId = -1;     // the subclass's own number for the record
};

// Published properties: AutoCalcFields, Filter, Filtered (subclasses add
// their own by class name only).
class TDataSet : public TComponent {
    JA_CLASS(TDataSet)
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    // --- state -----------------------------------------------------------
    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Closes and opens again, keeping the position when the record still
    // exists (by bookmark).
    void Refresh();
    bool Modified() const { return modified_; }
    bool CanModify() const { return !ReadOnly() && GetCanModify(); }
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Lookup and calculated fields are recalculated when a field of the
    // record changes in edit or insert state (they are always calculated
    // when a record is read).
    bool AutoCalcFields = true;

    // --- fields ------------------------------------------------------------
    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FindField(const QString& name) const { return fields_.FindField(name); }
    TField* FieldByName(const QString& name) const { return fields_.FieldByName(name); }
    // Fields named in a ";"-separated list; throws when one is missing.
    QList<TField*> GetFieldList(const QString& names) const;
    QVariant FieldValues(const QString& name) const;
    void SetFieldValues(const QString& name, const QVariant& value);
    bool DefaultFields() const { return defaultFields_; }
    void GetFieldNames(QStringList& names) const;

    // --- navigation ----------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by up to |distance| records; answers the distance moved.
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    // Number from 1 of the current record; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount() const;
    // The values (one per field, by TField::Index()) of the record at
    // position recNo (from 1, as RecNo counts), read without moving the
    // current record and without notifying anyone: for grids that draw many
    // rows. False when there is no such record.
    bool GetRecordValues(int recNo, QVariantList& values);

    // --- bookmarks -------------------------------------------------------------
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValidFor(const TBookmark& bookmark) const { return Active() && BookmarkValid(bookmark); }
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }

    // --- editing ----------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts or cancels a pending edit so the dataset is in browse state.
    void CheckBrowseMode();
    // Appends a record with the given values (in field order) and posts it.
    void AppendRecord(const QVariantList& values);
    void InsertRecord(const QVariantList& values);
    // Asks data-aware controls to write their pending edits into fields.
    void UpdateRecord();

    // --- searching -----------------------------------------------------------------
    // keyFields ";"-separated; keyValues one value or a QVariantList of one
    // value per key field. Locate makes the match current; Lookup returns the
    // result fields' value(s) (a QVariantList for several) and stays put.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- filtering ------------------------------------------------------------------
    // Filter text: conditions "FIELD op value" joined by AND or OR, op one of
    // = <> < > <= >=, value a quoted string ('' for a quote; a trailing *
    // matches a prefix unless foNoPartialCompare), a number or NULL.
    QString Filter() const { return filterText_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions options);

    // --- controls ---------------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // Calculated and lookup fields of the active record, computed again.
    void CalculateFields();
    // Field assignment and the new-value check; used by TField.
    virtual std::unique_ptr<QIODevice> CreateBlobStream(TField* field, TBlobStreamMode mode);

    // --- events -------------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TFilterRecordEvent OnFilterRecord;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

    // --- used by fields and data sources ------------------------------------------------
    QVariant GetFieldValue(const TField* field) const;
    void SetFieldValue(TField* field, const QVariant& value);
    virtual QVariant GetOldFieldValue(const TField* field) const;
    void DataEvent(TDataEvent event, const void* info = nullptr);
    const QList<TDataSource*>& DataSources() const { return dataSources_; }
    // Changes with every opening, closing and write; lookup caches of other
    // datasets read again when it moved.
    quint64 Generation() const { return generation_; }
    // Counts the changes of every dataset together: opening, closing, moving
    // to another record, writing and recalculating. Something computed from
    // datasets' current records holds while this count stands still.
    static quint64 Changes();

    // The parsed Filter text (an implementation detail).
    struct FilterExpr;

protected:
    // --- record source: the subclass's part (see the top of this file) ---------------
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) = 0;
    virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
    virtual bool BookmarkValid(const TBookmark& bookmark) const = 0;
    virtual void InternalPost(TRecordBuffer& buffer, bool inserting, bool append);
    virtual void InternalDelete();
    virtual void InternalInitRecord(TRecordBuffer& buffer);
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    // Re-reads the source (Refresh); default: close and open the source.
    virtual void InternalRefresh();
    virtual bool GetCanModify() const { return true; }
    // Default: counts the records by walking them (with the filter).
    virtual int GetRecordCount() const;
    // Default: the position among the records that pass the filter.
    virtual int GetRecNo() const;
    virtual void InternalSetRecNo(int recNo);
    // Searches from the first record; makes the match current. Subclasses
    // with an index may do better.
    virtual bool LocateRecord(const QList<TField*>& keys, const QVariantList& values, TLocateOptions options);
    // Reads the field definitions without opening (FieldDefs().Update()).
    virtual void InternalInitFieldDefs() {}
    // True when GetRecord hands out only records that passed the filter, so
    // the base does not test them again.
    virtual bool FiltersRecords() const { return false; }

    // --- helpers for subclasses ------------------------------------------------------------
    // The active record (the one fields read and write).
    TRecordBuffer& ActiveBuffer() { return active_; }
    const TRecordBuffer& ActiveBuffer() const { return active_; }
    // Whether a record passes Filter/OnFilterRecord (filtering state while
    // the handler runs); true when not Filtered.
    bool FilterAccepts(TRecordBuffer& buffer);
    // Computes calculated and lookup fields into the buffer.
    void CalculateFields(TRecordBuffer& buffer);
    // Re-reads the active record after the subclass moved its cursor, with
    // the filter applied forward when the record at the cursor is refused.
    void Resync();
    void SetState(TDataSetState state);
    // A state for a moment (filtering, calculating, reading old values),
    // without notifying anyone; RestoreState puts the answer back.
    TDataSetState SetTempState(TDataSetState state) { TDataSetState old = state_; state_ = state; return old; }
    void RestoreState(TDataSetState state) { state_ = state; }
    // Closes without the Before/After events and without notifying data
    // sources, as a dataset being destroyed does (its handlers may belong to
    // objects already gone).
    void CloseForDestroy();
    void CheckActive() const;
    void CheckInactive() const;
    void SetModified(bool modified) { modified_ = modified; }
    void DestroyDefaultFields();
    // Number of records the filter lets through, found by walking the source
    // with the position kept.
    int CountRecords() const;

private:
    friend class TFields;
    friend class TField;
    friend class TDataSource;
    friend class TFieldDefs;
    void openCursor();
    void closeCursor();
    void bindFields();
    TGetResult fetch(TRecordBuffer& buffer, TGetMode mode);
    void clearBuffer(TRecordBuffer& buffer) const;
    void doBeforeScroll();
    void doAfterScroll();
    void notify(const TDataSetNotifyEvent& event) { if (event) event(this); }
    void runWithErrorEvent(const TDataSetErrorEvent& handler, const std::function<void()>& op);
    void setEmptyPosition();
    void insertOrAppend(bool append);
    bool filterMatches(TRecordBuffer& buffer) const;
    void parseFilter();
    void checkCanModify() const;
    void addDataSource(TDataSource* source);
    void removeDataSource(TDataSource* source);

    TFields fields_;
    TFieldDefs fieldDefs_;
    QList<TDataSource*> dataSources_;
    TDataSetState state_ = dsInactive;
    TRecordBuffer active_;
    TRecordBuffer scratch_;  // MoveBy's next record; kept so a step allocates nothing
    TRecordBuffer old_;           // the record as it was when Edit began
    TBookmark insertReturn_;      // where Cancel of an insert goes back to
    bool hasRecord_ = false;      // the active buffer holds a record
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool readOnly_ = false;
    bool defaultFields_ = false;
    bool appending_ = false;
    int disableCount_ = 0;
    TDataSetState disableState_ = dsInactive;
    quint64 generation_ = 1;
    bool pendingChange_ = false;  // an event was held back while disabled
    QString filterText_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    std::shared_ptr<FilterExpr> filterExpr_;
    // The buffer whose values fields read while calculating or filtering.
    TRecordBuffer* current_ = nullptr;
};

// Keeps a dataset's controls disabled for a scope.
class TControlsDisabler {
public:
    explicit TControlsDisabler(TDataSet* ds) : ds_(ds) { if (ds_) ds_->DisableControls(); }
    ~TControlsDisabler() { if (ds_) ds_->EnableControls(); }
    TControlsDisabler(const TControlsDisabler&) = delete;
    TControlsDisabler& operator=(const TControlsDisabler&) = delete;
private:
    TDataSet* ds_;
};
