#include "zip/zip_entry_places.h"

#include <algorithm>
#include <vector>

#include "zip/zip_dir_array.h"
#include "zip/zip_read_window.h"

namespace {

struct Place {
    TDirItem* item;
    std::uint64_t start, end; // the local header's first byte, one past the data's last
};

// The entry's place, or nothing when its header or data are not whole
// before the limit.
bool locate(TFileStream& archive, TZipReadWindow& window, TDirItem& item, std::uint64_t limit, Place& place)
{
    const std::uint64_t start = item.LocalHeaderOffset();
    if (start > limit || limit - start < std::uint64_t(kLocalHeaderSize)) return false;
    unsigned char fixed[kLocalHeaderSize];
    if (window.Read(archive, std::int64_t(start), fixed, sizeof fixed) != sizeof fixed) return false;
    const TLocalHeader local = ParseLocalHeader(fixed);
    if (local.signature != kLocalHeaderSignature) return false;
    if (local.Length() > limit - start) return false;
    item.dataOffset = start + local.Length();
    if (item.CompressedSize() > limit - item.dataOffset) return false;
    place = {&item, start, item.dataOffset + item.CompressedSize()};
    return true;
}

} // namespace

void CheckEntryPlaces(TFileStream& archive, TZipDirArray& items, std::uint64_t dataLimit)
{
    std::vector<Place> places;
    places.reserve(items.Count());
    for (TDirItem& item : items) {
        item.damaged = false;
        item.dataOffset = 0;
        if (!item.IsDirectory()) places.push_back({&item, item.LocalHeaderOffset(), 0});
    }
    // In file order the local headers are read front to back through one
    // window, and an overlap is always with an earlier place.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.start < b.start; });
    TZipReadWindow window;
    std::vector<Place> whole;
    whole.reserve(places.size());
    for (Place& place : places) {
        if (locate(archive, window, *place.item, dataLimit, place))
            whole.push_back(place);
        else
            place.item->damaged = true;
    }
    // Sorted by start, a place overlaps an earlier one exactly when it starts
    // before the furthest end so far, and the place reaching that end is one
    // it overlaps.
    const Place* furthest = nullptr;
    for (const Place& place : whole) {
        if (furthest && place.start < furthest->end) {
            place.item->damaged = true;
            furthest->item->damaged = true;
        }
        if (!furthest || place.end > furthest->end) furthest = &place;
    }
}
