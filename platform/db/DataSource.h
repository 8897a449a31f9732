#pragma once
// TDataSource connects a dataset to data-aware controls and grids. Controls
// attach a TDataLink (subclass it and override the notifications) to a data
// source; the dataset's events reach every link of every source on it.
#include <QList>
#include <functional>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"

class TDataSet;
class TDataSource;
class TField;

using TDataChangeEvent = std::function<void(TDataSource* sender, TField* field)>;
using TDataSourceNotifyEvent = std::function<void(TDataSource* sender)>;

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The source is set, enabled and its dataset open.
    bool Active() const { return active_; }
    // The dataset is in edit or insert state (for this link).
    bool Editing() const { return editing_; }
    bool ReadOnly = false;
    // Puts the dataset in edit state when the source allows it; answers
    // whether it is editing now.
    bool Edit();
    // Tells the link that its control changed the value (UpdateData will be
    // asked for at the next post).
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    void UpdateRecord();

protected:
    // Notifications, all empty by default.
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    // field null: the whole record changed.
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void FocusControl(TField* /*field*/) {}
    // The control writes its pending value into its field.
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TDataSource;
    void dataEvent(TDataEvent event, const void* info);
    void updateState();
    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool modified_ = false;
    bool updating_ = false;
};

// A link that reads the value of one field by name (DataField): what a
// data-aware edit control keeps.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TField* Field() const { return field_; }
    std::function<void()> OnDataChange;   // record or field value changed
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;   // write the control's value now
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void updateField();
    QString fieldName_;
    TField* field_ = nullptr;
};

// Published (streamed) properties: AutoEdit, DataSet, Enabled.
class TDataSource : public TComponent {
    JA_CLASS(TDataSource)
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Data-aware controls may put the dataset in edit state by themselves.
    bool AutoEdit = true;
    TDataSetState State() const;
    // Puts the dataset in edit state when AutoEdit allows it.
    void Edit();
    bool IsLinkedTo(TDataSet* dataSet) const { return dataSet_ == dataSet; }

    // A field changed (field given) or the record/dataset changed (null).
    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnStateChange;
    TDataSourceNotifyEvent OnUpdateData;

    const QList<TDataLink*>& DataLinks() const { return links_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, const void* info);
    void notifyLinks(TDataEvent event, const void* info);
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState lastState_ = dsInactive;
    QList<TDataLink*> links_;
};
