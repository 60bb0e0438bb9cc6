# Writes the header with the release number and the git commit of the checkout the program is
# built from. Runs at every build so that the commit is never stale; configure_file rewrites
# the header only when its content changes, so an unchanged commit recompiles nothing.
#   cmake -DSOURCE_DIR=... -DNUMBER=0.10 -DTEMPLATE=... -DOUTPUT=... -P WriteBuildVersion.cmake
set(QUORVEL_VERSION_NUMBER "${NUMBER}")
set(QUORVEL_VERSION_COMMIT "")

find_package(Git QUIET)
if(GIT_FOUND)
  # Only the project's own checkout counts: a source tree unpacked inside some other repository
  # must not be stamped with that repository's commit.
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --abbrev=12
                              --dirty=-modified --exclude=*
                      OUTPUT_VARIABLE commit RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(status EQUAL 0 AND commit MATCHES "^[0-9a-f]+(-modified)?$")
        set(QUORVEL_VERSION_COMMIT "${commit}")
      endif()
    endif()
  endif()
endif()

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
