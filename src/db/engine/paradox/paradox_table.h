// A Paradox table's set of files, read and written by our own code: the
// table (.db), its primary index (.PX), its blob file (.MB) and its
// secondary indexes (.Xnn/.Ynn, .XGn/.YGn). The shop's "Standard" database
// and the delivered catalogue and reference tables are such files, and the
// business program's desktop engine reads them after us: a rewrite keeps
// every byte of the header it need not change and copies unchanged records
// as they were.
//
// Opening a table checks every header field, field descriptor and the block
// chain once (sizes, counts, types, widths, loops, bounds); what was checked
// is trusted afterwards. A damaged table raises EDatabaseError naming the
// table and what is wrong, never reads out of bounds or loops.
//
// Texts are Windows-1252 on this side; alpha and memo bytes are converted
// from and to the table's code page here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/engine/value.h"

// The format's field type bytes.
enum class ParadoxType : char {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct ParadoxField {
    std::string name;
    ParadoxType type = ParadoxType::Alpha;
    int size = 0;     // bytes in the record (alpha: its length; memo/blob: leader + 10)
    int decimals = 0; // BCD: digits after the point
};

// What a rewrite keeps from the table it replaces: the original header's
// bytes (level, file version, block size, sort order, code page,
// encryption, auto-increment counter...), the blob file's blocks and the
// definitions of the secondary indexes beside it. For a new table, the
// folder's block size, code page and sort order (the engine's defaults when
// the folder has no table). Copyable, opaque to callers.
class ParadoxTemplate {
public:
    ParadoxTemplate();
    ~ParadoxTemplate();
    ParadoxTemplate(const ParadoxTemplate&);
    ParadoxTemplate& operator=(const ParadoxTemplate&);

    // A new table in `folder`: its settings taken from a table already there.
    static ParadoxTemplate ForNewTable(const std::string& folder);

    struct State;
    std::shared_ptr<const State> state;
};

// One record as read: its values and, on request, its bytes as stored
// (decrypted), which a rewrite copies when the record did not change.
struct ParadoxRecord {
    std::vector<Value> values;
    std::string raw;
};

// Values as read: alpha, memo and formatted memo as text (a blank field is
// null); short, long, auto-increment, number, money and BCD as numbers
// (BCD as a floating-point number, as the engine hands it out with BCD
// disabled); dates "YYYY-MM-DD", times "HH:MM:SS", timestamps
// "YYYY-MM-DD HH:MM:SS"; logical "True"/"False"; blob and bytes as their
// bytes. Graphic and OLE fields read as null.
class ParadoxTableReader {
public:
    // Opens and checks the table. `passwords`: those to try on an encrypted
    // table (the session password, SenhaTabelas). Raises EDatabaseError.
    explicit ParadoxTableReader(const std::string& dbPath, const std::vector<std::string>& passwords = {});
    ~ParadoxTableReader();
    ParadoxTableReader(const ParadoxTableReader&) = delete;
    ParadoxTableReader& operator=(const ParadoxTableReader&) = delete;

    const std::vector<ParadoxField>& fields() const;
    int keyFields() const; // the first keyFields fields form the primary key
    std::size_t recordCount() const;
    const ParadoxTemplate& templ() const;

    // Up to `count` records following those already read, in the order of
    // the block chain (a keyed table's key order); none past the last. With
    // `columns`, only those fields are decoded and the others are null.
    std::vector<ParadoxRecord> next(std::size_t count, bool withRaw = false,
                                    const std::vector<std::size_t>* columns = nullptr);
    void rewind();

    // The values of a record's stored bytes (as `raw` gives them).
    std::vector<Value> decode(std::string_view raw) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One file of a new set, written and flushed under a temporary name beside
// its final name; `final` may not exist yet. A file of the old set that the
// new one no longer has is listed with an empty `temporary`.
struct ParadoxFileSwap {
    std::string temporary;
    std::string final;
};

// Writes a table's complete new set of files under temporary names, nothing
// under the final names touched. The fields are the template's followed by
// any appended ones (existing fields never change place, type or size).
// Rows come in key order for a keyed table (ParadoxKeyLess tells it), and
// the writer raises EDatabaseError on a row out of order or a duplicate key.
// A row with `raw` (bytes as read from the template's table) is copied byte
// for byte, appended fields taken from its values. Raises EDatabaseError
// naming table, column and type when a value does not fit, a format limit
// is passed or a secondary index cannot be rebuilt; the temporaries are
// removed then, and when the writer is destroyed unfinished.
class ParadoxTableWriter {
public:
    ParadoxTableWriter(const std::string& dbPath, const ParadoxTemplate& from,
                       std::vector<ParadoxField> fields, int keyFields,
                       const std::vector<std::string>& passwords = {});
    ~ParadoxTableWriter();
    ParadoxTableWriter(const ParadoxTableWriter&) = delete;
    ParadoxTableWriter& operator=(const ParadoxTableWriter&) = delete;

    void add(const std::vector<Value>& values, std::string_view raw = {});
    // Ends the table: .db, .PX when keyed, .MB when it has blob fields,
    // rebuilt secondary indexes; every file flushed. The caller owns the
    // temporaries from here.
    std::vector<ParadoxFileSwap> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The order of two alpha values (Windows-1252) under the table's sort
// order: negative, zero or positive. Other field types order as numbers and
// texts "YYYY-MM-DD..." do; a blank (null) field comes first. The caller
// that sorts rows before writing them (a SQLite collation) uses this.
int ParadoxCompareAlpha(const ParadoxTemplate& table, std::string_view a, std::string_view b);

// Whether row a's key (its first keyFields values) comes before row b's in
// the table's files: the values are stored as the writer stores them and
// compared as the writer compares them. Raises EDatabaseError as the writer
// does on a value that does not fit.
bool ParadoxKeyLess(const ParadoxTemplate& table, const std::vector<ParadoxField>& fields, int keyFields,
                    const std::vector<Value>& a, const std::vector<Value>& b);
