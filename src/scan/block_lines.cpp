// Judges lines where they lie: a pass over each stretch of the block finds
// the line feeds and writes their offsets into an array, marking a line that
// holds a NUL or a CR not right before its line feed; a second pass judges
// the lines between the offsets by the plan. A marked line, a line of more
// than 1022 characters and a line across the block's end go to the reader.
#include "scan/block_lines.h"

#include <cstdint>
#include <cstring>

#include "list/list_stream.h"
#include "list/test_switches.h"
#include "list/virus_list.h"
#include "scan/line_fields.h"
#include "scan/line_layout.h"
#include "scan/selection_plan.h"

#if defined(KORDANE_AVX2_DISPATCH)
#include <immintrin.h>
#endif

// A stretch small enough that its lines are still in the first-level cache
// when they are judged.
constexpr std::size_t stretch_length = 4096;
constexpr std::size_t chunk_length = 64;
// Set in an offset: the line that ends there holds a NUL or a stray CR.
constexpr std::uint32_t doubtful_line = 1u << 31;
// Longer lines arrive as pieces; the reader forms them.
constexpr int longest_whole_line = line_piece_length - 1;

static_assert(block_slack >= chunk_length + 2 * lane_count,
    "loads of a chunk and of a line's fields stay inside the block's room");

// Both ways of finding the stops of 64 bytes: the line feeds, and the
// doubtful bytes (NUL, and CR with no line feed behind it).
struct GenericScan {
    static KORDANE_INLINE void scan_chunk(
        const char* bytes, std::uint64_t* feeds, std::uint64_t* doubts)
    {
        std::uint64_t feed_bits = 0;
        std::uint64_t doubt_bits = 0;
        for (int quarter = 0; quarter < 4; ++quarter) {
            Lanes here = load_lanes(bytes + lane_count * quarter);
            Lanes behind = load_lanes(bytes + lane_count * quarter + 1);
            auto shift = static_cast<unsigned>(lane_count * quarter);
            feed_bits |= std::uint64_t{lane_bits(here == '\n')} << shift;
            doubt_bits |=
                std::uint64_t{lane_bits((here == 0) | ((here == '\r') & (behind != '\n')))}
                << shift;
        }
        *feeds = feed_bits;
        *doubts = doubt_bits;
    }
    // 64 when there is none.
    static KORDANE_INLINE int first_bit(std::uint64_t bits)
    {
        return bits == 0 ? 64 : __builtin_ctzll(bits);
    }
    // The "x" and "?" marks of the 32 bytes from position 32.
    static KORDANE_INLINE void mark_bits(
        const char* window, std::uint32_t* present, std::uint32_t* unknown)
    {
        Lanes low = load_lanes(window);
        Lanes high = load_lanes(window + lane_count);
        *present = lane_bits(low == 'x') | lane_bits(high == 'x') << 16;
        *unknown = lane_bits(low == '?') | lane_bits(high == '?') << 16;
    }
    static KORDANE_INLINE void lay_out(const char* line, int length, int token)
    {
        lay_out_record_line(line, length, token);
    }
};

