/* Writes a synthetic virus list of invented entries for the benchmark: a
 * preamble, the line of six hyphens, then one entry a line with CR LF line
 * ends and no empty line among them, so that every run reads the whole file.
 * The same count always gives the same bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t state = 0x9E3779B97F4A7C15u;

/* xorshift64*: fast, and the same everywhere. */
static uint32_t next_random(void)
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (uint32_t)((state * 0x2545F4914F6CDD1Du) >> 32);
}

/* True with a chance of per_mille / 1000. */
static int chance(unsigned per_mille)
{
    return next_random() % 1000u < per_mille;
}

static const char *const syllables[] = {
    "ka", "zo", "mir", "tel", "vu", "qua", "ren", "dos", "lim", "ax", "bor", "nek",
    "sy", "pho", "gri", "tun", "ela", "mo", "fex", "hal", "ip", "jor", "wen", "cu",
};
#define SYLLABLE_COUNT (sizeof syllables / sizeof *syllables)

/* How often each characteristic column holds "x", then "?", in per mille. */
static const unsigned present_rate[10] = {150, 200, 600, 200, 600, 450, 50, 100, 50, 30};
static const unsigned unknown_rate = 30;

/* The damage letters and how often each appears, in per mille. */
static const char damage_letters[] = "BPDFLO";
static const unsigned damage_rate[6] = {80, 350, 200, 100, 120, 400};

/* One in five entries carries a word instead of a size. */
static const char *const size_words[] = {
    "Overwrites", "Varies", "Spawning", "Companion", "Unknown", "N/A",
};

static int put_name(char *line)
{
    int length = 0;
    int parts = 2 + (int)(next_random() % 3u);
    for (int part = 0; part < parts; ++part) {
        const char *syllable = syllables[next_random() % SYLLABLE_COUNT];
        size_t size = strlen(syllable);
        memcpy(line + length, syllable, size);
        length += (int)size;
    }
    line[0] = (char)(line[0] - 'a' + 'A');
    if (chance(250))
        length += sprintf(line + length, "-%u", 100u + next_random() % 3900u);
    memset(line + length, ' ', (size_t)(26 - length));
    return 26;
}

static int put_size(char *line)
{
    if (chance(200))
        return sprintf(line, "%s", size_words[next_random() % 6u]);
    /* Sizes from about 100 bytes to about 20 KB, the small ones commoner. */
    unsigned size = 100u + next_random() % 900u;
    if (chance(750))
        size = 1000u + next_random() % (1u + next_random() % 19000u);
    return sprintf(line, "%7u", size);
}

static size_t make_entry(char *line)
{
    int length = put_name(line);
    memset(line + length, ' ', 13);
    length += 13;
    for (int column = 0; column < 10; ++column) {
        char mark = chance(500) ? '.' : ' ';
        if (chance(unknown_rate))
            mark = '?';
        else if (chance(present_rate[column]))
            mark = 'x';
        line[length++] = mark;
        line[length++] = ' ';
    }
    length += put_size(line + length);
    int first = 1;
    for (int letter = 0; letter < 6; ++letter) {
        if (chance(damage_rate[letter])) {
            if (first)
                line[length++] = ' ';
            first = 0;
            line[length++] = damage_letters[letter];
        }
    }
    line[length++] = '\r';
    line[length++] = '\n';
    return (size_t)length;
}

/* Every preamble line is shorter than an entry, so that the peers, which do
 * not skip the preamble, cannot count one of its lines as a match. */
static const char preamble[] =
    "Synthetic virus list for the kordane benchmark.\r\n"
    "Every entry is invented.\r\n"
    "\r\n"
    "------\r\n";

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_list ENTRIES OUTPUT\n");
        return 2;
    }
    long entries = atol(argv[1]);
    FILE *out = fopen(argv[2], "wb");
    if (out == NULL) {
        perror(argv[2]);
        return 1;
    }
    static char block[1 << 16];
    setvbuf(out, block, _IOFBF, sizeof block);
    fputs(preamble, out);
    char line[128];
    for (long entry = 0; entry < entries; ++entry)
        fwrite(line, 1, make_entry(line), out);
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
