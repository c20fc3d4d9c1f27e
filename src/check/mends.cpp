// Each mend reads the line by kordane's own rules (the matcher's columns,
// size token and damage letters), finds its replacements, and applies them
// only where the result reads as the line plainly meant; anything with a
// second reading is left for the finding to name. CRs are judged first, on
// the stored bytes, since a CR that ends a line cuts it into two entries
// that each take the other mends.
#include "check/mends.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "check/keeper_view.h"
#include "list/matcher.h"

// The tabs that move the marks stand in front of column A; one in it is an
// odd mark.
constexpr int tabs_end = column_position(characteristic_count);
constexpr int widest_tab = 8;
// A shift of the marks is looked for up to this many positions either way.
constexpr int widest_shift = 8;
constexpr char blanks[] = "                                                                ";
static_assert(sizeof blanks - 1 >= widest_tab && sizeof blanks - 1 >= widest_shift,
    "blanks enough for a tab or a shift");

struct Replacement {
    int start;
    int end;
    const char* text;
    int length;
};

// Enough for a tab at every position the marks depend on.
constexpr int most_replacements = marks_end + 1;

struct Replacements {
    Replacement at[most_replacements];
    int count;
};

static void add_replacement(Replacements* list, int start, int end, const char* text, int length)
{
    list->at[list->count++] = Replacement{start, end, text, length};
}

// Applies replacements that are in order and do not overlap; false, with the
// text unchanged, when the result would not fit.
static bool apply(MendText* line, const Replacements& list)
{
    static MendText result;
    int used = 0;
    int from = 0;
    for (int index = 0; index <= list.count; ++index) {
        const Replacement& next = index < list.count
            ? list.at[index]
            : Replacement{line->length, line->length, nullptr, 0};
        int kept = next.start - from;
        if (used + kept + next.length >= mended_room)
            return false;
        std::memcpy(result.text + used, line->text + from, static_cast<std::size_t>(kept));
        used += kept;
        if (next.length > 0)
            std::memcpy(result.text + used, next.text, static_cast<std::size_t>(next.length));
        used += next.length;
        from = next.end;
    }
    std::memcpy(line->text, result.text, static_cast<std::size_t>(used));
    line->length = used;
    line->text[used] = '\0';
    return list.count > 0;
}

bool reads_as_entry(const char* bytes, int length)
{
    static char line[line_buffer_size + 1];
    // The reader stops a line's content at a NUL and at its 1023rd character.
    const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(length));
    int content = nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - bytes) : length;
    if (content > mendable_length)
        content = mendable_length;
    std::memcpy(line, bytes, static_cast<std::size_t>(content));
    int total = content;
    if (nul == nullptr)
        line[total++] = '\n';
    line[total] = '\0';
    return match_record(line, total) >= 0;
}

static char at_or_blank(const MendText& line, int position)
{
    return position < line.length ? line.text[position] : ' ';
}

static bool columns_hold_marks(const MendText& line)
{
    return columns_hold_written_marks(line.text, line.length);
}

// The marks stand in their columns, as the keeper's view says.
static bool marks_in_columns(const MendText& line)
{
    return marks_in_kordane_columns(line.text, line.length);
}

// A tab before the marks as an editor shows it: blanks up to the next
// multiple of the one width that puts the marks into their columns.
static bool mend_tabs(MendText* line)
{
    if (std::memchr(line->text, '\t', static_cast<std::size_t>(line->length)) == nullptr)
        return false;
    int tab_width = tab_width_of(line->text, line->length);
    if (tab_width == 0)
        return false;
    Replacements list{};
    int shown = 0;
    for (int at = 0; at < line->length && at < tabs_end; ++at) {
        if (line->text[at] != '\t') {
            ++shown;
            continue;
        }
        int width = tab_width - shown % tab_width;
        add_replacement(&list, at, at + 1, blanks, width);
        shown += width;
    }
    MendText expanded = *line;
    if (list.count == 0 || !apply(&expanded, list) || !marks_in_columns(expanded) ||
        !reads_as_entry(expanded.text, expanded.length))
        return false;
    *line = expanded;
    return true;
}

