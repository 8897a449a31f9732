#pragma once
// The extended object inspector: every published property of one object
// (events aside) from the component model's property tables, in named
// groups, each group sorted by name. Each property kind has its in-place
// editor: text for integers, floats, characters and strings; a list for
// enumerations, Booleans, identifier integers and component references;
// nested check boxes for sets; a dialog for colours, fonts, string lists
// and pictures; expandable rows for nested objects and collections.
//
// Every value is written through the property tables, so the designed form
// and its stored stream change together. Each edit runs through OnModify
// (the design surface makes it one undo step) and then raises OnModified.
// A value the property cannot take is refused with a message and the row
// shows the old value again. A component being inspected is followed by
// free notification: when it is destroyed the inspector lets go of it.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Graphics.h"

class QFont;
class QTreeWidget;
class QTreeWidgetItem;
class TComponent;
class TFont;
class TPersistent;
class TPicture;
class TPropInfo;

class TObjectInspector : public QWidget {
public:
    explicit TObjectInspector(QWidget* parent = nullptr);
    ~TObjectInspector() override;

    // The inspected object, or null. A collection item is followed through
    // the component owning its collection; any other object that is not a
    // component must outlive its inspection.
    TPersistent* Object() const { return object_; }
    void SetObject(TPersistent* object);
    // Reads every shown value again (after the object changed elsewhere).
    void Refresh();

    // Runs an edit of the inspected component (change writes the value);
    // the design surface records it as one undo step. For a collection item
    // (a grid's band) target is the component that owns the collection.
    // Default: runs it.
    std::function<void(TComponent* target, const std::function<void()>& change)> OnModify;
    // After every accepted edit.
    std::function<void()> OnModified;
    // The dialogs of the dialog rows; true on OK with the value changed in
    // place. Defaults: the system colour and font dialogs, a plain list
    // editor; pictures have no default (the row's button does nothing).
    std::function<bool(TColor& color)> EditColor;
    std::function<bool(TFont& font)> EditFont;
    std::function<bool(QStringList& lines)> EditStrings;
    std::function<bool(TPicture& picture)> EditPicture;

    // Rows are addressed by a dotted path of property names from the
    // inspected object: "Caption", "Font.Name", "Anchors.akRight" (a set
    // element), "Columns.0.Width" (a collection item by position).
    QTreeWidget* Tree() const { return tree_; }
    QTreeWidgetItem* FindRow(const QString& path) const;
    QStringList Groups() const;                       // shown group captions
    QStringList GroupProperties(const QString& group) const;
    QString RowText(const QString& path) const;
    // Takes a value typed or picked in a row's editor (a set element takes
    // "True"/"False"); false when refused (with a message) or not editable.
    bool SetRowText(const QString& path, const QString& text);
    // Presses the dialog button of a row; true when the dialog changed it.
    bool ExecuteRowDialog(const QString& path);
    // The editor a row's value cell opens (null: read-only row).
    QWidget* CreateRowEditor(const QString& path, QWidget* parent);

    // The group a property is shown in ("Разное" for any property the table
    // of groups does not name).
    static QString GroupOf(const QString& propertyName);

protected:
    // The object may have changed on the surface (moved, undone) meanwhile.
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    struct Row;
    class Delegate;
    class Tracker;
    friend class Delegate;

    void rebuild();
    void updateValues();
    void addRows(QTreeWidgetItem* parent, const TPersistent* obj, const std::vector<int>& parentRow, int depth);
    void addPropertyRow(QTreeWidgetItem* parent, const TPersistent* obj, const TPropInfo* p,
                        const std::vector<int>& parentRow, int depth);
    QTreeWidgetItem* newRow(QTreeWidgetItem* parent, Row row);
    Row* rowOf(const QTreeWidgetItem* item) const;
    TPersistent* resolveOwner(const Row& row) const;
    QString valueText(const Row& row) const;
    bool applyText(Row& row, const QString& text);
    // The steps of applyText, by the property's kind; false when refused.
    bool applyBit(const Row& row, TPersistent* owner, const QString& text);
    bool applyOrdinal(const Row& row, TPersistent* owner, const QString& text);
    bool applyFloat(const Row& row, TPersistent* owner, const QString& text);
    bool applyString(const Row& row, TPersistent* owner, const QString& text);
    bool applyComponent(const Row& row, TPersistent* owner, const QString& text);
    bool refuseText(const Row& row, const QString& text, const QString& why);
    std::function<void()> setOrdinal(const QString& path, qint64 v);
    bool applyDialog(Row& row);
    bool modify(const std::function<void()>& change);
    void refuse(const QString& message);
    void objectDestroyed();
    QWidget* createEditor(Row& row, QWidget* parent);
    QStringList componentNames() const;

    // A collection item (a grid's band) is found again by its place below
    // the component owning it, since undo re-reads collections anew.
    void followItem();

    TPersistent* object_ = nullptr;
    TComponent* itemOwner_ = nullptr;                   // followed by tracker_
    std::vector<std::pair<QString, int>> itemPath_;     // collection property and index, from itemOwner_ down
    const TPersistent* built_ = nullptr;  // the object the rows were last built for (never read through)
    std::unique_ptr<Tracker> tracker_;
    QTreeWidget* tree_;
    std::vector<std::unique_ptr<Row>> rows_;
    bool rebuilding_ = false;
    bool applying_ = false;
};

// The component an object belongs to: itself, or for a collection item
// (a grid's band, a summary item) the component owning the collection.
TComponent* OwningComponent(TPersistent* object);

// Takes a font chosen in a font dialog: name, size and style (the colour
// and character set stay).
void AssignQFont(TFont& font, const QFont& q);
