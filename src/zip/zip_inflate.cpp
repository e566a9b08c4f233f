#include "zip/zip_inflate.h"

namespace {
// A zlib stream header for deflate with a 32 KB window and no dictionary.
unsigned char kZlibHeader[2] = {0x78, 0x01};
} // namespace

TZipInflater::TZipInflater()
{
    initialised_ = inflateInit_(&stream_, ZLIB_VERSION, int(sizeof(z_stream))) == Z_OK;
    Reset();
}

void TZipInflater::Reset()
{
    ended_ = false;
    ready_ = false;
    if (!initialised_ || inflateReset(&stream_) != Z_OK) return;
    inflateValidate(&stream_, 0);
    stream_.next_in = kZlibHeader;
    stream_.avail_in = sizeof kZlibHeader;
    unsigned char none = 0;
    stream_.next_out = &none;
    stream_.avail_out = 0;
    ready_ = inflate(&stream_, Z_NO_FLUSH) == Z_OK && stream_.avail_in == 0;
}

TZipInflater::~TZipInflater()
{
    if (initialised_) inflateEnd(&stream_);
}

bool TZipInflater::Inflate(const unsigned char* input, std::size_t length, std::vector<unsigned char>& buffer,
                           const Emit& emit)
{
    if (ended_) return true;
    if (buffer.size() < kOutputBufferSize) buffer.resize(kOutputBufferSize);
    stream_.next_in = const_cast<unsigned char*>(input);
    stream_.avail_in = uInt(length);
    for (;;) {
        stream_.next_out = buffer.data();
        stream_.avail_out = uInt(buffer.size());
        const int result = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - stream_.avail_out;
        if (result < 0 && result != Z_BUF_ERROR) return false;
        if (produced > 0 && !emit(buffer.data(), produced)) return false;
        if (result == Z_STREAM_END) {
            ended_ = true;
            return true;
        }
        // Room left in the buffer means the chunk is used up; Z_BUF_ERROR
        // only says that no progress was possible.
        if (result == Z_BUF_ERROR || stream_.avail_out != 0) return true;
    }
}
