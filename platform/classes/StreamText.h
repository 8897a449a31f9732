#pragma once
// The text form of component streams (".frm" files, the designer's
// clipboard): "object Name: TClass", one property per line, nested blocks,
// "end". Written as the Free Pascal Classes unit writes it (strings quoted,
// every byte outside printable ASCII as #nnn, so the text is pure ASCII);
// read in that form and in the class library's (long strings joined with
// "+", raw code page 1251 bytes inside quotes, "$" hexadecimal numbers).
#include <QByteArray>

#include "platform/classes/StreamValue.h"

QByteArray ObjectToText(const TStreamObject& root);
// Raises EParserError ("... on line N") for text that is not a component.
TStreamObject ObjectFromText(const QByteArray& text);

// Several objects one after another (the designer's clipboard). An empty
// or blank text gives none.
QByteArray ObjectListToText(const std::vector<TStreamObject>& objects);
std::vector<TStreamObject> ObjectListFromText(const QByteArray& text);

// The class library's converters: binary stream <-> text form.
QByteArray ObjectBinaryToText(const QByteArray& binary);
QByteArray ObjectTextToBinary(const QByteArray& text);
