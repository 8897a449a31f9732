#pragma once
// The key generator: makes a user's signature key pair from a pass phrase,
// stores the public key text in the user's PERSONS row and writes the secret
// key text into the user's key token. One instance lives for the whole run.
#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TComponent;
class TEllipticCurve;
class TFormStorage;

class TGenForm : public QDialog {
public:
    explicit TGenForm(QWidget* parent = nullptr);
    ~TGenForm() override;

    QSpinBox* MaskEdit1;          // user number (PERSONS.UID)
    QLineEdit* edtPassPhrase;
    QPlainTextEdit* edtPrivateKey;
    QPlainTextEdit* edtPublicKey;
    QPushButton* BitBtn1;         // "Создать/восстановить"
    QPushButton* BitBtn2;         // "Сохранить"
    QPushButton* BitBtn3;         // "Выход"
    TEllipticCurve* EllipticCurve1;
    TFormStorage* FormStorage1;

    // Shows the window for the user with this number (PERSONS.UID); the
    // pass phrase and keys stay from the previous use.
    void Execute(int userId);
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TComponent> owner_;
    bool placed_ = false;
};

extern TGenForm* GenForm;
