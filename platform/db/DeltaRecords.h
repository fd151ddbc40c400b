#pragma once

#include "platform/db/DataPacket.h"

#include <QByteArray>

#include <memory>

namespace db {

// A run of a delta's records written on their own: the runs of a large
// change log are written side by side, and follow, in order, the text of a
// DeltaWriter made for all of their records that wrote none itself.
class DeltaRecords {
public:
    explicit DeltaRecords(qsizetype expectedBytes);
    ~DeltaRecords();
    DeltaRecords(DeltaRecords &&) noexcept;
    DeltaRecords &operator=(DeltaRecords &&) noexcept;
    void status(UpdateStatus status);
    void value(const Variant &v);
    void changed(bool changed);
    QByteArray take();

private:
    struct Buffer;
    std::unique_ptr<Buffer> m_buf;
};

}  // namespace db
