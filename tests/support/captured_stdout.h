// Standard output and temporary files read back whole, for tests that
// compare printed texts.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

// Everything written to a temporary file; closes it.
inline std::string read_back(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

template <typename Body>
std::string captured_stdout(Body body)
{
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return read_back(capture);
}
