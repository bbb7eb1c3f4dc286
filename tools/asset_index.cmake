# Writes the asset index: every file of the game's assets folder, one '/'-separated path a line,
# sorted. The game reads it instead of listing folders (a phone's package cannot be listed).
# Generators (*.py) are not game data and are left out, as the install rules leave them out.
#
#   cmake -DSOURCE=<assets folder> -DDEST=<folder> [-DLINK=ON] -P tools/asset_index.cmake
#
# DEST/index.txt is rewritten only when the list changed. LINK=ON also makes DEST a folder of
# links to SOURCE's top-level entries, so a build tree holds assets/ beside its binaries, as an
# installed or unpacked game does.
if(NOT SOURCE OR NOT DEST)
    message(FATAL_ERROR "asset_index.cmake needs -DSOURCE=<assets folder> -DDEST=<folder>")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(FILTER files EXCLUDE REGEX "(^|/)(__pycache__/|\\.)|\\.py$")
list(SORT files)
list(JOIN files "\n" text)
set(text "${text}\n")

file(MAKE_DIRECTORY "${DEST}")
set(index "${DEST}/index.txt")
set(old "")
if(EXISTS "${index}")
    file(READ "${index}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${index}" "${text}")
endif()

if(LINK)
    file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
    foreach(entry ${entries})
        if(NOT EXISTS "${DEST}/${entry}" AND NOT IS_SYMLINK "${DEST}/${entry}")
            file(CREATE_LINK "${SOURCE}/${entry}" "${DEST}/${entry}" SYMBOLIC)
        endif()
    endforeach()
    file(GLOB linked RELATIVE "${DEST}" "${DEST}/*")
    foreach(entry ${linked})
        if(IS_SYMLINK "${DEST}/${entry}" AND NOT EXISTS "${SOURCE}/${entry}")
            file(REMOVE "${DEST}/${entry}")  # a folder the assets no longer have
        endif()
    endforeach()
endif()
