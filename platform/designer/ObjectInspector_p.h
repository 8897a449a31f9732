#pragma once
// Inside the extended object inspector: a row's address and its editors.
#include <QStyledItemDelegate>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/designer/ObjectInspector.h"

// A row: a property of the inspected object or of an object below it, an
// element of a set, or an item of a collection. Rows are found again from
// the inspected object through the rows above them (steps), never by
// pointer, so they survive the objects being replaced.
struct TObjectInspector::Row {
    std::vector<int> steps;  // indices of the rows from the top down; the last is this row (or its set)
    const TPropInfo* prop = nullptr;
    int bit = -1;   // a set element: its identifier's position
    int item = -1;  // a collection item: its position
    QString name;
    QString path;

    bool isProperty() const { return bit < 0 && item < 0; }
    bool isColor() const { return isProperty() && prop->Kind == TPropKind::IdentInteger && prop->IdentMap == &ColorIdents(); }
    bool isObjectOf(const char* cls) const {
        return isProperty() && prop->Kind == TPropKind::Object && prop->ObjectClass &&
               prop->ObjectClass->InheritsFrom(QString::fromLatin1(cls));
    }
    // Takes typed or picked text.
    bool editable() const {
        if (bit >= 0) return true;
        if (!isProperty()) return false;
        switch (prop->Kind) {
        case TPropKind::Integer: case TPropKind::IdentInteger: case TPropKind::Enumeration:
        case TPropKind::Boolean: case TPropKind::Float: case TPropKind::Char: case TPropKind::String:
        case TPropKind::Component: return true;
        default: return hasDialog();
        }
    }
    bool hasDialog() const {
        return isColor() || (isProperty() && prop->Kind == TPropKind::Strings) || isObjectOf("TFont") ||
               isObjectOf("TPicture");
    }
};

class TObjectInspector::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TObjectInspector* inspector) : QStyledItemDelegate(inspector), oi_(inspector) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    TObjectInspector* oi_;
};
