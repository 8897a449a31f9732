/*
 * A two-column property grid built on QTreeWidget. TOIActiveProps holds the rows to show,
 * TOIValueLists owns the pick columns whose Items are the word lists, and TMagOI turns the rows
 * into top-level nodes when ShowProperties is called after AddProperty. A value cell's editor
 * follows the row's reference column: an editable combo for a pick column, a read-only line with a
 * button for the button column, and a plain line edit otherwise. Edits come back through the
 * delegate's setModelData to valueEdited, which stores the text and raises OnEdited only on a
 * change; a dialog row raises OnDlgButtonClick instead.
 */
#include "forms/magOI.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "platform/ui/Guard.h"

// --- TOIActiveProps -------------------------------------------------------------------

void TOIActiveProps::AddItem(const QString& Name, const QVariant& Value, TOIEditKind Kind, TOIColumn* PickColumn) {
    // The row's name, pick column and record go into three parallel lists, and index i of each
    // describes row i. Clear empties all three and DropPickColumn changes entries in place, so the
    // lists stay aligned.
    auto rec = std::make_unique<TPrRec>();
    rec->Value = Value;
    rec->Kind = Kind;
    FItems.push_back(std::move(rec));
    names_.append(Name);
    pickColumns_.append(PickColumn);
}

void TOIActiveProps::Clear() {
    FItems.clear();
    names_.clear();
    pickColumns_.clear();
}

void TOIActiveProps::DropPickColumn(const TOIColumn* column) {
    // Entries are set to null rather than removed, so the rows keep their indexes.
    for (TOIColumn*& pick : pickColumns_)
        if (pick == column) pick = nullptr;
}

// --- TOIValueLists --------------------------------------------------------------------

TOIValueLists::~TOIValueLists() { qDeleteAll(columns_); }

// The returned index is the list's handle: on a fresh object the first call returns 0 and the
// second 1. The pick column is owned here and deleted in Delete or in the destructor.
int TOIValueLists::AddValueList(const QString& Name) {
    names_.append(Name);
    columns_.append(new TOIColumn(TOIColumn::Pick));
    return int(names_.size()) - 1;
}

TOIColumn* TOIValueLists::GetPickColumn(int Index) const {
    return Index >= 0 && Index < columns_.size() ? columns_.at(Index) : nullptr;
}

void TOIValueLists::Delete(int Index) {
    if (Index < 0 || Index >= names_.size()) return;
    // Rows lose the column before it is deleted, so no row keeps a dangling pointer. Removing the
    // entry shifts every later list down by one index, so handles above Index change.
    TOIColumn* column = columns_.takeAt(Index);
    if (FOwner) FOwner->FActiveProps->DropPickColumn(column);
    delete column;
    names_.removeAt(Index);
}

// --- editors of the value column ------------------------------------------------------

namespace {
// The lines between the cells, right and below each.
void paintGridLines(QPainter* p, const QRect& r) {
    // save and restore keep the painter's pen for whatever is drawn afterwards.
    p->save();
    p->setPen(QColor(0xa0, 0xa0, 0xa0));
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
}

// The editor of a dialog row: the value, read-only, and the button.
class DialogEditor : public QWidget {
public:
    DialogEditor(QWidget* parent, const std::function<void()>& click) : QWidget(parent) {
        // The filled background hides the cell text under the editor. The button takes no focus,
        // so keys stay with the line, and the focus proxy passes focus given to the editor on to
        // the line.
        setAutoFillBackground(true);
        text = new QLineEdit(this);
        text->setReadOnly(true);
        text->setFrame(false);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        lay->addWidget(text, 1);
        lay->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, this, Guarded(click));
        setFocusProxy(text);
    }
    QLineEdit* text;
    QToolButton* button;
};
}  // namespace

class TMagOI::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TMagOI* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (index.column() != FValueColumn) return nullptr;
        QWidget* editor = grid_->CreateValueEditor(index.row(), parent);
        // activated is emitted when the user picks an entry, so picking a word commits without
        // leaving the cell. const_cast is needed because createEditor is const while commitData is
        // emitted on the delegate.
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A word picked is a finished edit.
            auto* self = const_cast<Delegate*>(this);
            QObject::connect(combo, &QComboBox::activated, self, Guarded([self, combo] { emit self->commitData(combo); }));
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 for a value the list lacks, which clears the selection;
            // setEditText then shows the value anyway.
            combo->setCurrentIndex(combo->findText(text));
            combo->setEditText(text);
        }
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
        else if (auto* dlg = dynamic_cast<DialogEditor*>(editor)) dlg->text->setText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        // The model argument is unused; valueEdited writes the node and raises OnEdited.
        RunGuarded([&] {
            QString text;
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                text = combo->currentText();
            } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                text = line->text();
            } else {
                return;  // a dialog row changes only through its dialog
            }
            grid_->valueEdited(index.row(), text);
        });
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        paintGridLines(p, option.rect);
    }

private:
    TMagOI* grid_;
};

// The name column is read-only.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning null blocks editing of name cells, even though ShowProperties marks whole rows
    // editable.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        paintGridLines(p, option.rect);
    }
};

// --- TMagOI ---------------------------------------------------------------------------

