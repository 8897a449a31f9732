#include "platform/ui/SqlMemo.h"

#include <Qsci/qscilexersql.h>

TSqlMemo::TSqlMemo(QWidget* parent) : QsciScintilla(parent) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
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
}
