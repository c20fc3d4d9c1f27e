// Runs a body of code with standard output sent to a temporary file and
// gives what it wrote, for tests that compare whole printed texts.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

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
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}
