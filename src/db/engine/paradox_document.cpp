/*
 * Implements ParadoxDocument. The first document boots pxlib. Each document gets a pxlib handle
 * whose error callback stores messages in its error string, and PX_close runs only while open is
 * set. Also the record bytes per field type and a whole-file reader.
 */
#include "db/engine/paradox_document.h"

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_bcd.h"

namespace {

void ensureBooted()
{
    // A function-local static runs PX_boot exactly once, on the first document, with thread-safe
    // initialisation.
    static const bool booted = (PX_boot(), true);
    (void)booted;
}

// pxlib reports errors through a callback; the last one becomes the
// message of the EDatabaseError.
void keepError(pxdoc_t*, int type, const char* message, void* data)
{
    // Warnings are dropped, so only errors reach fail's message.
    if (type == PX_Warning) return;
    *static_cast<std::string*>(data) = message ? message : "Paradox table error";
}

} // namespace

ParadoxDocument::ParadoxDocument()
{
    ensureBooted();
    // error's address is the callback's data, which is why copying is deleted.
    px = PX_new3(keepError, nullptr, nullptr, nullptr, &error);
}

ParadoxDocument::~ParadoxDocument()
{
    if (open) PX_close(px);
    PX_delete(px);
}

void ParadoxDocument::fail(const std::string& fallback) const
{
    throw EDatabaseError(error.empty() ? fallback : error);
}

int ParadoxFieldBytes(char type, int size)
{
    switch (type) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfBytes:
        return size;
    case pxfBCD:
        return kParadoxBcdBytes;
    case pxfShort:
        return 2;
    case pxfLogical:
        return 1;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return 8;
    default:
        // Long, autoincrement, date, time and any other unlisted type take 4 bytes.
        return 4;
    }
}

std::string StdFileContents(FILE* file)
{
    std::string contents;
    char buffer[65536];
    // The rewind means the result is the whole file whatever the current position.
    std::rewind(file);
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        contents.append(buffer, n);
    return contents;
}
