#pragma once
// The property inspector of the form designer: a tool window with a list
// of the designed form's components over two tabs, the simple grid of
// Russian rows ("Простой") and the extended inspector of every published
// property ("Расширенный"). Closing it only hides it.
#include <QWidget>

class QComboBox;
class QTabWidget;
class TComponent;
class TObjectInspector;
class TUForm;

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
    TObjectInspector* DreamOI;

    // Lists Form and its components in ComboBox1 and shows the form's rows.
    void LoadForm(TUForm* Form);

    // Appends an entry Name + separator + ClassName for the component and
    // follows it: a destroyed component loses its entry. The designer uses
    // ": " for an inserted control, the columns editor ":  " for a column.
    int AddComponentEntry(TComponent* component, const QString& separator);
    // The component of entry i, or null.
    TComponent* EntryComponent(int i) const;
    // The entry of a component (by the object itself), or -1.
    int IndexOfComponent(const TComponent* component) const;

    TUForm* FForm = nullptr;

private:
    class Tracker;
    void componentDestroyed(TComponent* component);

    Tracker* tracker_;
};

extern ToiForm* oiForm;
