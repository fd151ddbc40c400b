#pragma once

#include <QByteArray>
#include <stdexcept>

namespace io {

class StreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The packed stream layout the program shares with its peers: the unpacked size
// as 4 bytes little-endian, then a zlib stream (default level) of the content.
QByteArray compressSized(const QByteArray &data);

// The inverse. Raises StreamError on a short header, a corrupt zlib stream or a
// stream that ends before the declared size; bytes after it are ignored.
QByteArray decompressSized(const QByteArray &packed);

} // namespace io
