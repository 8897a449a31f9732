#pragma once
// Field definitions: the columns a dataset's source offers (name, type,
// size). Fields are made from them, by default when a dataset opens without
// persistent fields, or on request (CreateField) to make persistent fields.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/DBTypes.h"

class TComponent;
class TDataSet;
class TField;

class TFieldDef {
public:
    TFieldDef(QString name, TFieldType type, int size, bool required, int fieldNo)
        : Name(std::move(name)), DataType(type), Size(size), Required(required), FieldNo(fieldNo) {}
    QString Name;
    TFieldType DataType;
    int Size;
    bool Required;
    int FieldNo;                    // position from 1
    int Precision = 0;
    bool InternalCalcField = false;
    bool FixedChar = false;         // CHAR(n): read without trailing blanks
    QString DisplayName() const { return Name; }
    // Makes a data field of this definition on the dataset, owned by owner
    // (the dataset when null). The dataset must be closed.
    TField* CreateField(TComponent* owner, TDataSet* dataSet) const;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
    int Count() const { return int(defs_.size()); }
    const TFieldDef& Items(int index) const { return *defs_.at(index); }
    const TFieldDef& operator[](int index) const { return *defs_.at(index); }
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    // Ignoring case; -1 / null when absent.
    int IndexOf(const QString& name) const;
    const TFieldDef* Find(const QString& name) const;
    void Clear() { defs_.clear(); updated_ = false; }
    // Asks the dataset to read its definitions when they are not current.
    void Update();
    bool Updated() const { return updated_; }
    void SetUpdated(bool updated) { updated_ = updated; }

private:
    TDataSet* dataSet_;
    std::vector<std::unique_ptr<TFieldDef>> defs_;
    bool updated_ = false;
};
