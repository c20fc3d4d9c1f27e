# Writes OUTPUT, the README as installed: the title line of INPUT, then the
# text of PREFACE, then the rest of INPUT.
#   cmake -DINPUT=README.md -DPREFACE=preface.md -DOUTPUT=out -P installed_readme.cmake
file(READ ${INPUT} text)
file(READ ${PREFACE} preface)
string(FIND "${text}" "\n\n" title_end)
if(title_end LESS 0)
    message(FATAL_ERROR "${INPUT}: no title line")
endif()
math(EXPR title_end "${title_end} + 2")
string(SUBSTRING "${text}" 0 ${title_end} title)
string(SUBSTRING "${text}" ${title_end} -1 rest)
file(WRITE ${OUTPUT} "${title}${preface}${rest}")
