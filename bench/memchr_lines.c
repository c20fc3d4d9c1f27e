/* The floor of the benchmark: one pass over a file in 64 KiB blocks that
 * counts its line feeds with memchr, the least work any reader of lines can
 * do. Prints the count. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: memchr_lines FILE\n");
        return 2;
    }
    FILE *file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    static char block[1 << 16];
    unsigned long lines = 0;
    size_t count;
    while ((count = fread(block, 1, sizeof block, file)) > 0) {
        const char *at = block;
        const char *end = block + count;
        while ((at = memchr(at, '\n', (size_t)(end - at))) != NULL) {
            ++lines;
            ++at;
        }
    }
    fclose(file);
    printf("%lu\n", lines);
    return 0;
}
