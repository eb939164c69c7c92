# The application fonts, gathered at build time into one resource folder ":/Fonts/":
#  - Open Sans, Play and Jura from Debian's font packages (fonts-open-sans, fonts-play, fonts-jura);
#  - Font Awesome 5 Free (solid and brands faces) from the npm tarball that scripts/bootstrap fetched
#    and checked, under the resource names the start-up registers;
#  - K7vIconFont, built by scripts/make-icon-font.py from our own outlines in qml/Images/icons/.

set(TESS_FONTAWESOME_VERSION 5.15.4)
set(TESS_FONTAWESOME_SHA256 6d890608585d48f50f6434a90ed3f581e76d360edb26800dba2f782ef3e77e11)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_tess_cache "$ENV{XDG_CACHE_HOME}")
else()
    set(_tess_cache "$ENV{HOME}/.cache")
endif()
set(TESS_FONTAWESOME_ARCHIVE "${_tess_cache}/tessaphon/fortawesome-fontawesome-free-${TESS_FONTAWESOME_VERSION}.tgz"
    CACHE FILEPATH "npm tarball of @fortawesome/fontawesome-free (scripts/bootstrap fetches it)")
set(TESS_SYSTEM_FONT_DIR /usr/share/fonts CACHE PATH "Where Debian's font packages put their files")

# Copies the fonts into the build tree and adds them to `target` as resources under "Fonts/".
function(tess_add_font_resources target)
    if(NOT EXISTS "${TESS_FONTAWESOME_ARCHIVE}")
        message(FATAL_ERROR "Font Awesome tarball missing: ${TESS_FONTAWESOME_ARCHIVE} (run scripts/bootstrap)")
    endif()
    file(SHA256 "${TESS_FONTAWESOME_ARCHIVE}" archive_sha256)
    if(NOT archive_sha256 STREQUAL TESS_FONTAWESOME_SHA256)
        message(FATAL_ERROR "Font Awesome tarball ${TESS_FONTAWESOME_ARCHIVE} has SHA-256 ${archive_sha256}, "
                            "expected ${TESS_FONTAWESOME_SHA256}")
    endif()

    set(font_dir "${CMAKE_CURRENT_BINARY_DIR}/Fonts")
    set(fa_dir "${CMAKE_CURRENT_BINARY_DIR}/fontawesome")
    set(system_fonts
        "truetype/open-sans/OpenSans-Regular.ttf" "truetype/open-sans/OpenSans-Bold.ttf"
        "truetype/play/Play-Regular.ttf" "truetype/play/Play-Bold.ttf" "opentype/jura/Jura-Medium.otf")
    set(outputs)
    foreach(relative IN LISTS system_fonts)
        get_filename_component(name "${relative}" NAME)
        set(source "${TESS_SYSTEM_FONT_DIR}/${relative}")
        if(NOT EXISTS "${source}")
            message(FATAL_ERROR "Font ${source} missing (run scripts/bootstrap)")
        endif()
        add_custom_command(OUTPUT "${font_dir}/${name}"
                           COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${font_dir}/${name}"
                           DEPENDS "${source}" VERBATIM)
        list(APPEND outputs "${font_dir}/${name}")
    endforeach()

    # The npm package ships TrueType faces; the resource names keep the ".otf" the start-up loads.
    set(fa_solid "${font_dir}/Font Awesome 5 Free-Solid-900.otf")
    set(fa_brands "${font_dir}/Font Awesome 5 Brands-Regular-400.otf")
    add_custom_command(
        OUTPUT "${fa_solid}" "${fa_brands}" "${font_dir}/FontAwesome-LICENSE.txt"
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${fa_dir}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${fa_dir}"
        COMMAND ${CMAKE_COMMAND} -E chdir "${fa_dir}" ${CMAKE_COMMAND} -E tar xzf "${TESS_FONTAWESOME_ARCHIVE}"
                package/webfonts/fa-solid-900.ttf package/webfonts/fa-brands-400.ttf package/LICENSE.txt
        COMMAND ${CMAKE_COMMAND} -E copy "${fa_dir}/package/webfonts/fa-solid-900.ttf" "${fa_solid}"
        COMMAND ${CMAKE_COMMAND} -E copy "${fa_dir}/package/webfonts/fa-brands-400.ttf" "${fa_brands}"
        COMMAND ${CMAKE_COMMAND} -E copy "${fa_dir}/package/LICENSE.txt" "${font_dir}/FontAwesome-LICENSE.txt"
        DEPENDS "${TESS_FONTAWESOME_ARCHIVE}" VERBATIM)
    list(APPEND outputs "${fa_solid}" "${fa_brands}")

    file(GLOB icon_outlines CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/qml/Images/icons/*.svg")
    set(icon_font "${font_dir}/K7vIconFont.ttf")
    add_custom_command(OUTPUT "${icon_font}"
                       COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/scripts/make-icon-font.py"
                               "${PROJECT_SOURCE_DIR}/qml/Images/icons" "${icon_font}"
                       DEPENDS "${PROJECT_SOURCE_DIR}/scripts/make-icon-font.py" ${icon_outlines} VERBATIM)
    list(APPEND outputs "${icon_font}")

    set(aliases)
    foreach(output IN LISTS outputs)
        get_filename_component(name "${output}" NAME)
        set_source_files_properties("${output}" PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS "Fonts/${name}")
    endforeach()
    qt_add_resources(${target} "tessaphon_fonts" PREFIX "/" FILES ${outputs})
    add_custom_target(${target}_fonts DEPENDS ${outputs})
    add_dependencies(${target} ${target}_fonts)
    set_property(TARGET ${target} PROPERTY TESS_FONT_DIR "${font_dir}")
endfunction()