// How far the UTF-8 letters in front of the marks move them: each by its
// bytes beyond the first, counted up to where column 1 then stands.
static int utf8_shift(const MendText& line)
{
    // Nearly every line holds no byte of 80h or above: one reduction the
    // compiler does many bytes at a time tells. Until one is found, the
    // letters end where column 1 stands.
    unsigned bits = 0;
    for (int at = 0; at < line.length && at < marks_start; ++at)
        bits |= static_cast<unsigned char>(line.text[at]);
    if ((bits & 0x80u) == 0 || !is_utf8_line(line.text, line.length))
        return 0;
    int extra = 0;
    int at = 0;
    while (at < line.length && at < marks_start + extra) {
        int length = letter_at(line.text + at, line.length - at).length;
        extra += length - 1;
        at += length;
    }
    return extra;
}

// The one shift that puts all ten written marks into their columns, or 0.
static int written_marks_shift(const MendText& line)
{
    int found = 0;
    for (int shift = -widest_shift; shift <= widest_shift; ++shift) {
        if (shift == 0 || !all_marks_off_by(line.text, line.length, shift))
            continue;
        if (found != 0)
            return 0;
        found = shift;
    }
    return found;
}

// Moves the marks `shift` positions left by removing blanks in front of
// them, or right by adding blanks there; false when the blanks are not there.
// Only the marks move: what stands glued behind column A's mark gets a blank
// in front, so that it does not land at 58, which kordane never reads.
static bool shift_marks(MendText* line, int shift)
{
    Replacements list{};
    int place = column_position(1);
    if (shift > 0) {
        for (int at = place; at < place + shift; ++at) {
            if (at_or_blank(*line, at) != ' ' || at >= line->length)
                return false;
        }
        add_replacement(&list, place, place + shift, blanks, 0);
    } else {
        int start = place + shift;
        if (start < 1 || line->text[start - 1] != ' ')
            return false;
        add_replacement(&list, start, start, blanks, -shift);
    }
    int behind = size_token_position - 1 + shift;
    if (behind < line->length && line->text[behind] != ' ' && line->text[behind] != '\t')
        add_replacement(&list, behind, behind, blanks, 1);
    MendText moved = *line;
    if (!apply(&moved, list) || !marks_in_columns(moved))
        return false;
    *line = moved;
    return true;
}

// A tab before the marks is a visible cause of their shift, and only its own
// mend may move them.
static bool holds_tab_before_marks(const MendText& line)
{
    auto end = static_cast<std::size_t>(line.length < tabs_end ? line.length : tabs_end);
    return end > 0 && std::memchr(line.text, '\t', end) != nullptr;
}

static MendSet mend_marks(MendText* line, MendSet allowed)
{
    int utf8 = utf8_shift(*line);
    if (utf8 > 0) {
        bool mended = (allowed & mend_bit(finding_utf8_before_marks)) != 0 &&
            !marks_in_columns(*line) && shift_marks(line, utf8);
        return mended ? mend_bit(finding_utf8_before_marks) : 0;
    }
    // Marks that stand in their columns already read as written, whatever
    // stands behind them.
    if (holds_tab_before_marks(*line) || columns_hold_marks(*line))
        return 0;
    int shift = written_marks_shift(*line);
    bool mended =
        shift != 0 && (allowed & mend_bit(finding_marks_shifted)) != 0 && shift_marks(line, shift);
    return mended ? mend_bit(finding_marks_shifted) : 0;
}

// A copy of the judged line for the questions below, which mend it.
static MendText asked;

static bool load_asked(const char* bytes, int length)
{
    if (length > mendable_length)
        return false;
    std::memcpy(asked.text, bytes, static_cast<std::size_t>(length));
    asked.text[length] = '\0';
    asked.length = length;
    return true;
}

int visible_shift(const char* bytes, int length, bool* by_tabs)
{
    *by_tabs = false;
    if (!load_asked(bytes, length))
        return 0;
    int utf8 = utf8_shift(asked);
    if (utf8 > 0)
        return !marks_in_columns(asked) && shift_marks(&asked, utf8) ? utf8 : 0;
    *by_tabs = true;
    int tab_width = tab_width_of(bytes, length);
    if (!holds_tab_before_marks(asked) || !mend_tabs(&asked))
        return 0;
    // The marks move by what the tabs before them hide; a tab among them
    // moves each by another amount.
    int at = 0;
    int shown = 0;
    for (; at < length && shown < column_position(1); ++at)
        shown = bytes[at] == '\t' ? (shown / tab_width + 1) * tab_width : shown + 1;
    int shift = at - shown;
    int end = std::min(length, marks_end + shift);
    bool among =
        at < end && std::memchr(bytes + at, '\t', static_cast<std::size_t>(end - at)) != nullptr;
    return among ? 0 : shift;
}