#if defined(KORDANE_AVX2_DISPATCH)
struct Avx2Scan {
    static inline KORDANE_AVX2 std::uint32_t bits(__m256i mask)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
    }
    static inline KORDANE_AVX2 void scan_half(
        const char* bytes, std::uint32_t* feeds, std::uint32_t* doubts)
    {
        __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        __m256i behind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 1));
        __m256i feed = _mm256_set1_epi8('\n');
        __m256i cr = _mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r'));
        __m256i crlf = _mm256_and_si256(cr, _mm256_cmpeq_epi8(behind, feed));
        __m256i nul = _mm256_cmpeq_epi8(here, _mm256_setzero_si256());
        *feeds = bits(_mm256_cmpeq_epi8(here, feed));
        *doubts = bits(_mm256_or_si256(nul, _mm256_andnot_si256(crlf, cr)));
    }
    static inline KORDANE_AVX2 void scan_chunk(
        const char* bytes, std::uint64_t* feeds, std::uint64_t* doubts)
    {
        std::uint32_t feeds_low;
        std::uint32_t feeds_high;
        std::uint32_t doubts_low;
        std::uint32_t doubts_high;
        scan_half(bytes, &feeds_low, &doubts_low);
        scan_half(bytes + 32, &feeds_high, &doubts_high);
        *feeds = feeds_low | std::uint64_t{feeds_high} << 32;
        *doubts = doubts_low | std::uint64_t{doubts_high} << 32;
    }
    static inline KORDANE_AVX2 int first_bit(std::uint64_t bits)
    {
        return static_cast<int>(_tzcnt_u64(bits));
    }
    static inline KORDANE_AVX2 void mark_bits(
        const char* window, std::uint32_t* present, std::uint32_t* unknown)
    {
        __m256i marks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window));
        *present = bits(_mm256_cmpeq_epi8(marks, _mm256_set1_epi8('x')));
        *unknown = bits(_mm256_cmpeq_epi8(marks, _mm256_set1_epi8('?')));
    }
    static inline KORDANE_AVX2 void lay_out(const char* line, int length, int token)
    {
        lay_out_record_line_avx2(line, length, token);
    }
};
#endif

// The offsets of the line feeds of one stretch, the line ends in order.
static std::uint32_t line_ends[stretch_length + 2];

// A chunk that holds a doubtful byte, or follows one not yet behind a line
// feed: each line end in it is marked by what stands before it. Rare.
static int mark_doubtful_ends(
    std::uint32_t base, std::uint64_t feeds, std::uint64_t doubts, bool* pending, int count)
{
    for (; feeds != 0; feeds &= feeds - 1) {
        int feed = __builtin_ctzll(feeds);
        std::uint64_t before = (std::uint64_t{1} << feed) - 1;
        bool doubtful = *pending || (doubts & before) != 0;
        line_ends[count++] =
            (base + static_cast<std::uint32_t>(feed)) | (doubtful ? doubtful_line : 0);
        doubts &= ~before;
        *pending = false;
    }
    *pending = *pending || doubts != 0;
    return count;
}

// Adds the line ends of one chunk. The first two are written whatever the
// chunk holds and kept as far as they are there, which spares a loop's exit
// on each chunk; only short lines give a third.
template <typename Scan>
static inline int add_line_ends(std::uint32_t base, std::uint64_t feeds, int count)
{
    std::uint64_t rest = feeds & (feeds - 1);
    line_ends[count] = base + static_cast<std::uint32_t>(Scan::first_bit(feeds));
    count += feeds != 0;
    line_ends[count] = base + static_cast<std::uint32_t>(Scan::first_bit(rest));
    count += rest != 0;
    for (rest &= rest - 1; rest != 0; rest &= rest - 1)
        line_ends[count++] = base + static_cast<std::uint32_t>(Scan::first_bit(rest));
    return count;
}

// Writes the offsets of the line feeds in [from, to) into line_ends and
// gives their number. `pending` carries a doubtful byte of a line not yet
// ended into the next stretch.
template <typename Scan>
static inline int find_line_ends(const char* block, std::size_t from, std::size_t to, bool* pending)
{
    int count = 0;
    std::size_t at = from;
    for (;; at += chunk_length) {
        std::uint64_t feeds;
        std::uint64_t doubts;
        Scan::scan_chunk(block + at, &feeds, &doubts);
        bool last = to - at <= chunk_length;
        if (last) {
            std::uint64_t valid = ~std::uint64_t{0} >> (chunk_length - (to - at));
            feeds &= valid;
            doubts &= valid;
        }
        auto base = static_cast<std::uint32_t>(at);
        if ((doubts | static_cast<std::uint64_t>(*pending)) != 0)
            count = mark_doubtful_ends(base, feeds, doubts, pending, count);
        else
            count = add_line_ends<Scan>(base, feeds, count);
        if (last)
            return count;
    }
}

