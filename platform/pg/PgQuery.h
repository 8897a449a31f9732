#pragma once
// Datasets over PostgreSQL: TPgQuery (an SQL text with :Name parameters) and
// TPgTable (all rows of one table). Results are read whole; fields are typed
// from the column types and named as the server reports them.
//
// Writing: a result that comes from one table (TPgTable, or a query of the
// form "select ... from <table> [alias] ..." without joins, grouping or
// DISTINCT) is read together with each row's ctid, and Post/Delete become
// INSERT/UPDATE/DELETE statements that name exactly that row (tables here
// have no keys, and two rows may be identical). A row changed by someone
// else meanwhile is not overwritten: the statement finds no row and fails.
//
// Cached updates: appended, edited and deleted rows stay in the dataset
// (OldValue answers the value as read) until ApplyUpdates writes them in
// one transaction, or CancelUpdates drops them.
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/pg/PgConnection.h"

class PgResult;

class TParam {
public:
    explicit TParam(QString name) : Name(std::move(name)) {}
    QString Name;
    QVariant Value;                 // null QVariant: NULL
    TFieldType DataType = ftUnknown; // when set, the value is sent as this type
    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
    QString AsString() const { return Value.toString(); }
    void SetAsString(const QString& v) { Value = v; DataType = ftString; }
    void SetAsInteger(int v) { Value = v; DataType = ftInteger; }
    void SetAsFloat(double v) { Value = v; DataType = ftFloat; }
    void SetAsBoolean(bool v) { Value = v; DataType = ftBoolean; }
    void SetAsDateTime(const QDateTime& v) { Value = v; DataType = ftDateTime; }
    void SetAsBytes(const QByteArray& v) { Value = v; DataType = ftBlob; }
    void SetValue(const QVariant& v) { Value = v; }
};

class TParams {
public:
    int Count() const { return int(list_.size()); }
    TParam& Items(int index) { return *list_.at(index); }
    const TParam& Items(int index) const { return *list_.at(index); }
    // Ignoring case; null when absent.
    TParam* FindParam(const QString& name) const;
    // Throws EDatabaseError "Parameter 'X' not found".
    TParam& ParamByName(const QString& name) const;
    TParam& Add(const QString& name);
    void Clear() { list_.clear(); }

private:
    std::vector<std::unique_ptr<TParam>> list_;
};

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// What a write says when the row it would change or delete is not there any
// more as it was read: another user changed or deleted it meanwhile.
const QString& RecordChangedText();

// The shared base of TPgQuery and TPgTable.
class TPgDataSet : public TDataSet {
public:
    explicit TPgDataSet(TComponent* owner = nullptr);
    ~TPgDataSet() override;
    QString ClassName() const override { return QStringLiteral("TPgDataSet"); }

    TPgConnection* Connection() const { return connection_; }
    void SetConnection(TPgConnection* connection);

    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool on);
    // Writes every cached change in one transaction (all or nothing); after
    // success the rows count as unchanged (OldValue = the written values).
    void ApplyUpdates();
    // Takes the cached values as the rows' values without writing them.
    void CommitUpdates();
    // Drops every cached change: rows as read again.
    void CancelUpdates();
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;

    // Rows the last write statement changed.
    int RowsAffected() const { return rowsAffected_; }
    // Characters of CHAR(n) values are read without trailing blanks.
    bool TrimFixedChar = true;
    // The table writes go to; empty: derived from the statement.
    QString UpdatingTable;
    // Columns (";"-separated) whose values as read name a row of the table.
    // When set, edits and deletes find the row by them instead of its row
    // address, so a row that other statements rewrote meanwhile is still
    // found; a key that names no row or several rows is refused.
    QString KeyFields;
    // What the rows are, named in the message when a text in them cannot be
    // read: the object of "Не удалось прочитать" ("список оборудования").
    QString Contents;

    QVariant GetOldFieldValue(const TField* field) const override;

protected:
    // The statement that reads the rows and its parameters.
    virtual QString SelectSQL() const = 0;
    virtual QList<PgParam> SelectParams() const { return {}; }
    // The table rows can be written to, "" when the result is not writable.
    virtual QString WritableTable() const;

    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override;
    void InternalFirst() override;
    void InternalLast() override;
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
    void InternalPost(TRecordBuffer& buffer, bool inserting, bool append) override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool GetCanModify() const override;
    int GetRecordCount() const override;
    int GetRecNo() const override;
    void InternalSetRecNo(int recNo) override;
    void InternalInitFieldDefs() override;
    void Notification(TComponent* component, TOperation operation) override;

    TPgConnection* checkConnection() const;
    int rowsAffected_ = 0;

private:
    struct Row;
    struct Data;
    void readResult(std::shared_ptr<PgResult> result, int ctidColumn);
    // Value of field definition `column` in row `index` (see RowAt).
    QVariant rowValue(int index, int column) const;
    // The row's ctid (text form): as last written, else as read; "" for a
    // row not in the table yet.
    QByteArray rowCtid(const Row& row) const;
    void fillBuffer(TRecordBuffer& buffer, int index) const;
    void writeRow(Row& row, bool inserting);
    void deleteRow(Row& row);
    // "where" condition naming the row by KeyFields (empty when unset).
    QString keyCondition(const Row& row, QList<PgParam>& params);
    int indexOfBookmark(qint64 id) const;
    void resolveColumns();

    TPgConnection* connection_ = nullptr;
    bool cachedUpdates_ = false;
    std::unique_ptr<Data> d;
};

class TPgQuery : public TPgDataSet {
public:
    explicit TPgQuery(TComponent* owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TPgQuery"); }

    // The statement text. Setting it closes the dataset and rebuilds the
    // parameter list from the :Name markers (values of names kept).
    QString SQL() const { return sql_; }
    void SetSQL(const QString& text);
    void AddSQL(const QString& line);   // appends a line
    void ClearSQL() { SetSQL(QString()); }
    TParams& Params() { return params_; }
    TParam& ParamByName(const QString& name) { return params_.ParamByName(name); }
    // Runs the statement without opening; answers nothing, RowsAffected
    // tells the changed rows. A statement that returns rows may run too.
    void ExecSQL();

    // The statement with :Name replaced by $n, and the names in $n order;
    // quoted texts, quoted names, "::" casts and comments are left alone.
    static QString ParseParams(const QString& sql, QStringList* names);

protected:
    QString SelectSQL() const override;
    QList<PgParam> SelectParams() const override;
    QString WritableTable() const override;

private:
    QString sql_;
    TParams params_;
};

class TPgTable : public TPgDataSet {
public:
    explicit TPgTable(TComponent* owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TPgTable"); }
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name);
    // Comma-separated column names for ORDER BY; empty: server order.
    QString OrderFields;

protected:
    QString SelectSQL() const override;
    QString WritableTable() const override { return tableName_; }

private:
    QString tableName_;
};
