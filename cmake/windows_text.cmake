# Writes OUTPUT for the Windows zip with CR LF line ends, so that every
# editor there shows its lines: the manual page INPUT rendered as plain text
# by GROFF when that is set, the text file INPUT as it stands otherwise.
#   cmake [-DGROFF=groff] -DINPUT=in -DOUTPUT=out -P windows_text.cmake
if(GROFF)
    # No bold or underlining by overstrike, no escape sequences: bare text.
    execute_process(
        COMMAND ${GROFF} -mandoc -Tascii -P-c -P-b -P-u ${INPUT}
        OUTPUT_VARIABLE text
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${GROFF} could not render ${INPUT}")
    endif()
else()
    file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
