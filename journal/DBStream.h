#pragma once
// Stored forms and reports in USERFORMS: any stream of bytes kept as one
// Base64 text cut into rows of at most 32767 characters, numbered by SEQID
// from 1. Kinds (RTYPE): 1 edit form, 2 list form (FORMNAME " "), 3 report.
#include <QByteArray>
#include <QString>
#include <memory>

class TComponent;

// The class library's memory stream, reduced to what stored forms need:
// the bytes, a position, and the two database operations.
class TDBStream {
public:
    TDBStream() = default;
    explicit TDBStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

    const QByteArray& Bytes() const { return bytes_; }
    void SetBytes(const QByteArray& bytes) { bytes_ = bytes; position_ = 0; }
    qint64 Size() const { return bytes_.size(); }
    qint64 Position() const { return position_; }
    void SetPosition(qint64 position) { position_ = qBound<qint64>(0, position, bytes_.size()); }
    void Clear() { bytes_.clear(); position_ = 0; }
    // Writes at the position, growing the stream; reads up to count bytes.
    void Write(const QByteArray& data);
    QByteArray Read(qint64 count);

    // Replaces the stored item with the whole stream, in one transaction:
    // a failure leaves the item that was stored before untouched. An empty
    // stream removes the item. A stream whose text LoadFromDB would refuse
    // (beyond kMaxStoredText) raises EWriteError and stores nothing.
    void SaveToDB(const QString& fullPath, const QString& formName, int rType) const;
    // Fills the stream from the stored item (a blank name reads " ") and
    // leaves the position at 0; without rows the stream stays as it was.
    // Raises EReadError when the stored text is beyond what a form can be.
    void LoadFromDB(const QString& fullPath, const QString& formName, int rType);

    static constexpr int kChunkSize = 32767;
    // Most characters a stored item may hold when read (128 MiB of text).
    static constexpr qint64 kMaxStoredText = qint64(128) << 20;

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};

// Reads the bytes of a stored form as a component with no owner. Bytes that
// are no readable form raise an error whose text says first, in Russian,
// that the stored form is damaged and was not opened, then `unchanged`
// (what stayed as it was), then the reader's own words.
std::unique_ptr<TComponent> ReadStoredForm(const QByteArray& bytes, const QString& unchanged);
inline const QString kStoredFormUnchanged = QStringLiteral("Форма в базе данных не изменена.");

// The stored form of the journal, else of its nearest ancestor that has one,
// read as a component with no owner. Shows the read error, or "ОШИБКА!
// Форма не найдена" when no journal on the path has one, and answers null.
std::unique_ptr<TComponent> LoadUserForm(const QString& fullPath, const QString& formName, int rType);
