// What the fuzz targets share: the end of a run made catchable, and the
// standard streams captured in memory so that each run's output can be
// checked. Only the fuzz build links these.
#pragma once

#include <cstddef>
#include <cstdint>

// Thrown by the fuzz build's end_run in place of ending the process.
struct RunEnded {
    int status;
};

// The text written to standard output since capture_output began.
struct Captured {
    const char* text;
    std::size_t length;
};

// Points stdout and stderr at memory streams; the key read finds its
// standard input at end of data, never the fuzzer's own.
void capture_output();

// Flushes and gives what stdout received so far.
Captured captured_stdout();

// Puts the real stdout and stderr back and frees the captured text.
void release_output();

// Ends the fuzzing process with a message when a property does not hold, so
// that libFuzzer keeps the input that broke it.
void require(bool holds, const char* property);

// The selection of the list targets: damage letters, column filters, size
// mode and limit from the first header_length bytes of the input.
constexpr std::size_t header_length = 10;
void choose_selection(const std::uint8_t* header);