// Whether all ten marks stand `shift` off their columns, asked of the bytes
// as they are, before any copy: nearly every line says no at once.
static bool may_be_off_by(const char* bytes, int length, int shift)
{
    int last = column_position(characteristic_count) + shift;
    if (last >= length || !is_written_mark(bytes[last]) || bytes[last] == ' ' ||
        bytes[marks_start + shift] != ' ')
        return false;
    for (int column = 1; column <= characteristic_count; ++column) {
        int at = column_position(column) + shift;
        if (at >= length || bytes[at] == ' ' || !is_written_mark(bytes[at]))
            return false;
        if (column < characteristic_count && at + 1 < length && bytes[at + 1] != ' ')
            return false;
    }
    return true;
}

int written_marks_moved(const char* bytes, int length)
{
    // Marks moved back left need blanks where column 1 stands.
    int most = length > column_position(1) && bytes[column_position(1)] == ' ' ? widest_shift : -1;
    bool may = false;
    for (int shift = -widest_shift; shift <= most && !may; ++shift)
        may = shift != 0 && may_be_off_by(bytes, length, shift);
    if (!may || !load_asked(bytes, length) || utf8_shift(asked) > 0 ||
        holds_tab_before_marks(asked) || columns_hold_marks(asked))
        return 0;
    int shift = written_marks_shift(asked);
    return shift != 0 && shift_marks(&asked, shift) ? shift : 0;
}

bool is_blank_text(const char* line, int length)
{
    for (int at = 0; at < length; ++at) {
        if (line[at] != ' ' && line[at] != '\t' && line[at] != '\n')
            return false;
    }
    return true;
}

// The column heading: the columns' numbers in their places.
static bool is_column_heading(const char* line, int length)
{
    for (int column = 1; column < characteristic_count; ++column) {
        int at = column_position(column);
        if (at >= length || line[at] != '0' + column)
            return false;
    }
    return true;
}

bool looks_like_heading(const char* line, int length)
{
    return is_list_separator(line) || is_column_heading(line, length);
}

bool marks_stand_in_columns(const char* bytes, int length)
{
    return load_asked(bytes, length) && marks_in_columns(asked);
}

// kordane reads the size token from 59 on; one that begins at 58 is moved
// there. One that begins with a mark may hold column A's mark moved one
// position right, and the size kordane reads behind it the one meant.
static bool mend_size_at_58(MendText* line)
{
    if (!size_begins_at_58(line->text, line->length) ||
        is_written_mark(line->text[size_token_position - 1]))
        return false;
    Replacements list{};
    add_replacement(&list, size_token_position - 1, size_token_position - 1, blanks, 1);
    return apply(line, list);
}

static const char* size_token(const MendText& line)
{
    return find_size_token(line.text + size_token_position);
}

// The size token whose own faults are mended: none while it begins at 58,
// where the check names only that, until the token has moved.
static const char* judged_size_token(const MendText& line)
{
    return size_begins_at_58(line.text, line.length) ? nullptr : size_token(line);
}

static bool is_digits(const char* at, int count)
{
    for (int index = 0; index < count; ++index) {
        if (!is_digit(at[index]))
            return false;
    }
    return true;
}

static bool is_capital_damage_letter(char c)
{
    return damage_letter_bit(c) != 0;
}

static bool is_small_damage_letter(char c)
{
    return c >= 'a' && c <= 'z' && damage_letter_bit(static_cast<char>(c - 'a' + 'A')) != 0;
}

static const char* token_end(const char* token)
{
    while (!ends_size_token(*token))
        ++token;
    return token;
}

// Damage letters in either case, at least one a capital, from `letters` to
// the token's end: `letters`, or null.
static const char* glued_letters(const char* letters, const char* end)
{
    bool capital = false;
    for (const char* at = letters; at < end; ++at) {
        if (!is_capital_damage_letter(*at) && !is_small_damage_letter(*at))
            return nullptr;
        capital = capital || is_capital_damage_letter(*at);
    }
    return capital && letters < end ? letters : nullptr;
}

static bool is_digit_group(const char* at, char separator)
{
    return at[0] == separator && is_digits(at + 1, 3);
}