// Only the letters in force are looked for.
static inline bool meets_damage_plan(
    const SelectionPlan& rules, const char* line, int token, int length)
{
    TokenTail tail;
    if (token >= length || !read_token_tail(line, token, length, &tail)) {
        DamageMask damage = damage_behind_token(line, token, length);
        return (rules.required_damage == 0 || (damage & rules.required_damage) != 0) &&
            (damage & rules.excluded_damage) == 0;
    }
    std::uint32_t required = 0;
    for (int letter = 0; letter < rules.required_count; ++letter)
        required |= letter_places(tail, rules.required_letters[letter]);
    std::uint32_t excluded = 0;
    for (int letter = 0; letter < rules.excluded_count; ++letter)
        excluded |= letter_places(tail, rules.excluded_letters[letter]);
    return (rules.required_count == 0 || required != 0) && excluded == 0;
}

// The tests a plan puts in force, fixed for the run: each shape is judged
// by a body of its own, in which no line pays for a test out of force.
template <bool Columns, SizeTest Size, bool Damage>
struct PlanShape {
    static constexpr bool columns = Columns;
    static constexpr SizeTest size = Size;
    static constexpr bool damage = Damage;
    static constexpr bool any_criterion = Columns || Size != SizeTest::none || Damage;
};

// True when the line meets every criterion of the plan; `token` is where
// its size token begins.
template <typename Scan, typename Shape>
static inline bool meets_plan(
    const SelectionPlan& rules, const char* line, int length, int* token_start)
{
    if constexpr (!Shape::any_criterion)
        return false;
    if constexpr (Shape::columns) {
        std::uint32_t present;
        std::uint32_t unknown;
        Scan::mark_bits(line + column_window_position, &present, &unknown);
        if (((rules.marked_columns & ~(present | unknown)) | (rules.unmarked_columns & present)) !=
            0)
            return false;
    }
    int token = size_token_start(line, length);
    *token_start = token;
    const char* text = line + token;
    if constexpr (Shape::size == SizeTest::number) {
        if (!numeric_token(line, token, length))
            return false;
        std::int64_t size = token_size(text);
        if ((size < rules.lowest_size) | (size > rules.highest_size))
            return false;
    }
    if constexpr (Shape::size == SizeTest::kind) {
        // The earlier keywords must all disagree, or the token is theirs.
        if (numeric_token(line, token, length))
            return false;
        for (int rank = 0; rank < rules.keyword_rank; ++rank) {
            if (keyword_agrees(text, length - token, rank))
                return false;
        }
        if (!keyword_agrees(text, length - token, rules.keyword_rank))
            return false;
    }
    if constexpr (Shape::damage)
        return meets_damage_plan(rules, line, token, length);
    return true;
}

enum class Stop { reader, list_ended };

// Judges the lines that end in the stretch [from, to), from the list's next
// byte on; stops at the first line that the reader must read.
template <typename Scan, typename Shape>
static inline bool judge_stretch(const SelectionPlan& rules, ListStream* list, std::size_t from,
    std::size_t to, bool* pending, EntryTally* tally, Stop* stop)
{
    const char* block = list->block;
    std::size_t start = list->next;
    int count = find_line_ends<Scan>(block, from, to, pending);
    for (int index = 0; index < count; ++index) {
        std::uint32_t end = line_ends[index];
        std::size_t feed = end & ~doubtful_line;
        // A doubtful end counts as a line far too long, so that one test
        // turns away both.
        std::size_t characters = end - start;
        characters -= characters > 0 && block[feed - 1] == '\r';
        if (characters > static_cast<std::size_t>(longest_whole_line)) {
            list->next = start;
            list->reader_until = feed + 1;
            *stop = Stop::reader;
            return false;
        }
        int length = static_cast<int>(characters) + 1;
        const char* line = block + start;
        start = feed + 1;
        int token;
        if (length == 1) {
            if (++tally->empty_lines == list_end_empty_lines) {
                list->next = start;
                *stop = Stop::list_ended;
                return false;
            }
        } else if (length >= entry_min_length &&
            meets_plan<Scan, Shape>(rules, line, length, &token)) {
            Scan::lay_out(line, length, token);
            ++tally->matches;
            tally->empty_lines = 0;
        }
    }
    list->next = start;
    return true;
}

