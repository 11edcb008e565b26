# Checks the documents that an installation into PREFIX holds: run with
# cmake -P and -DPREFIX, -DMANDIR, -DDATADIR and -DDOCDIR (the install dirs).
cmake_minimum_required(VERSION 3.25)

foreach(file
    ${MANDIR}/man1/bubble-finder.1
    ${MANDIR}/man1/bubble-finder-gen.1
    ${DATADIR}/bash-completion/completions/bubble-finder
    ${DATADIR}/bash-completion/completions/bubble-finder-gen
    ${DOCDIR}/LICENSE)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# man formats each page; a warning of groff is a fault of the page.
find_program(MAN man)
if(MAN)
  foreach(page bubble-finder bubble-finder-gen)
    execute_process(COMMAND ${MAN} --warnings -l "${PREFIX}/${MANDIR}/man1/${page}.1"
                    OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT text MATCHES "SYNOPSIS")
      message(FATAL_ERROR "man cannot read ${page}.1 (${status}): ${warnings}")
    endif()
  endforeach()
endif()

# Each completion loads into bash and completes one of its words.
find_program(BASH bash)
if(BASH)
  set(completions "${PREFIX}/${DATADIR}/bash-completion/completions")
  foreach(case
      "bubble-finder|--format table --for|--format"
      "bubble-finder|--format |raw table json csv summary dot svg png html"
      "bubble-finder-gen|--vers|--version"
      "bubble-finder-gen|--ki|--kind"
      "bubble-finder-gen|--kind |universe roads")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 command)
    list(GET parts 1 words)
    list(GET parts 2 expected)
    string(REPLACE "-" "_" function "_${command}")
    execute_process(
      COMMAND ${BASH} -c "source '${completions}/${command}' && COMP_WORDS=(${command} ${words}) &&
                          [[ '${words}' == *' ' ]] && COMP_WORDS+=('') ;
                          COMP_CWORD=$((\${#COMP_WORDS[@]} - 1)) && ${function} &&
                          echo \"\${COMPREPLY[*]}\""
      OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT got STREQUAL expected)
      message(FATAL_ERROR "completion of '${command} ${words}' gave '${got}', not '${expected}'")
    endif()
  endforeach()
endif()
