#pragma once
// Fields of the dataset model. A field is a component that reads and writes
// one column of its dataset's current record; values travel as QVariant and a
// null QVariant is NULL. One TField class carries the behaviour of every type
// (conversion, text, size); the typed subclasses below exist for their class
// names and type-specific properties, as stored forms and the inspector know
// them.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"

class TDataSet;
class TField;
class QIODevice;

using TFieldNotifyEvent = std::function<void(TField* sender)>;
using TFieldGetTextEvent = std::function<void(TField* sender, QString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField* sender, const QString& text)>;

// The class library's error of the dataset model (English texts).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class TField : public TComponent {
public:
    explicit TField(TComponent* owner = nullptr, TFieldType type = ftUnknown);
    ~TField() override;
    QString ClassName() const override { return QStringLiteral("TField"); }

    // --- binding -------------------------------------------------------
    TDataSet* DataSet() const { return dataSet_; }
    // Adds the field to the dataset's field list (removing it from any
    // other); the dataset must be closed. Null detaches.
    void SetDataSet(TDataSet* dataSet);
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind kind);
    // Position of the column in the dataset's field definitions, from 1;
    // 0 for calculated and lookup fields. Set when the dataset binds fields.
    int FieldNo() const { return fieldNo_; }
    // Position in the dataset's field list, from 0; -1 when unbound.
    int Index() const { return index_; }
    bool IsCalculated() const { return fieldKind_ == fkCalculated || fieldKind_ == fkLookup; }
    bool Lookup() const { return fieldKind_ == fkLookup; }

    // --- properties ----------------------------------------------------
    // Characters for string fields, bytes for bytes fields, 0 otherwise.
    int Size() const { return size_; }
    void SetSize(int size);
    // Bytes the class library reserves in a record for the value: string
    // size + 1, 2 for smallint/word/boolean, 4 for integer, 8 for float,
    // currency, date-time and large integer, 0 for blob kinds.
    int DataSize() const;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    // Display label; the field name when none was set.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    // Format for DisplayText of numeric and date-time fields ("0.00",
    // "dd.mm.yyyy hh:nn"); empty means the default text.
    QString DisplayFormat;
    QString EditFormat;
    QString EditMask;
    // Kept for its owner (stored forms keep lists of allowed values here);
    // the field itself does not evaluate it.
    QString CustomConstraint;
    QString ConstraintErrorMessage;
    int Precision = 15;  // float, BCD

    // --- lookup fields -------------------------------------------------
    // Fields of this dataset (";"-separated) that hold the key.
    QString KeyFields;
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* dataSet);
    QString LookupKeyFields;
    QString LookupResultField;
    // With the cache on, the lookup dataset is read once into a key ->
    // result table (RefreshLookupList reads it again).
    bool LookupCache() const { return lookupCache_; }
    void SetLookupCache(bool on);
    void RefreshLookupList();
    QVariant LookupValue(const QVariant& keys);  // used by the dataset

    // --- events ---------------------------------------------------------
    // Runs before a new value is stored, with the new value readable through
    // the field; an exception refuses the assignment.
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // --- value access ----------------------------------------------------
    // The value in the dataset's active record (or the new value while
    // OnValidate runs); null when there is no record.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { SetValue(QVariant()); }
    // The value before the current edit (for cached datasets: before the
    // cached change); the current value outside editing.
    QVariant OldValue() const;
    QVariant NewValue() const { return Value(); }

    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value) { SetValue(value); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value) { SetValue(value); }
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& v) { SetValue(v); }
    // Text for display (DisplayFormat applied, OnGetText asked) and for
    // editing.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& text);

    // Converts a value to this field's type (string fields are cut to Size,
    // integers range-checked, text parsed with the fixed format settings).
    // Throws EDatabaseError with the class library's texts when it cannot.
    QVariant ConvertValue(const QVariant& value) const;
    // True while the dataset is in a state where the field can be assigned.
    bool CanModify() const;
    void FocusControl();
    // Blob kinds: a stream over the value; a written stream stores its bytes
    // into the field when it is destroyed (empty: NULL).
    std::unique_ptr<QIODevice> CreateBlobStream(TBlobStreamMode mode);
    bool IsBlob() const { return IsBlobType(dataType_); }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void SetDataType(TFieldType type) { dataType_ = type; }

