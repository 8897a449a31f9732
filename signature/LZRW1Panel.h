#pragma once
// The visible side of the compression component: a flat panel whose text is
// the component's caption, repainted at once while an operation runs.
#include <QFrame>

class QLabel;
class Tlzrw1;

class TLZRW1Panel : public QFrame {
    Q_OBJECT
public:
    // Binds to the component (not owned) and keeps its Visible in step.
    explicit TLZRW1Panel(Tlzrw1* component, QWidget* parent = nullptr);
    ~TLZRW1Panel() override;

    Tlzrw1* Component() const { return component_; }
    void setVisible(bool visible) override;
    // Shows the component's current caption.
    void Refresh();

private:
    Tlzrw1* component_;
    QLabel* label_;
};
