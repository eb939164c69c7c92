# Read by cpack before it makes the Debian package: the packages of the QML modules our QML needs
# (its imports and, through the installed qmldir files, theirs)
# and of the platform plugin, found on this machine (scripts/qml_depends.py). dpkg-shlibdeps adds the
# libraries' packages to these.
if(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(COMMAND /usr/bin/python3 ${CPACK_TESS_QML_DEPENDS} ${CPACK_TESS_QML_SOURCE_DIR}
                            ${CPACK_TESS_QT_QML_DIR} ${CPACK_TESS_QT_PLUGIN_DIR}
                    OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The packages of the QML modules could not be found (qml_depends.py: ${result})")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
