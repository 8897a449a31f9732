#include "journal/DBStream.h"

#include <QCoreApplication>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamValue.h"
#include "platform/core/Base64.h"
#include "platform/core/Exception.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgResult.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/MessageBox.h"

void TDBStream::Write(const QByteArray& data) {
    const qint64 end = position_ + data.size();
    if (end > bytes_.size()) bytes_.resize(end);
    std::copy(data.begin(), data.end(), bytes_.begin() + position_);
    position_ = end;
}

QByteArray TDBStream::Read(qint64 count) {
    const QByteArray out = bytes_.mid(position_, qMax<qint64>(0, count));
    position_ += out.size();
    return out;
}

void TDBStream::SaveToDB(const QString& fullPath, const QString& formName, int rType) const {
    TPgConnection* server = DM->Server;
    const QByteArray text = base64::encode(bytes_);
    // What loading would refuse is not stored: the old item stays.
    if (text.size() > kMaxStoredText)
        throw EWriteError(QStringLiteral("Не сохранено в базе данных: больше %1 знаков текста, а больше этого "
                                         "сохранённое не читается.")
                              .arg(kMaxStoredText));
    // The delete and the new rows go together, so a failure keeps the old item.
    TPgTransaction transaction(server);
    // Writers of USERFORMS one at a time: a save waiting on another one's
    // delete would otherwise miss the rows that one inserts and add its own
    // beside them, two texts under one item. Readers are not held up.
    server->ExecSQL(QStringLiteral("LOCK TABLE userforms IN SHARE ROW EXCLUSIVE MODE"));
    DM->DeleteUserForm(fullPath, rType, formName);
    int seqId = 1;
    for (qsizetype at = 0; at < text.size(); at += kChunkSize, ++seqId) {
        const QString chunk = QString::fromLatin1(text.mid(at, kChunkSize));
        server->ExecSQL(QStringLiteral("insert into UserForms (SeqID, FullPath, FormName, rType, FormBLOB) "
                                       "values ($1, $2, $3, $4, $5)"),
                        {{seqId}, {fullPath}, {formName}, {rType}, {chunk}});
    }
    transaction.Commit();
}

void TDBStream::LoadFromDB(const QString& fullPath, const QString& formName, int rType) {
    const QString name = formName.trimmed().isEmpty() ? QStringLiteral(" ") : formName;
    auto result = DM->Server->Execute(
        QStringLiteral("Select FormBLOB from UserForms where Fullpath=$1 and rType=$2 and FormName=$3 "
                       "order by SeqID"),
        {{fullPath}, {rType}, {name}});
    if (result->Rows() == 0) return;
    QByteArray text;
    for (int row = 0; row < result->Rows(); ++row) {
        if (result->IsNull(row, 0)) continue;
        // Rows of another writer may be longer than ours or hold line breaks;
        // the decoder skips whatever is not Base64, only the total is bounded.
        const qint64 length = result->RawLength(row, 0);
        if (length < 0 || text.size() + length > kMaxStoredText)
            throw EReadError(QStringLiteral("Stored item is too large"));
        text.append(result->RawValue(row, 0), length);
    }
    bytes_ = base64::decode(text);
    position_ = 0;
}

std::unique_ptr<TComponent> ReadStoredForm(const QByteArray& bytes, const QString& unchanged) {
    try {
        return ReadComponent(bytes);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Сохранённая форма повреждена: форма не открыта. ") + unchanged +
                        QStringLiteral("\n\n") + UserErrorText(e));
    }
}

std::unique_ptr<TComponent> LoadUserForm(const QString& fullPath, const QString& formName, int rType) {
    QString path = fullPath;
    for (;;) {
        TDBStream stream;
        stream.LoadFromDB(path, formName, rType);
        if (stream.Size() > 0) {
            try {
                return ReadStoredForm(stream.Bytes(), kStoredFormUnchanged);
            } catch (const std::exception& e) {
                MessageBoxes::Show(UserErrorText(e), QCoreApplication::applicationName(), MsgIcon::None,
                                   MsgButtons::Ok);
                return nullptr;
            }
        }
        const QString parent = GetParentPath(path);
        // Each step is shorter, so a malformed path cannot loop.
        if (parent.isEmpty() || parent.size() >= path.size()) {
            MessageBoxes::Error(QStringLiteral("ОШИБКА! Форма не найдена"));
            return nullptr;
        }
        path = parent;
    }
}