int digit_groups_length(const char* token)
{
    int lead = 0;
    while (lead < 4 && is_digit(token[lead]))
        ++lead;
    char separator = token[lead];
    bool blank = separator == ' ';
    if (lead == 0 || lead > 3 || (separator != ',' && separator != '.' && !blank))
        return 0;
    const char* at = token + lead;
    while (is_digit_group(at, separator) && (!blank || ends_size_token(at[4])))
        at += 4;
    if (at == token + lead)
        return 0;
    bool ends = blank || ends_size_token(*at) || glued_letters(at, token_end(at)) == at;
    return ends ? static_cast<int>(at - token) : 0;
}

// Joins the groups of digit_groups_length. Behind groups apart by blanks a
// digit or a byte other than a blank or a tab may still be part of the
// size, so that line is left to the keeper.
static bool mend_digit_groups(MendText* line)
{
    const char* token = judged_size_token(*line);
    int length = token != nullptr ? digit_groups_length(token) : 0;
    if (length == 0)
        return false;
    const char* end = token + length;
    bool blank = end[-4] == ' ';
    if (blank && !(*end == '\0' || *end == '\t' || (*end == ' ' && !is_digit(end[1]))))
        return false;
    Replacements list{};
    for (const char* at = token; at < end; ++at) {
        if (is_digit(*at))
            continue;
        if (list.count == most_replacements)
            return false;
        auto start = static_cast<int>(at - line->text);
        add_replacement(&list, start, start + 1, blanks, 0);
    }
    // Damage letters glued behind the groups are parted by the next mend.
    return apply(line, list);
}

// Where damage letters glued to the token begin, or null: behind the digits
// of a size, or behind a size word that ends in a small letter and still
// reads as that word once they are gone.
static const char* glued_damage(const char* token, const char* end)
{
    if (is_digit(*token)) {
        const char* letters = token;
        while (is_digit(*letters))
            ++letters;
        return glued_letters(letters, end);
    }
    const char* letters = end;
    while (letters > token && is_capital_damage_letter(letters[-1]))
        --letters;
    if (letters == end || letters == token || letters[-1] < 'a' || letters[-1] > 'z')
        return nullptr;
    SizeKind kind = size_kind_of(token);
    static char word[line_buffer_size];
    auto length = static_cast<std::size_t>(letters - token);
    std::memcpy(word, token, length);
    std::memcpy(word + length, " ", 2);
    return kind != size_not_applicable && size_kind_of(word) == kind ? letters : nullptr;
}

int glued_damage_start(const char* token, int length)
{
    const char* letters = glued_damage(token, token + length);
    return letters != nullptr ? static_cast<int>(letters - token) : 0;
}

static bool mend_glued_damage(MendText* line)
{
    const char* token = judged_size_token(*line);
    const char* letters = token != nullptr ? glued_damage(token, token_end(token)) : nullptr;
    if (letters == nullptr)
        return false;
    Replacements list{};
    auto place = static_cast<int>(letters - line->text);
    add_replacement(&list, place, place, blanks, 1);
    return apply(line, list);
}

// The damage letters' word: the first behind the size token, of the letters
// B P D F L O only, holding a capital, or one such letter alone. A longer
// word in small letters only may be a remark (old, pod) and is left alone.
static bool mend_damage_case(MendText* line)
{
    const char* at = find_size_token(token_end(size_token(*line)));
    // A word of the damage area runs to a blank, a tab or the line's end.
    const char* end = at;
    while (*end != ' ' && *end != '\t' && *end != '\0')
        ++end;
    bool capital = false;
    bool small = false;
    for (const char* letter = at; letter < end; ++letter) {
        capital = capital || is_capital_damage_letter(*letter);
        small = small || is_small_damage_letter(*letter);
        if (!is_capital_damage_letter(*letter) && !is_small_damage_letter(*letter))
            return false;
    }
    if (!small || (!capital && end - at != 1))
        return false;
    for (char* letter = line->text + (at - line->text); letter < end; ++letter)
        *letter =
            static_cast<char>(is_small_damage_letter(*letter) ? *letter - 'a' + 'A' : *letter);
    return true;
}

using LineMend = bool (*)(MendText*);

struct LayoutMend {
    FindingKind kind;
    LineMend mend;
};

// Behind the marks, in the order they are applied.
constexpr LayoutMend size_mends[] = {
    {finding_size_at_58, mend_size_at_58},
    {finding_size_digit_groups, mend_digit_groups},
    {finding_damage_glued, mend_glued_damage},
    {finding_damage_lower_case, mend_damage_case},
};

