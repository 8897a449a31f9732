#pragma once
// A stream over a blob field's value. A written stream stores its bytes into
// the field when it is closed (empty: NULL), and close() passes a refused
// value on to the caller: whoever writes closes the stream before freeing
// it. A stream freed while still open stores what it can; a destructor
// cannot report, so that refusal is only traced.
#include <QBuffer>

#include "platform/db/DBTypes.h"

class TField;

class TBlobStream : public QBuffer {
public:
    TBlobStream(TField* field, TBlobStreamMode mode);
    ~TBlobStream() override;
    void close() override;

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    TField* field_;
    QByteArray data_;
    bool changed_ = false;
};
