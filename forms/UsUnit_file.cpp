/*
 * Converts forms to and from .frm text. Saving turns the component stream into text and writes it
 * through QSaveFile. Loading reads the text, turns it back into binary, reads the component tree
 * and keeps it only when the root is a TUForm. Both directions use the kMaxFormFile limit, so a
 * file that saving accepts is never too large to load.
 */
#include <QFile>
#include <QSaveFile>

#include "forms/UsUnit.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "platform/classes/StreamValue.h"

void SaveFormFile(TUForm* form, const QString& fileName) {
    const QByteArray text = ObjectBinaryToText(WriteComponent(form));
    if (text.size() > kMaxFormFile)
        throw EWriteError(QStringLiteral("Форма не сохранена в файл \"%1\": в нем было бы больше %2 байт, "
                                         "а файл больше этого не открывается.")
                              .arg(fileName)
                              .arg(kMaxFormFile));
    // Replaced only once complete: a failed write keeps the old file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EWriteError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

std::unique_ptr<TUForm> LoadFormFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.size() > kMaxFormFile) throw EReadError(QStringLiteral("Form file \"%1\" is too large").arg(fileName));
    // Reading one byte past the limit catches a file that grew after the size check or reports no
    // size.
    const QByteArray text = file.read(kMaxFormFile + 1);
    if (text.size() > kMaxFormFile) throw EReadError(QStringLiteral("Form file \"%1\" is too large").arg(fileName));
    std::unique_ptr<TComponent> root = ReadComponent(ObjectTextToBinary(text));
    auto* form = dynamic_cast<TUForm*>(root.get());
    if (!form) throw EInvalidStreamFormat();
    // The unique_ptr held the root until here, so a root of another class is freed by the throw
    // above.
    root.release();
    return std::unique_ptr<TUForm>(form);
}