// One round of mends 1 to 6, in their order.
static MendSet mend_layout_once(MendText* line, MendSet allowed)
{
    MendSet applied = 0;
    if ((allowed & tab_mend_kinds) == tab_mend_kinds && mend_tabs(line))
        applied |= tab_mend_kinds;
    applied |= mend_marks(line, allowed);
    if (line->length <= size_token_position)
        return applied;
    for (const LayoutMend& step : size_mends) {
        if ((allowed & mend_bit(step.kind)) != 0 && step.mend(line))
            applied |= mend_bit(step.kind);
    }
    return applied;
}

// A later mend can make an earlier one possible (a blank put in front of a
// size at 58 frees the place of column A for marks moved back), and a
// second --fix must change nothing: the rounds go on until one mends
// nothing. Each mend only moves blanks toward the columns, so few do.
constexpr int most_mend_rounds = 4;

// Mends 1 to 6 on a line without CRs that reads as an entry, or that a
// tab's mend makes one: its tabs hid the marks' columns and its length.
static MendSet mend_layout(MendText* line, MendSet allowed, bool known_entry)
{
    // Where the keeper's tabs read two ways, any mend would guess.
    if (tab_reading_in_doubt(line->text, line->length))
        return 0;
    bool entry = known_entry || reads_as_entry(line->text, line->length);
    MendSet applied = 0;
    for (int round = 0; round < most_mend_rounds; ++round) {
        // Of a line too short for an entry, only tabs are mended, and the
        // rest once they have made it one.
        MendSet now = entry || applied != 0 ? allowed : allowed & tab_mend_kinds;
        MendSet mended = mend_layout_once(line, now);
        if (mended == 0)
            break;
        applied |= mended;
    }
    return applied;
}

// While the CRs are judged, the line is worked on as one text in which a
// CR found to end a line has become a line feed: the text between two CRs
// or line feeds is what either side of a CR reads as.
static bool is_cut(char c)
{
    return c == '\r' || c == '\n';
}

static int segment_before(const MendText& text, int cr)
{
    int start = cr;
    while (start > 0 && !is_cut(text.text[start - 1]))
        --start;
    return start;
}

static int segment_after(const MendText& text, int cr)
{
    int end = cr + 1;
    while (end < text.length && !is_cut(text.text[end]))
        ++end;
    return end;
}

// What stands behind a CR up to the end of its line: only CRs, or only
// blanks and CRs.
static bool only_behind(const MendText& text, int cr, bool blanks_too)
{
    for (int at = cr + 1; at < text.length && text.text[at] != '\n'; ++at) {
        if (text.text[at] != '\r' && !(blanks_too && text.text[at] == ' '))
            return false;
    }
    return true;
}

// A CR removed with only CRs behind it answers the finding of a CR that
// moves nothing; one with more behind it, the finding of a stray CR.
enum CrReading { cr_kept, cr_removed, cr_extra, cr_line_end };

// A CR between two texts that each read as an entry ends a line; one with
// nothing but blanks behind it, or inside a line that reads as an entry only
// with the CR gone, is removed; any other has a second reading.
static CrReading read_cr(const MendText& text, int cr)
{
    int before = segment_before(text, cr);
    int after_end = segment_after(text, cr);
    bool entry_before = reads_as_entry(text.text + before, cr - before);
    bool entry_after = reads_as_entry(text.text + cr + 1, after_end - cr - 1);
    if (entry_before && entry_after)
        return cr_line_end;
    if (only_behind(text, cr, false))
        return cr_extra;
    if (only_behind(text, cr, true))
        return cr_removed;
    if (entry_before || entry_after)
        return cr_kept;
    static char joined[mended_room];
    int joined_length = cr - before;
    std::memcpy(joined, text.text + before, static_cast<std::size_t>(joined_length));
    std::memcpy(
        joined + joined_length, text.text + cr + 1, static_cast<std::size_t>(after_end - cr - 1));
    joined_length += after_end - cr - 1;
    return reads_as_entry(joined, joined_length) ? cr_removed : cr_kept;
}

static void remove_byte(MendText* text, int at)
{
    std::memmove(text->text + at, text->text + at + 1, static_cast<std::size_t>(text->length - at));
    --text->length;
}

static int count_line_ends(const MendText& text)
{
    int count = 0;
    for (int at = 0; at < text.length; ++at)
        count += text.text[at] == '\n' ? 1 : 0;
    return count;
}

// The kind of finding the check names each CR of the stored line with, in
// their order, as the CRs still in the text stand.
static FindingKind cr_kinds[mendable_stored_length];

