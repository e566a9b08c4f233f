/*
 * Maps field types to their record sizes and their declared letters. FieldBytes checks a header's
 * (type, size) descriptor and gives the bytes the field takes, or -1. FixedBytes sizes the types
 * declared by letter alone. TypeName and TypeLabel write the letters and numbers that
 * ParseFieldDeclaration reads back.
 */
#include "db/engine/paradox/paradox_format.h"

#include "platform/files.h"

namespace paradox {

int FieldBytes(int type, int size)
{
    // Returns the size itself when it lies in the range, otherwise -1.
    const auto within = [size](int least, int most) { return size >= least && size <= most ? size : -1; };
    switch (static_cast<ParadoxType>(type)) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes:
        return within(1, 255);
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoInc:
        return size == 4 ? 4 : -1;
    case ParadoxType::Short:
        return size == 2 ? 2 : -1;
    case ParadoxType::Money:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
        return size == 8 ? 8 : -1;
    case ParadoxType::Logical:
        return size == 1 ? 1 : -1;
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo:
        // The stored size counts the 10-byte tail, so a memo takes 11 to 250 bytes, a leader of 1
        // to 240.
        return within(kBlobTailBytes + 1, 250); // a memo's leader holds at least one byte
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Graphic:
        // The other blob types may have an empty leader, so they take 10 to 250 bytes.
        return within(kBlobTailBytes, 250);
    case ParadoxType::Bcd:
        // The descriptor's size byte counts decimals here (0 to 32), while the record always takes
        // kBcdBytes.
        return size >= 0 && size <= 32 ? kBcdBytes : -1;
    }
    // A type value outside the enum leaves the switch and is refused.
    return -1;
}

int FixedBytes(ParadoxType type)
{
    switch (type) {
    case ParadoxType::Short:
        return 2;
    case ParadoxType::Logical:
        return 1;
    case ParadoxType::Number:
    case ParadoxType::Money:
    case ParadoxType::Timestamp:
        return 8;
    case ParadoxType::Bcd:
        return kBcdBytes;
    // Date, long, time and auto-increment take 4 bytes; the size-bearing types also land here, so
    // callers use this only for the fixed types.
    default:
        return 4;
    }
}

int DescriptorSize(const ParadoxField& field)
{
    // BCD keeps its decimals in the descriptor's size byte, where other types keep their size.
    return field.type == ParadoxType::Bcd ? field.decimals : field.size;
}

std::string TypeName(ParadoxType type)
{
    switch (type) {
    case ParadoxType::Alpha:
        return "A";
    case ParadoxType::Date:
        return "D";
    case ParadoxType::Short:
        return "S";
    case ParadoxType::Long:
        return "I";
    case ParadoxType::Money:
        return "$";
    case ParadoxType::Number:
        return "N";
    case ParadoxType::Logical:
        return "L";
    case ParadoxType::Memo:
        return "M";
    case ParadoxType::Blob:
        return "B";
    case ParadoxType::FormattedMemo:
        return "F";
    case ParadoxType::Ole:
        return "O";
    case ParadoxType::Graphic:
        return "G";
    case ParadoxType::Time:
        return "T";
    case ParadoxType::Timestamp:
        return "@";
    case ParadoxType::AutoInc:
        return "+";
    case ParadoxType::Bcd:
        return "#";
    case ParadoxType::Bytes:
        return "Y";
    }
    // A value outside the enum is shown by its number, for example "type 99".
    return "type " + std::to_string(static_cast<int>(type));
}

std::string TypeLabel(const ParadoxField& field)
{
    const std::string letter = TypeName(field.type);
    switch (field.type) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes:
        return letter + std::to_string(field.size);
    case ParadoxType::Bcd:
        return letter + std::to_string(field.decimals);
    default:
        // The tail is taken back off for blob types, so a stored size of 20 shows as "M10",
        // matching the declaration.
        return IsBlobType(field.type) ? letter + std::to_string(field.size - kBlobTailBytes) : letter;
    }
}

bool IsBlobType(ParadoxType type)
{
    switch (type) {
    case ParadoxType::Memo:
    case ParadoxType::Blob:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Ole:
    case ParadoxType::Graphic:
        return true;
    default:
        return false;
    }
}

// A table is named by its file's name without the folder.
std::string TableNameOf(const std::string& path)
{
    return ExtractFileName(path);
}

} // namespace paradox
