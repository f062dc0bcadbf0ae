# Embeds the icon SVGs, the icon set's licence and the application logo into dazod_core.
# The Lucide icons come from the npm package lucide-static at the version pinned in
# scripts/fetch-icons.sh; our own drawings live in src/ui/icons.

file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/fetch-icons.sh DAZOD_LUCIDE_VERSION_LINE
     REGEX "^LUCIDE_STATIC_VERSION=")
string(REGEX REPLACE "^LUCIDE_STATIC_VERSION=" "" DAZOD_LUCIDE_VERSION "${DAZOD_LUCIDE_VERSION_LINE}")

set(DAZOD_LUCIDE_DIR ${CMAKE_BINARY_DIR}/npm/node_modules/lucide-static)
set(DAZOD_LUCIDE_INSTALLED_VERSION "")
if(EXISTS ${DAZOD_LUCIDE_DIR}/package.json)
    file(READ ${DAZOD_LUCIDE_DIR}/package.json DAZOD_LUCIDE_PACKAGE_JSON)
    string(JSON DAZOD_LUCIDE_INSTALLED_VERSION ERROR_VARIABLE DAZOD_LUCIDE_JSON_ERROR
           GET "${DAZOD_LUCIDE_PACKAGE_JSON}" version)
endif()

if(NOT DAZOD_LUCIDE_INSTALLED_VERSION STREQUAL DAZOD_LUCIDE_VERSION)
    message(STATUS "Fetching lucide-static ${DAZOD_LUCIDE_VERSION} with npm")
    execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-icons.sh ${CMAKE_BINARY_DIR}
                    RESULT_VARIABLE DAZOD_FETCH_ICONS_RESULT)
    if(NOT DAZOD_FETCH_ICONS_RESULT EQUAL 0 OR NOT EXISTS ${DAZOD_LUCIDE_DIR}/LICENSE)
        message(FATAL_ERROR
            "Could not fetch the icon set lucide-static@${DAZOD_LUCIDE_VERSION} with npm. "
            "Install the Debian package 'npm', make sure the npm registry is reachable, "
            "then configure again (or run scripts/fetch-icons.sh ${CMAKE_BINARY_DIR}).")
    endif()
endif()

set(DAZOD_LUCIDE_ICONS
    chevron-down chevron-up circle external-link folder-open music route save settings
    sliders-horizontal spotlight square theater upload video)

set(DAZOD_ICON_FILES "")
foreach(icon ${DAZOD_LUCIDE_ICONS})
    if(NOT EXISTS ${DAZOD_LUCIDE_DIR}/icons/${icon}.svg)
        message(FATAL_ERROR "lucide-static@${DAZOD_LUCIDE_VERSION} has no icon ${icon}.svg")
    endif()
    list(APPEND DAZOD_ICON_FILES ${DAZOD_LUCIDE_DIR}/icons/${icon}.svg)
endforeach()
list(APPEND DAZOD_ICON_FILES ${CMAKE_SOURCE_DIR}/src/ui/icons/play.svg
                             ${CMAKE_SOURCE_DIR}/src/ui/icons/trash-2.svg)

set(DAZOD_ICON_DATA_CPP ${CMAKE_BINARY_DIR}/generated/DazodIconData.cpp)
add_custom_command(
    OUTPUT ${DAZOD_ICON_DATA_CPP}
    COMMAND ${CMAKE_COMMAND}
            "-DOUTPUT=${DAZOD_ICON_DATA_CPP}"
            "-DICON_FILES=${DAZOD_ICON_FILES}"
            "-DLICENCE_FILE=${DAZOD_LUCIDE_DIR}/LICENSE"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedIconFiles.cmake
    DEPENDS ${DAZOD_ICON_FILES} ${DAZOD_LUCIDE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/cmake/EmbedIconFiles.cmake
    COMMENT "Embedding icons"
    VERBATIM)
target_sources(dazod_core PRIVATE ${DAZOD_ICON_DATA_CPP})

# The application logo, a PNG drawn by scripts/make-logo.py; the header shows a glow made from it.
set(DAZOD_LOGO_FILE ${CMAKE_SOURCE_DIR}/src/app/logo/dazod-logo.png)
set(DAZOD_LOGO_DATA_CPP ${CMAKE_BINARY_DIR}/generated/DazodLogoData.cpp)
add_custom_command(
    OUTPUT ${DAZOD_LOGO_DATA_CPP}
    COMMAND ${CMAKE_COMMAND}
            "-DOUTPUT=${DAZOD_LOGO_DATA_CPP}"
            "-DINPUT=${DAZOD_LOGO_FILE}"
            "-DHEADER=app/LogoData.h"
            "-DSYMBOL=embeddedLogoPng"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedBinaryFile.cmake
    DEPENDS ${DAZOD_LOGO_FILE} ${CMAKE_SOURCE_DIR}/cmake/EmbedBinaryFile.cmake
    COMMENT "Embedding the logo"
    VERBATIM)
target_sources(dazod_core PRIVATE ${DAZOD_LOGO_DATA_CPP})
