# Writes OUTPUT for the Windows zip with CR LF line ends, so that every
# editor there shows its lines: the manual page INPUT rendered as plain text
# by GROFF when that is set, the text file INPUT as it stands otherwise.
#   cmake [-DGROFF=groff] -DINPUT=in -DOUTPUT=out -P windows_text.cmake
# A page gives its Windows form: the stretches between the comment lines
# `.\" Unix only:` and `.\" Unix only ends.` are left out, the comment lines
# that begin `.\" Windows: ` are taken as text, the prompt of an example
# is cmd's `>` instead of `$`, a reference to one of the two pages names its
# text file, and the heading names the page without a section or a BSD.
file(READ ${INPUT} text)
if(GROFF)
    set(unix_begin ".\\\" Unix only:\n")
    set(unix_end ".\\\" Unix only ends.\n")
    string(FIND "${text}" "${unix_begin}" begin)
    while(begin GREATER_EQUAL 0)
        string(SUBSTRING "${text}" 0 ${begin} head)
        string(SUBSTRING "${text}" ${begin} -1 rest)
        string(FIND "${rest}" "${unix_end}" end)
        if(end LESS 0)
            message(FATAL_ERROR "${INPUT}: a Unix-only stretch that does not end")
        endif()
        string(LENGTH "${unix_end}" end_length)
        math(EXPR end "${end} + ${end_length}")
        string(SUBSTRING "${rest}" ${end} -1 rest)
        set(text "${head}${rest}")
        string(FIND "${text}" "${unix_begin}" begin)
    endwhile()
    string(REPLACE "\n.\\\" Windows: " "\n" text "${text}")
    string(REPLACE "\n.Dl $ " "\n.Dl > " text "${text}")
    string(REGEX REPLACE "\n\\.Xr (kordane|kordane-check) [1-9]" "\n.Pa \\1-manual.txt" text
        "${text}")
    set(page ${OUTPUT}.windows-page)
    file(WRITE ${page} "${text}")
    # No bold or underlining by overstrike, no escape sequences: bare text.
    execute_process(
        COMMAND ${GROFF} -mandoc -Tascii -P-c -P-b -P-u ${page}
        OUTPUT_VARIABLE text
        RESULT_VARIABLE status)
    file(REMOVE ${page})
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${GROFF} could not render ${INPUT}")
    endif()
    # The glyphs that ASCII lacks, such as the bullet, still come as a
    # character, a backspace and another; the last of them stands.
    string(ASCII 8 backspace)
    string(REGEX REPLACE ".${backspace}" "" text "${text}")
    # KORDANE(1)  BSD General Commands Manual  KORDANE(1), the names kept
    # where they stand.
    string(FIND "${text}" "\n" heading_end)
    string(SUBSTRING "${text}" 0 ${heading_end} heading)
    string(SUBSTRING "${text}" ${heading_end} -1 text)
    string(REPLACE "BSD General Commands Manual" "  General Commands Manual  " heading "${heading}")
    string(REGEX REPLACE "^([A-Z-]+)\\([1-9]\\)" "\\1   " heading "${heading}")
    string(REGEX REPLACE "( +)([A-Z-]+)\\([1-9]\\)$" "   \\1\\2" heading "${heading}")
    set(text "${heading}${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
