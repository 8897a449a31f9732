#pragma once
// String lists as the class library has them: lines with an optional object
// each, "name=value" lines, the Text/CommaText/DelimitedText forms, and the
// stream form "Lines.Strings = ( ... )".
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/classes/Persistent.h"

class EStringListError : public Exception { public: using Exception::Exception; };

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
    JA_CLASS(TStrings)
public:
    TStrings() = default;

    int Count() const { return int(items_.size()); }
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    virtual void Put(int index, const QString& s);
    // Objects are not owned; a list only carries them beside the lines.
    void* Objects(int index) const;
    void PutObject(int index, void* object);

    virtual int Add(const QString& s);
    int AddObject(const QString& s, void* object);
    void AddStrings(const TStrings& other);
    void AddStrings(const QStringList& lines);
    virtual void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, void* object);
    virtual void Delete(int index);
    virtual void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    virtual int IndexOf(const QString& s) const;
    int IndexOfObject(void* object) const;

    // "name=value": Names(i) is the text before the first "=" (empty without
    // one); names compare ignoring case; setting an empty value deletes the
    // line, setting a new name appends "name=value".
    QString Names(int index) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;

    // Every line followed by CR LF; set: split at CR LF, CR or LF.
    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter = u',';
    QChar QuoteChar = u'"';

    QStringList ToStringList() const;
    bool Equals(const TStrings& other) const;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Called after every change outside BeginUpdate/EndUpdate; the ui layer
    // hooks this to keep a widget's lines in step.
    std::function<void(TStrings*)> OnChange;

    void Assign(const TPersistent* source) override;

protected:
    void AssignTo(TPersistent* dest) const override;
    virtual void Changed();
    void checkIndex(int index, bool allowEnd = false) const;
    virtual bool SameText(const QString& a, const QString& b) const;

    struct Item {
        QString text;
        void* object = nullptr;
    };
    QList<Item> items_;

private:
    int updateCount_ = 0;
    bool pendingChange_ = false;
};

class TStringList : public TStrings {
    JA_CLASS(TStringList)
public:
    TStringList() = default;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = TDuplicates::dupIgnore;
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);

    int Add(const QString& s) override;
    void Insert(int index, const QString& s) override;
    void Put(int index, const QString& s) override;
    int IndexOf(const QString& s) const override;
    // Binary search of a sorted list: true and the index when found, else
    // false and the index where it would go.
    bool Find(const QString& s, int& index) const;
    void Sort();

protected:
    bool SameText(const QString& a, const QString& b) const override;
    int compare(const QString& a, const QString& b) const;

private:
    bool sorted_ = false;
    bool caseSensitive_ = false;
};
