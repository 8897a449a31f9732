#pragma once
// The property grid of the inspector's simple mode: a name column and a
// value column whose editor is chosen per row (plain text, a drop-down list
// of fixed words, or a button that asks the owner for a dialog). Rows are
// not bound to any object: fillers add names and values, appliers read the
// edited values back, and rows are told apart by position and name.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QStyledItemDelegate;
class TMagOI;

// The editor of a row, stored as a byte.
enum TOIEditKind : unsigned char { ekText = 0, ekList = 1, ekDialog = 2 };

// An editor column of the grid: the hidden column whose editor serves the
// value cells of some rows (a text editor, a button, or a pick list).
class TOIColumn {
public:
    enum Style { Text, Button, Pick };
    explicit TOIColumn(Style style) : style_(style) {}
    Style EditorStyle() const { return style_; }
    bool Visible = false;
    // A pick column's words.
    QStringList Items;

private:
    Style style_;
};

// One shown row's data.
struct TPrRec {
    QVariant Value;
    unsigned char Kind = ekText;
};

// The rows in display order: the name, the drop-down column (or null) and
// the record of each.
class TOIActiveProps {
public:
    TOIActiveProps() = default;
    void AddItem(const QString& Name, const QVariant& Value, TOIEditKind Kind, TOIColumn* PickColumn);
    int Count() const { return int(names_.size()); }
    QString Strings(int Index) const { return names_.at(Index); }
    TOIColumn* Objects(int Index) const { return pickColumns_.at(Index); }
    unsigned char GetKind(int Index) const { return FItems.at(Index)->Kind; }
    QVariant GetValue(int Index) const { return FItems.at(Index)->Value; }
    void Clear();
    // Rows that drop down the given column lose it (it is being released):
    // their value cells fall back to the value column's own editor.
    void DropPickColumn(const TOIColumn* column);

    std::vector<std::unique_ptr<TPrRec>> FItems;

private:
    QStringList names_;
    QList<TOIColumn*> pickColumns_;
};

// The named word lists that drop-down rows offer; each list is a hidden
// pick column of the grid whose Items are the words.
class TOIValueLists {
public:
    explicit TOIValueLists(TMagOI* owner) : FOwner(owner), FTreeList(owner) {}
    ~TOIValueLists();
    TOIValueLists(const TOIValueLists&) = delete;
    TOIValueLists& operator=(const TOIValueLists&) = delete;

    int AddValueList(const QString& Name);
    TOIColumn* GetPickColumn(int Index) const;
    // Releases the list's pick column, then removes the entry; shown rows
    // that dropped it down keep their values with a plain editor.
    void Delete(int Index);
    int Count() const { return int(names_.size()); }
    QString Strings(int Index) const { return names_.at(Index); }
    int IndexOf(const QString& Name) const { return names_.indexOf(Name); }

    TMagOI* FOwner;
    TMagOI* FTreeList;

private:
    QStringList names_;
    QList<TOIColumn*> columns_;
};

class TMagOI : public QTreeWidget {
public:
    explicit TMagOI(QWidget* parent = nullptr);
    ~TMagOI() override;

    // Appends a row; its drop-down column is value list ValueList's pick
    // column for an ekList row with ValueList >= 0, else none. Nothing is
    // shown until ShowProperties.
    void AddProperty(const QString& Name, const QVariant& Value, TOIEditKind Kind, int ValueList);
    // Replaces the grid's nodes by one node per row of FActiveProps.
    void ShowProperties();
    QString GetPropertyName(int Index) const;
    QVariant GetPropertyValue(int Index) const;
    void SetPropertyValue(int Index, const QVariant& Value);

    // The editor column of a value cell: the text column for ekText, the
    // row's pick column for ekList (null: the value column's own editor),
    // the button column for ekDialog; null without a row.
    TOIColumn* ValueColumnGetReferenceColumn(int AbsoluteIndex) const;
    // The hidden button column's click: raises OnDlgButtonClick.
    void ButtonColumnClick(int AbsoluteIndex);

    // Raised when the button of an ekDialog row is pressed.
    std::function<void(TMagOI* Sender, int AbsoluteIndex)> OnDlgButtonClick;
    // Raised when a value cell has been edited to a new value.
    std::function<void(TMagOI* Sender, int AbsoluteIndex)> OnEdited;

    TOIValueLists* FValueLists;
    TOIColumn* FTextColumn;
    TOIColumn* FButtonColumn;
    TOIActiveProps* FActiveProps;
    int FFocusedIndex = -1;
    static constexpr int FNameColumn = 0;   // "cPropertyName"
    static constexpr int FValueColumn = 1;  // "cPropertyValue"

    // The editor the value cell of a row opens (for a look from outside).
    QWidget* CreateValueEditor(int AbsoluteIndex, QWidget* parent);

private:
    class Delegate;
    void ChangeNode(QTreeWidgetItem* node);
    void valueEdited(int AbsoluteIndex, const QString& text);

    Delegate* delegate_;
};
