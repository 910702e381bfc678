# Writes a C++ source that holds a text file as one constant:
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=identifier -P EmbedText.cmake
# The text goes into a raw string literal, so it must not contain the literal's closing sequence.

file(READ "${INPUT}" content)

string(FIND "${content}" ")orbo_text\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains the closing sequence of the raw string")
endif()

get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
    "// Generated from ${input_name}; edit that file instead.\n"
    "extern const char ${NAME}[];\n"
    "const char ${NAME}[] = R\"orbo_text(${content})orbo_text\";\n")
