// Fuzzes the mends of kordane-check --fix on one stored line: the bytes are
// the line without its line end. Properties: the mends stay inside their
// buffers (the sanitizers watch), the mended line keeps every byte that is
// not a blank or a CR, bar the case of damage letters, and mending each
// piece of the result once more changes nothing, as a second --fix must.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/records.h"
#include "check/mends.h"
#include "fuzz_support.h"

static MendedLine first;
static MendedLine second;

// Whether kordane reads the bytes, their CRs dropped, as an entry.
static bool entry_without_crs(const char* bytes, int length)
{
    static char kept[mended_room];
    int used = 0;
    for (int at = 0; at < length && used < mended_room; ++at) {
        if (bytes[at] != '\r')
            kept[used++] = bytes[at];
    }
    return reads_as_entry(kept, used);
}

// The bytes that count apart from blanks, CRs and the case of letters.
static int count_marks(const char* bytes, int length)
{
    int count = 0;
    for (int at = 0; at < length; ++at)
        count += bytes[at] != ' ' && bytes[at] != '\r' && bytes[at] != '\t' ? 1 : 0;
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    selection = default_selection;
    // Lines longer than the mends take are given too: they must be left
    // as they stand.
    auto length = static_cast<int>(size < 2 * mended_room ? size : 2 * mended_room);
    const char* bytes = reinterpret_cast<const char*>(data);
    if (std::memchr(bytes, '\n', static_cast<std::size_t>(length)) != nullptr)
        return 0;
    mend_stored_line(bytes, length, ~MendSet{0}, entry_without_crs(bytes, length), &first);
    // Nothing applied: --fix writes the line as it stands.
    if (first.applied == 0)
        return 0;
    const MendText& mended = first.mended;
    require(count_marks(mended.text, mended.length) == count_marks(bytes, length) ||
            (first.applied & (mend_bit(finding_size_digit_groups))) != 0,
        "a mend moves only blanks, tabs and CRs, or a size's separators");
    int start = 0;
    for (int piece = 0; piece < first.pieces; ++piece) {
        int end = first.piece_end[piece];
        if (end - start <= mendable_length) {
            mend_stored_line(mended.text + start, end - start, ~MendSet{0},
                entry_without_crs(mended.text + start, end - start), &second);
            require(second.applied == 0, "a second --fix changes nothing");
        }
        start = end;
    }
    return 0;
}
