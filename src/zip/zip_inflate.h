// The binding to zlib for deflated entries. The entry's raw deflate data is
// fed chunk by chunk behind a two-byte zlib header; the Adler-32 trailer
// such a stream would end with is absent from ZIP data, so its check is
// switched off. Output goes through a fixed buffer that is handed to the
// caller each time it fills, so a highly compressible entry never needs
// more memory than that buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <zlib.h>

class TZipInflater {
public:
    // Receives each filled piece of output; false stops inflating.
    using Emit = std::function<bool(const unsigned char* data, std::size_t length)>;

    // Some hundred kilobytes: large enough that writes are efficient, small
    // enough that extraction streams in a few megabytes.
    static constexpr std::size_t kOutputBufferSize = 256 * 1024;

    TZipInflater();
    ~TZipInflater();
    TZipInflater(const TZipInflater&) = delete;
    TZipInflater& operator=(const TZipInflater&) = delete;

    // Makes ready for the next entry, keeping the memory zlib has taken.
    void Reset();
    bool Ready() const { return ready_; }
    // Inflates one chunk of input; false on a broken stream or when emit
    // refused its output.
    bool Inflate(const unsigned char* input, std::size_t length, std::vector<unsigned char>& buffer,
                 const Emit& emit);

private:
    z_stream stream_{};
    bool initialised_ = false;
    bool ready_ = false;
    bool ended_ = false;
};
