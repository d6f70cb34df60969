# Writes into OUT the source this build is made from, for the version the program shows:
# the commit, the number of commits of its history (0 where git cannot count them: a
# shallow clone) and whether tracked files held changes not committed. A source folder that
# is not itself a git checkout (a copy, an archive unpacked, git missing or refusing the
# folder) gives no commit and 0; nothing here fails the build. Run at every build, it
# rewrites OUT only when a value changed, so that a build without a new commit compiles and
# links nothing anew.
#   cmake -DSOURCE=<folder> -DOUT=<file> [-DGIT=<git>] -P BuildSource.cmake
cmake_minimum_required(VERSION 3.21)

set(commit "")
set(number 0)
set(modified false)

function(git_output var)
  execute_process(COMMAND "${GIT}" --no-optional-locks -C "${SOURCE}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    set(${var} "${out}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

if(GIT)
  # Only the source folder's own checkout: a copy of it unpacked inside another one
  # would otherwise be named by that one's commit.
  git_output(top rev-parse --show-toplevel)
  file(REAL_PATH "${SOURCE}" source_real)
  if(top)
    file(REAL_PATH "${top}" top)
  endif()
  if(top STREQUAL source_real)
    git_output(head rev-parse --short HEAD)
    if(head MATCHES "^[0-9a-f]+$")
      set(commit "${head}")
      git_output(shallow rev-parse --is-shallow-repository)
      git_output(count rev-list --count HEAD)
      if(NOT shallow STREQUAL "true" AND count MATCHES "^[0-9]+$")
        set(number ${count})
      endif()
      execute_process(COMMAND "${GIT}" --no-optional-locks -C "${SOURCE}" status --porcelain --untracked-files=no
                      RESULT_VARIABLE rc OUTPUT_VARIABLE changes ERROR_QUIET)
      if(NOT rc EQUAL 0 OR NOT changes STREQUAL "")
        set(modified true)
      endif()
    endif()
  endif()
endif()

set(text "// Made at every build by cmake/BuildSource.cmake: the source this program was built from.
#include \"db/BuildSource.h\"

gabrolix::db::BuildSource gabrolix::db::TheBuildSource()
{
    return {${number}, \"${commit}\", ${modified}};
}
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
