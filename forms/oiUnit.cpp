#include "forms/oiUnit.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "platform/designer/ObjectInspector.h"

ToiForm* oiForm = nullptr;

// Receives the free notification of every listed component, so a component
// destroyed anywhere leaves the list at once.
class ToiForm::Tracker : public TComponent {
public:
    explicit Tracker(ToiForm* form) : form_(form) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove) form_->componentDestroyed(component);
    }

private:
    ToiForm* form_;
};

ToiForm::ToiForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), tracker_(new Tracker(this)) {
    oiForm = this;
    setObjectName(QStringLiteral("oiForm"));
    setWindowTitle(QStringLiteral("Редактор свойств"));
    Panel1 = new QWidget(this);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(false);
    auto* top = new QVBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ComboBox1);
    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Простой"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Расширенный"));
    DreamOI = new TObjectInspector(TabSheet2);
    auto* l2 = new QVBoxLayout(TabSheet2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->addWidget(DreamOI);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Panel1);
    lay->addWidget(PageControl1, 1);
    PageControl1->setCurrentWidget(TabSheet2);
    resize(260, 480);
}

ToiForm::~ToiForm() {
    delete tracker_;
    if (oiForm == this) oiForm = nullptr;
}

int ToiForm::AddComponentEntry(TComponent* component, const QString& separator) {
    if (!component) return -1;
    tracker_->FreeNotification(component);
    ComboBox1->addItem(component->Name() + separator + component->ClassName(),
                       QVariant::fromValue(reinterpret_cast<quintptr>(component)));
    return ComboBox1->count() - 1;
}

TComponent* ToiForm::EntryComponent(int i) const {
    if (i < 0 || i >= ComboBox1->count()) return nullptr;
    return reinterpret_cast<TComponent*>(ComboBox1->itemData(i).value<quintptr>());
}

int ToiForm::IndexOfComponent(const TComponent* component) const {
    if (!component) return -1;
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (EntryComponent(i) == component) return i;
    return -1;
}

void ToiForm::componentDestroyed(TComponent* component) {
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (EntryComponent(i) == component) ComboBox1->removeItem(i);
    if (component == FForm) FForm = nullptr;
}

void ToiForm::LoadForm(TUForm* Form) {
    FForm = Form;
    for (int i = 0; i < ComboBox1->count(); ++i) tracker_->RemoveFreeNotification(EntryComponent(i));
    ComboBox1->clear();
    if (!Form) return;
    AddComponentEntry(Form, QStringLiteral(": "));
    for (TComponent* c : Form->ComponentList()) AddComponentEntry(c, QStringLiteral(":  "));
    ComboBox1->setCurrentIndex(0);
    ShowFormProperties(Form);
}