static int name_crs(const MendText& text)
{
    int count = 0;
    int before = 0;
    for (int at = 0; at < text.length; ++at) {
        if (text.text[at] != '\r') {
            ++before;
            continue;
        }
        int behind = 0;
        for (int next = at + 1; next < text.length && text.text[next] != '\r'; ++next)
            ++behind;
        bool only_crs = only_behind(text, at, false);
        cr_kinds[count++] = cr_finding_kind(before, behind, only_crs);
        before = 0;
    }
    return count;
}

static void forget_cr(int ordinal, int count)
{
    std::memmove(cr_kinds + ordinal, cr_kinds + ordinal + 1,
        static_cast<std::size_t>(count - ordinal - 1) * sizeof cr_kinds[0]);
}

// One round over the CRs from left to right, each judged on the text as the
// CRs before it have left it; the kinds it mended, 0 for none. A CR is
// mended only where the kind the check names it with is allowed.
static MendSet judge_crs_once(MendText* text, MendSet allowed, int* count)
{
    MendSet applied = 0;
    int ordinal = 0;
    for (int at = 0; at < text->length; ++at) {
        if (text->text[at] != '\r')
            continue;
        CrReading reading = read_cr(*text, at);
        FindingKind kind = cr_kinds[ordinal];
        if (reading == cr_kept || (allowed & mend_bit(kind)) == 0 ||
            (reading == cr_line_end && count_line_ends(*text) >= most_mended_pieces - 1)) {
            ++ordinal;
            continue;
        }
        applied |= mend_bit(kind);
        forget_cr(ordinal, (*count)--);
        if (reading == cr_line_end) {
            text->text[at] = '\n';
        } else {
            remove_byte(text, at);
            --at;
        }
    }
    return applied;
}

// Removing a CR can make the text beside another CR an entry, and so on
// along the line: the rounds go on until one mends nothing, so that a second
// --fix changes nothing. Each round but the last mends a CR. Once they end,
// a CR left with a second reading leaves the whole line as it stands.
static MendSet judge_crs(MendText* text, MendSet allowed)
{
    int count = name_crs(*text);
    MendSet applied = 0;
    for (;;) {
        MendSet mended = judge_crs_once(text, allowed, &count);
        if (mended == 0)
            break;
        applied |= mended;
    }
    return count == 0 ? applied : 0;
}

static void append_bytes(MendText* piece, const char* from, int length)
{
    std::memcpy(piece->text + piece->length, from, static_cast<std::size_t>(length));
    piece->length += length;
    piece->text[piece->length] = '\0';
}

// A tab grows to at most eight blanks.
static_assert(widest_tab * mendable_stored_length < mended_room, "room for every tab's blanks");

void mend_stored_line(
    const char* bytes, int length, MendSet allowed, bool reads_as_entry_line, MendedLine* result)
{
    static MendText text;
    static MendText piece;
    result->applied = 0;
    result->pieces = 0;
    result->mended.length = 0;
    result->mended.text[0] = '\0';
    // kordane reads no further than a NUL: what stands behind it has no
    // reading to mend toward.
    if (length > mendable_stored_length ||
        std::memchr(bytes, '\0', static_cast<std::size_t>(length)) != nullptr)
        return;
    // Nearly every line holds no CR: it is mended as it stands.
    if (std::memchr(bytes, '\r', static_cast<std::size_t>(length)) == nullptr) {
        append_bytes(&result->mended, bytes, length);
        result->applied = mend_layout(&result->mended, allowed, reads_as_entry_line);
        result->piece_end[result->pieces++] = result->mended.length;
        return;
    }
    text.length = 0;
    append_bytes(&text, bytes, length);
    MendSet crs = judge_crs(&text, allowed);
    if (crs == 0)
        return;
    result->applied = crs;
    // Each line the CRs' mends leave takes the other mends.
    for (int start = 0; start <= text.length;) {
        const void* feed =
            std::memchr(text.text + start, '\n', static_cast<std::size_t>(text.length - start));
        int end = feed != nullptr ? static_cast<int>(static_cast<const char*>(feed) - text.text)
                                  : text.length;
        piece.length = 0;
        append_bytes(&piece, text.text + start, end - start);
        result->applied |= mend_layout(&piece, allowed, false);
        append_bytes(&result->mended, piece.text, piece.length);
        result->piece_end[result->pieces++] = result->mended.length;
        start = end + 1;
    }
}
