# Writes OUTPUT for the Windows zip with CR LF line ends, so that every
# editor there shows its lines: the manual page INPUT rendered as plain text
# by GROFF when that is set, the text file INPUT as it stands otherwise.
#   cmake [-DGROFF=groff] -DINPUT=in -DOUTPUT=out -P windows_text.cmake
# A page gives its Windows form: the stretches between the comment lines
# `.\" Unix only:` and `.\" Unix only ends.` are left out, the comment lines
# that begin `.\" Windows: ` are taken as text, and the prompt of an example
# is cmd's `>` instead of `$`.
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
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
