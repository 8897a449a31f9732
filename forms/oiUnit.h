#pragma once
// The property inspector of the form designer: a tool window with a list
// of the designed form's components over two tabs, the simple grid of
// Russian rows ("Простой") and the extended inspector of every published
// property ("Расширенный"). It owns the value lists of the simple grid's
// drop-down rows and fills the journal-field lists from the journal's
// query. Closing it only hides it.
#include <QWidget>
#include <functional>

class QComboBox;
class QFontDialog;
class QTabWidget;
class TComponent;
class TFont;
class TFormStorage;
class TMagOI;
class TObjectInspector;
class TPersistent;
class TUForm;
class TdxTreeListNode;

class ToiForm : public QWidget {
public:
    explicit ToiForm(QWidget* parent = nullptr);
    ~ToiForm() override;

    QWidget* Panel1;
    // Entries: text "Name: ClassName" (or with two blanks), the component
    // as item data (see EntryComponent).
    QComboBox* ComboBox1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Простой"
    QWidget* TabSheet2;  // "Расширенный"
    TMagOI* OI;
    TObjectInspector* DreamOI;
    QFontDialog* FontDialog1;
    TFormStorage* FormStorage1;

    // Lists Form and its components, shows the form's rows and refills the
    // journal-field lists from the designed journal (the designer's own).
    void LoadForm(TUForm* Form);
    // Creates the 18 value lists of the simple grid (once, at creation).
    void IniValuesList();

    // Appends an entry Name + separator + ClassName for the component and
    // follows it: a destroyed component loses its entry. The designer uses
    // ": " for an inserted control, the columns editor ":  " for a column.
    int AddComponentEntry(TComponent* component, const QString& separator);
    // The component of entry i, or null.
    TComponent* EntryComponent(int i) const;
    // The entry of a component (by the object itself), or -1.
    int IndexOfComponent(const TComponent* component) const;
    // Puts each entry's text right after its component was renamed.
    void RefreshEntries();
    // The designed form changed on the surface (moved, undone): the list,
    // the extended tab and the simple rows show it again. Skipped while an
    // edit of the inspector itself is being recorded.
    void DesignChanged();

    // Handlers.
    void ComboBox1Change();
    void PageControl1Change();
    void OIEdited(TMagOI* Sender, int AbsoluteIndex);
    void OIDlgButtonClick(TMagOI* Sender, int AbsoluteIndex);
    void FormResize();

    // Runs the font dialog on a font; true on OK with the font changed.
    // Tests replace RunFontDialog.
    bool EditFont(TFont& font);
    std::function<bool(QFontDialog&)> RunFontDialog;

    TUForm* FForm = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Tracker;
    void componentDestroyed(TComponent* component);
    void fillJournalFields();
    // The journal whose fields the lists offer: the designer's own.
    TdxTreeListNode* designedJournal() const;
    // The designer's side: an edit of a component as one undo step that
    // marks the designed form modified.
    void designModify(TComponent* target, const std::function<void()>& change);
    void markModified();

    // The rows of what the designer inspects, or of the chosen entry
    // without a designer; Modified as ShowControlProperties sets it.
    void showSimpleRows(bool& Modified);

    Tracker* tracker_;
    bool editing_ = false;
};

// Fills the designer's inspector hooks (InspectorLink) with this window:
// the designer creates, shows and releases oiForm and keeps it in step.
void JoinInspectorToDesigner();

// The journal-field lists' positions among the value lists.
enum TOIValueList {
    vlAlign = 0, vlFields = 1, vlBoolean = 2, vlBevel = 3, vlShape = 4, vlStyle = 5, vlDBImage = 6, vlRefs = 7,
    vlRefFields = 8, vlNavButton = 9, vlEQFields = 10, vlSummaryType = 11, vlSummaryFields = 12,
    vlColumnType = 13, vlBorderStyle = 14, vlButtonStyle = 15, vlColumns = 16, vlSummaryGroups = 17
};

extern ToiForm* oiForm;
