# `cmake --install` into a fresh prefix holds what a person who installs Kelvanor needs: the
# program and its demo launcher, the manual page, the user's manual with every page of
# docs/manual and its pictures, the public-domain Austen sample with its option file, the
# dictionaries and the desktop entry, and not the fortune corpus (test data only).
#   cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -DSOURCE=<source dir> -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    bin/kelvanor bin/kelvanor-demo share/man/man1/kelvanor.1
    share/applications/kelvanor.desktop
    share/kelvanor/demo/austen/AUSTEN.DBF share/kelvanor/demo/austen/AUSTEN.FPT
    share/kelvanor/demo/austen/AUSTEN.STR share/kelvanor/demo/austen/AUSTEN.VLB
    share/kelvanor/demo/austen/AUSTEN.OPT share/kelvanor/demo/austen/README.md
    share/kelvanor/dictionaries/SENTIMENT.CAT share/kelvanor/dictionaries/STOPWORDS.EXC
    share/doc/kelvanor/manual/index.html share/doc/kelvanor/word-count.png)
file(GLOB pages ${SOURCE}/docs/manual/*.md)
foreach(page IN LISTS pages)
  get_filename_component(name ${page} NAME_WE)
  list(APPEND expected share/doc/kelvanor/manual/${name}.html)
endforeach()
set(missing)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from the installed tree: ${missing}")
endif()
file(GLOB_RECURSE fortunes ${PREFIX}/*FORTUNE*)
if(fortunes)
  message(FATAL_ERROR "the fortune corpus is installed: ${fortunes}")
endif()
# The option file's dictionaries are those installed beside the sample.
file(READ ${PREFIX}/share/kelvanor/demo/austen/AUSTEN.OPT options)
foreach(dictionary SENTIMENT.CAT STOPWORDS.EXC)
  if(NOT options MATCHES "dictionaries/${dictionary}")
    message(FATAL_ERROR "AUSTEN.OPT does not name dictionaries/${dictionary}")
  endif()
endforeach()
message(STATUS "installed tree complete: ${PREFIX}")
