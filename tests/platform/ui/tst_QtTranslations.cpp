// Qt's own dialogs in Russian: the translations are found where Qt keeps
// them and take effect in Qt's widgets; without them nothing is said and
// Qt stays in English.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <algorithm>

#include "platform/ui/QtTranslations.h"

namespace {
// Collects every Qt log message while keepMessage is installed, so the missing-translations test
// can check that none was written.
QStringList messages;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; }

// The translator is taken out again, so the other tests see Qt as it was.
struct Installed {
    // The default empty folder is passed on to InstallQtTranslations as it is; the first test
    // relies on it to find Qt's own translations folder.
    explicit Installed(const QString& folder = QString())
        : translator(InstallQtTranslations(*QCoreApplication::instance(), folder)) {}
    ~Installed() {
        // InstallQtTranslations returns null when nothing was loaded, and then there is nothing to
        // take out.
        if (!translator) return;
        // Taken out of the application and then freed, so cancelText calls after the scope see
        // Qt's English texts again.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QTranslator* translator;
};

// True if any character is in the Cyrillic script, so a check passes for any Russian wording
// rather than one exact phrase.
bool hasCyrillic(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Builds a throwaway button box and reads its Cancel text without the mnemonic '&', so it shows
// which translation is in effect at that moment.
QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
}
}  // namespace

TEST(QtTranslations, QtDialogsSpeakRussianWhenInstalled) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without Qt's qtbase_ru.qm in that folder, the test is skipped rather than failed.
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "Qt's translations are not installed in " << folder.toStdString() << " (scripts/setup adds them)";
    // Qt must start in English, so the Russian result below can only come from this translator.
    ASSERT_EQ(cancelText(), QStringLiteral("Cancel"));
    {
        Installed installed;
        ASSERT_NE(installed.translator, nullptr);
        EXPECT_EQ(installed.translator->parent(), QCoreApplication::instance());
        // Texts of the file and colour dialogs and of the standard buttons.
        const struct { const char* context; const char* text; } cases[] = {
            {"QFileDialog", "Look in:"}, {"QFileDialog", "File &name:"}, {"QColorDialog", "Select Color"},
            {"QFontDialog", "Select Font"}, {"QPlatformTheme", "Cancel"},
        };
        for (const auto& c : cases) {
            // Looked up under the same contexts Qt's dialogs and platform theme use; any Cyrillic
            // character counts as translated.
            const QString t = QCoreApplication::translate(c.context, c.text);
            EXPECT_TRUE(hasCyrillic(t)) << c.context << " " << c.text << ": " << t.toStdString();
        }
        EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
        // A colour dialog built while the translator is installed should take a Russian title.
        QColorDialog dialog;
        EXPECT_TRUE(hasCyrillic(dialog.windowTitle())) << dialog.windowTitle().toStdString();
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(QtTranslations, MissingTranslationsAreQuiet) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    messages.clear();
    // Qt's messages go to keepMessage until the previous handler is put back after the scope.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        Installed installed(empty.path());
        // The empty folder holds no translations, so nothing is installed and Qt stays in English.
        EXPECT_EQ(installed.translator, nullptr);
        EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // No translator is left behind as a child of the application.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
}
