// Prints the legend from the legend table; an empty line parts the damage
// letters from the characteristics.
#include "report/legend.h"

#include <cstdio>

#include "base/records.h"

void print_legend()
{
    std::fputs("\n", stdout);
    std::printf("%s\n", legend_table[0]);
    std::fputs("Legend:\n", stdout);
    for (int row = 1; row < legend_row_count; ++row) {
        if (row == first_characteristic_row)
            std::fputs("\n", stdout);
        std::printf("\t%s\n", legend_table[row]);
    }
}