TMagOI::TMagOI(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("OI"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    headerItem()->setData(FNameColumn, Qt::UserRole, QStringLiteral("cPropertyName"));
    headerItem()->setData(FValueColumn, Qt::UserRole, QStringLiteral("cPropertyValue"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens the editor as soon as a value cell becomes current, without a click.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The inactive-border grey of the grid; the cells draw their own grid
    // lines (a style sheet rule for the cells would paint over the white of
    // the value cells and over the focused cell's highlight).
    setStyleSheet(QStringLiteral("QTreeView { background: #d4d0c8; }"));
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(true);
    header()->resizeSection(FNameColumn, 120);

    // These four objects are owned by the grid and deleted in its destructor. The value lists get
    // the grid so that Delete can reach FActiveProps.
    FTextColumn = new TOIColumn(TOIColumn::Text);
    FButtonColumn = new TOIColumn(TOIColumn::Button);
    FValueLists = new TOIValueLists(this);
    FActiveProps = new TOIActiveProps;
    delegate_ = new Delegate(this);
    setItemDelegateForColumn(FValueColumn, delegate_);
    setItemDelegateForColumn(FNameColumn, new NameDelegate(this));
    QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                     Guarded([this](QTreeWidgetItem* node, QTreeWidgetItem*) { ChangeNode(node); }));
}

TMagOI::~TMagOI() {
    delete FTextColumn;
    delete FButtonColumn;
    delete FActiveProps;
    delete FValueLists;
}

void TMagOI::AddProperty(const QString& Name, const QVariant& Value, TOIEditKind Kind, int ValueList) {
    // A negative or unknown ValueList gives no pick column, and the row then edits as plain text.
    TOIColumn* pick = Kind == ekList && ValueList >= 0 ? FValueLists->GetPickColumn(ValueList) : nullptr;
    FActiveProps->AddItem(Name, Value, Kind, pick);
}

void TMagOI::ShowProperties() {
    // clear() deletes the old nodes. One node per row is created in order, so a node's top-level
    // index equals its row index in FActiveProps, the AbsoluteIndex used below.
    clear();
    for (int i = 0; i < FActiveProps->Count(); ++i) {
        auto* node = new QTreeWidgetItem(this);
        node->setText(FNameColumn, FActiveProps->Strings(i));
        node->setData(FValueColumn, Qt::DisplayRole, FActiveProps->GetValue(i));
        // Value cells get blue text on white; name cells keep the grey of the style sheet.
        node->setForeground(FValueColumn, QColor(0, 0, 128));
        node->setBackground(FValueColumn, Qt::white);
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
}

QString TMagOI::GetPropertyName(int Index) const {
    // An index without a node gives an empty string; the value getter returns an invalid QVariant
    // in the same case.
    const QTreeWidgetItem* node = topLevelItem(Index);
    return node ? node->text(FNameColumn) : QString();
}

QVariant TMagOI::GetPropertyValue(int Index) const {
    const QTreeWidgetItem* node = topLevelItem(Index);
    return node ? node->data(FValueColumn, Qt::DisplayRole) : QVariant();
}

void TMagOI::SetPropertyValue(int Index, const QVariant& Value) {
    if (QTreeWidgetItem* node = topLevelItem(Index)) node->setData(FValueColumn, Qt::DisplayRole, Value);
}

TOIColumn* TMagOI::ValueColumnGetReferenceColumn(int AbsoluteIndex) const {
    if (AbsoluteIndex < 0 || AbsoluteIndex >= FActiveProps->Count()) return nullptr;
    // The kind is stored as a byte, so a value outside the three kinds falls to default and gets
    // no column.
    switch (FActiveProps->GetKind(AbsoluteIndex)) {
        case ekText: return FTextColumn;
        case ekList: return FActiveProps->Objects(AbsoluteIndex);
        case ekDialog: return FButtonColumn;
        default: return nullptr;
    }
}

QWidget* TMagOI::CreateValueEditor(int AbsoluteIndex, QWidget* parent) {
    const TOIColumn* column = ValueColumnGetReferenceColumn(AbsoluteIndex);
    if (column && column->EditorStyle() == TOIColumn::Pick) {
        // A pick row also takes typed text: a name the list lacks, or none
        // at all to clear the value. The words are compared exactly.
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // NoInsert keeps typed text out of the word list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(column->Items);
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
        return combo;
    }
    // The row index is captured when the editor is made, and a click raises OnDlgButtonClick for
    // that row.
    if (column && column->EditorStyle() == TOIColumn::Button)
        return new DialogEditor(parent, [this, AbsoluteIndex] { ButtonColumnClick(AbsoluteIndex); });
    // Text rows, and list rows without a pick column, get a frameless line edit.
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
}

void TMagOI::ButtonColumnClick(int AbsoluteIndex) {
    if (OnDlgButtonClick) OnDlgButtonClick(this, AbsoluteIndex);
}

void TMagOI::ChangeNode(QTreeWidgetItem* node) {
    // The last focused row is kept while the rows are replaced.
    if (node) FFocusedIndex = indexOfTopLevelItem(node);
}

void TMagOI::valueEdited(int AbsoluteIndex, const QString& text) {
    QTreeWidgetItem* node = topLevelItem(AbsoluteIndex);
    // An unchanged text raises nothing. The comparison is by display string, so a stored integer 5
    // and a typed "5" count as equal. The node is written before OnEdited, so a handler reading
    // GetPropertyValue sees the new text, which is now a QString.
    if (!node || node->data(FValueColumn, Qt::DisplayRole).toString() == text) return;
    node->setData(FValueColumn, Qt::DisplayRole, text);
    if (OnEdited) OnEdited(this, AbsoluteIndex);
}
