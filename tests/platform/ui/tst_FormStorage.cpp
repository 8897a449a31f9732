// Form storage: placement and named properties saved when a window is hidden
// or closed, restored when it is shown, and never read from a window whose
// own part is already destroyed.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "platform/core/Settings.h"
#include "platform/ui/FormStorage.h"

namespace {
const QString kKey = QStringLiteral("Software\\Test\\FormStorage");

// A window whose stored property reads one of its own members, as the tool's
// windows read their grids' column widths.
class TStoredWindow : public QWidget {
public:
    explicit TStoredWindow(bool* readAfterDestruction) : gone_(readAfterDestruction) {
        Storage = new TFormStorage(this, kKey, QStringLiteral("TStoredWindow"));
        Storage->AddProperty(QStringLiteral("Width"), [this] {
            if (!width_) *gone_ = true;
            return width_ ? *width_ : -1;
        }, [this](const QVariant& v) { *width_ = v.toInt(); });
    }
    ~TStoredWindow() override { width_.reset(); }
    TFormStorage* Storage;
    int Width() const { return *width_; }
    void SetWidth(int w) { *width_ = w; }

private:
    bool* gone_;
    std::unique_ptr<int> width_ = std::make_unique<int>(10);
};

// A further class: the storage, made in the base's constructor, still saves.
class TDerivedStoredWindow : public TStoredWindow {
public:
    using TStoredWindow::TStoredWindow;
};

class FormStorage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SettingsStore::SetFileName(dir_.filePath(QStringLiteral("registry.ini")));
    }
    void TearDown() override { SettingsStore::SetFileName(QString()); }
    QTemporaryDir dir_;
};
}  // namespace

TEST_F(FormStorage, HidingSavesAndShowingRestores) {
    bool readAfterDestruction = false;
    for (const bool derived : {false, true}) {
        SettingsStore::Write(kKey + QStringLiteral("\\TStoredWindow"), QStringLiteral("Width"), 10);
        std::unique_ptr<TStoredWindow> w(derived ? new TDerivedStoredWindow(&readAfterDestruction)
                                                 : new TStoredWindow(&readAfterDestruction));
        w->show();
        w->SetWidth(derived ? 42 : 41);
        w->hide();
        EXPECT_EQ(SettingsStore::Read(kKey + QStringLiteral("\\TStoredWindow"), QStringLiteral("Width")).toInt(),
                  derived ? 42 : 41);
        TStoredWindow again(&readAfterDestruction);
        again.show();
        EXPECT_EQ(again.Width(), derived ? 42 : 41);
        again.close();
    }
    EXPECT_FALSE(readAfterDestruction);
}

TEST_F(FormStorage, AWindowDestroyedWhileShownIsNotReadAfterItsOwnPartIsGone) {
    bool readAfterDestruction = false;
    for (const bool derived : {false, true}) {
        auto* w = derived ? new TDerivedStoredWindow(&readAfterDestruction) : new TStoredWindow(&readAfterDestruction);
        w->show();
        ASSERT_TRUE(w->isVisible());
        delete w;
    }
    EXPECT_FALSE(readAfterDestruction);
}