private:
    friend class TDataSet;
    friend class TFields;
    void buildLookupCache();
    QString formatDisplay(const QVariant& v, bool display) const;

    TDataSet* dataSet_ = nullptr;
    QString fieldName_;
    QString displayLabel_;
    TFieldType dataType_;
    TFieldKind fieldKind_ = fkData;
    int fieldNo_ = 0;
    int index_ = -1;
    quint64 lookupGeneration_ = 0;  // the lookup dataset's generation the cache was read at
    int size_ = 0;
    int displayWidth_ = -1;
    TDataSet* lookupDataSet_ = nullptr;
    bool lookupCache_ = false;
    bool lookupCacheValid_ = false;
    QHash<QString, QVariant> lookupList_;
    // The value under validation, readable through Value() meanwhile.
    const QVariant* validating_ = nullptr;
};

// Typed fields: class names and type-specific defaults.
#define JA_DECLARE_FIELD(Class, Type, Base)                                    \
    class Class : public Base {                                                 \
    public:                                                                     \
        explicit Class(TComponent* owner = nullptr) : Base(owner, Type) {}      \
        QString ClassName() const override { return QStringLiteral(#Class); }  \
    protected:                                                                  \
        Class(TComponent* owner, TFieldType type) : Base(owner, type) {}        \
    };

class TStringField : public TField {
public:
    explicit TStringField(TComponent* owner = nullptr) : TStringField(owner, ftString) {}
    QString ClassName() const override { return QStringLiteral("TStringField"); }
    // Fixed-width CHAR column (values read without trailing blanks).
    bool FixedChar = false;
protected:
    TStringField(TComponent* owner, TFieldType type) : TField(owner, type) { SetSize(20); }
};
JA_DECLARE_FIELD(TWideStringField, ftWideString, TStringField)
JA_DECLARE_FIELD(TNumericField, ftUnknown, TField)
JA_DECLARE_FIELD(TIntegerField, ftInteger, TNumericField)
JA_DECLARE_FIELD(TSmallintField, ftSmallint, TIntegerField)
JA_DECLARE_FIELD(TWordField, ftWord, TIntegerField)
JA_DECLARE_FIELD(TAutoIncField, ftAutoInc, TIntegerField)
JA_DECLARE_FIELD(TLargeintField, ftLargeint, TNumericField)
JA_DECLARE_FIELD(TFloatField, ftFloat, TNumericField)
JA_DECLARE_FIELD(TCurrencyField, ftCurrency, TFloatField)
JA_DECLARE_FIELD(TBCDField, ftBCD, TNumericField)
JA_DECLARE_FIELD(TFMTBCDField, ftFMTBcd, TNumericField)
JA_DECLARE_FIELD(TBooleanField, ftBoolean, TField)
JA_DECLARE_FIELD(TDateTimeField, ftDateTime, TField)
JA_DECLARE_FIELD(TDateField, ftDate, TDateTimeField)
JA_DECLARE_FIELD(TTimeField, ftTime, TDateTimeField)
JA_DECLARE_FIELD(TSQLTimeStampField, ftTimeStamp, TField)
JA_DECLARE_FIELD(TBinaryField, ftUnknown, TField)
JA_DECLARE_FIELD(TBytesField, ftBytes, TBinaryField)
JA_DECLARE_FIELD(TVarBytesField, ftVarBytes, TBytesField)
JA_DECLARE_FIELD(TBlobField, ftBlob, TField)
JA_DECLARE_FIELD(TMemoField, ftMemo, TBlobField)
JA_DECLARE_FIELD(TGraphicField, ftGraphic, TBlobField)
JA_DECLARE_FIELD(TVariantField, ftVariant, TField)
JA_DECLARE_FIELD(TGuidField, ftGuid, TStringField)
#undef JA_DECLARE_FIELD

// Makes the field class that the class library uses for a type (TStringField
// for ftString and ftFixedChar, TMemoField for ftMemo and ftFmtMemo, ...).
// Types without a field class (cursor, ADT, ...) give null.
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

// The ordered list of a dataset's fields. It does not own the fields (their
// owner component does, or the dataset for default fields); Clear frees them.
class TFields {
public:
    explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
    int Count() const { return int(list_.size()); }
    TField* Fields(int index) const { return list_.at(index); }
    TField* operator[](int index) const { return list_.at(index); }
    // Ignoring case; null when absent.
    TField* FindField(const QString& name) const;
    // Throws EDatabaseError "Field 'X' not found" when absent.
    TField* FieldByName(const QString& name) const;
    int IndexOf(const TField* field) const { return int(list_.indexOf(const_cast<TField*>(field))); }
    // Frees every field of the list.
    void Clear();
    const QList<TField*>& List() const { return list_; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    friend class TField;
    friend class TDataSet;
    void add(TField* field);
    void remove(TField* field);
    TDataSet* dataSet_;
    QList<TField*> list_;
};
