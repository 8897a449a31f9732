#include "platform/ui/SqlMemo.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>

TSqlMemo::TSqlMemo(QWidget* parent) : QsciScintilla(parent) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // The editor sizes its styles' fonts in points only (a font given in
    // pixels comes out at its smallest), so the 13 pixels go as points.
    font.setPointSizeF(13.0 * 72.0 / qMax(1, logicalDpiY()));
    auto* lexer = new QsciLexerSQL(this);
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);  // every style in the one font; colours tell the words apart
    setLexer(lexer);
    setFont(font);
    setUtf8(true);
    setTabWidth(8);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setMarginWidth(1, 0);
    setWrapMode(QsciScintilla::WrapNone);
    // The editor's own Ctrl+L (cut the line) would take the window's
    // "connect/disconnect" key and cut the user's statement instead.
    const int ctrlL = QKeyCombination(Qt::CTRL | Qt::Key_L).toCombined();
    for (QsciCommand* c : standardCommands()->commands()) {
        if (c->key() == ctrlL) c->setKey(0);
        if (c->alternateKey() == ctrlL) c->setAlternateKey(0);
    }
}