template <typename Scan, typename Shape>
static inline bool list_lines_with(ListStream* list, EntryTally* tally)
{
    // A copy of its own, which no store through a pointer can touch, so that
    // the plan stays in registers.
    const SelectionPlan local_plan = plan;
    for (;;) {
        if (list->next == list->end && !refill_block(list))
            return false;
        if (list->next < list->reader_until)
            return false;
        bool pending = false;
        Stop stop = Stop::reader;
        for (std::size_t from = list->next; from < list->end; from += stretch_length) {
            std::size_t to = list->end - from < stretch_length ? list->end : from + stretch_length;
            if (!judge_stretch<Scan, Shape>(local_plan, list, from, to, &pending, tally, &stop))
                return stop == Stop::list_ended;
        }
        // What is left is a line across the block's end, or none. The reader
        // takes it whole, in pieces if it is long, before the next look.
        if (list->next != list->end) {
            list->reader_until = list->end;
            return false;
        }
    }
}

// Each way and shape is one body, everything above inlined into it, so that
// the AVX2 way is compiled for AVX2 throughout.
struct GenericWay {
    template <bool Columns, SizeTest Size, bool Damage>
    __attribute__((flatten)) static bool list_lines(ListStream* list, EntryTally* tally)
    {
        return list_lines_with<GenericScan, PlanShape<Columns, Size, Damage>>(list, tally);
    }
};

#if defined(KORDANE_AVX2_DISPATCH)
struct Avx2Way {
    template <bool Columns, SizeTest Size, bool Damage>
    KORDANE_AVX2 __attribute__((flatten)) static bool list_lines(
        ListStream* list, EntryTally* tally)
    {
        return list_lines_with<Avx2Scan, PlanShape<Columns, Size, Damage>>(list, tally);
    }
};
#endif

template <typename Way, bool Columns, SizeTest Size>
static LineLister lister_with_damage(bool damage)
{
    return damage ? Way::template list_lines<Columns, Size, true>
                  : Way::template list_lines<Columns, Size, false>;
}

template <typename Way, bool Columns>
static LineLister lister_with_size(SizeTest size, bool damage)
{
    switch (size) {
    case SizeTest::none:
        return lister_with_damage<Way, Columns, SizeTest::none>(damage);
    case SizeTest::number:
        return lister_with_damage<Way, Columns, SizeTest::number>(damage);
    case SizeTest::kind:
        break;
    }
    return lister_with_damage<Way, Columns, SizeTest::kind>(damage);
}

// The body of the way for the plan's shape.
template <typename Way>
static LineLister lister_for_plan()
{
    return plan.columns_in_force
        ? lister_with_size<Way, true>(plan.size_test, plan.damage_in_force)
        : lister_with_size<Way, false>(plan.size_test, plan.damage_in_force);
}

LineScan chosen_line_scan()
{
#if defined(KORDANE_AVX2_DISPATCH)
    __builtin_cpu_init();
    if (KORDANE_AVX2_FEATURES(__builtin_cpu_supports, &&) && !generic_path_forced())
        return LineScan::avx2;
#endif
    return LineScan::generic;
}

LineLister choose_line_lister()
{
#if defined(KORDANE_AVX2_DISPATCH)
    if (chosen_line_scan() == LineScan::avx2)
        return lister_for_plan<Avx2Way>();
#endif
    return lister_for_plan<GenericWay>();
}
