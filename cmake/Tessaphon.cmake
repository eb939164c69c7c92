# Shared build settings and the helpers every folder uses.

find_program(TESS_CCACHE ccache)
find_program(TESS_ENV env)
if(TESS_CCACHE AND TESS_ENV)
    # The cache is shared by every clone of the tree on the machine: paths below the source root are
    # hashed relative to it and the working directory is not hashed, so a fresh clone in another
    # folder hits what an earlier one compiled. Precompiled headers need the sloppiness settings
    # (the header is compiled in the same build, just before the files that use it). The inode cache
    # keeps each header's hash from one compile to the next: a hit no longer reads the precompiled
    # header's few hundred megabytes again (0.3 s a file before, 20 ms now). The depend mode takes the
    # headers a compile read from the compiler's dependency file instead of running the preprocessor
    # first: a miss costs a tenth less.
    set(TESS_CCACHE_LAUNCHER
        ${TESS_ENV}
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=true"
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_INODECACHE=true" "CCACHE_DEPEND=true"
        ${TESS_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TESS_CCACHE_LAUNCHER})
    set(CMAKE_C_COMPILER_LAUNCHER ${TESS_CCACHE_LAUNCHER})
endif()

# Qt Test writes the absolute build and source folders of every target that links it into the
# compile line, for QFINDTESTDATA; that would make every test object differ from one clone to the
# next. Our tests find their files through TestSupport::SourcePath, so the two are dropped once
# Qt is found (the definitions are read when the build files are generated).
function(tess_drop_qt_test_paths)
    if(TARGET Qt6::Test)
        get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
        list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
        set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS "${definitions}")
    endif()
endfunction()
cmake_language(DEFER CALL tess_drop_qt_test_paths)

# Every target that runs moc runs it through cmake/moc.in (see there), once Qt is found.
function(tess_use_fast_moc)
    if(NOT TARGET Qt6::moc)
        return()
    endif()
    get_target_property(TESS_MOC Qt6::moc IMPORTED_LOCATION)
    set(patterns "")
    foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        list(APPEND patterns "\"-I${dir}\"")
    endforeach()
    list(JOIN patterns ", " TESS_MOC_SKIPPED_INCLUDES)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.in ${PROJECT_BINARY_DIR}/tess-moc @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(dirs ${PROJECT_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/tess-moc)
            endif()
        endforeach()
    endwhile()
endfunction()
cmake_language(DEFER CALL tess_use_fast_moc)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Clang writes the paths of the header it compiles and of the folder it writes to into a precompiled
# header, and every header it reads: made the usual way, each clone of the tree would have one of its
# own, and the compiler cache could share no object built with it between clones. Under clang a
# precompiled header therefore holds only the system's and Qt's headers, named directly, and
# cmake/clang_pch.py makes it from the root folder through standard input and output, so that it is
# the same in every clone. tess_pch_headers(out [header...]): what goes into one, <pch.h>'s
# headers (read from it, so that it stays the one list) and the headers named, in include form.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/pch/pch.h)
function(tess_pch_headers out)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(${out} <pch.h> ${ARGN} PARENT_SCOPE)
        return()
    endif()
    file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/pch/pch.h lines REGEX "^#include <[^>]+>")
    list(TRANSFORM lines REPLACE "^#include (<[^>]+>).*" "\\1")
    set(${out} ${lines} ${ARGN} PARENT_SCOPE)
endfunction()

# A file that uses clang's precompiled header loads it and nothing more. CMake would also include the
# header it was made from, by its absolute path behind -Xclang, where the compiler cache does not make
# a path relative: every object would then differ from one clone to the next. Its headers are all in
# the precompiled header already, and the cache hashes that by content.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

# tess_make_pch(target header...): `target` makes a precompiled header of the headers that others reuse.
function(tess_make_pch target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/clang_pch.py)
        # Ninja follows the files a command names, not what its launcher does: the header's compile
        # names the launcher as a file it depends on, so that a change to it makes the header again.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.cxx
                                    PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/clang_pch.py)
    endif()
endfunction()

if(TESS_FUZZ)
    # Coverage instrumentation in every library, so that libFuzzer sees inside the code a target
    # drives and not only the target itself.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TESS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(NOT TESS_FUZZ)
        # Line tables are all that the sanitizers' reports need (file and line of every frame); full
        # debug information took about half of each compile. -DTESS_DEBUG_INFO=-g for a debugger.
        set(TESS_DEBUG_INFO "-g1" CACHE STRING "Debug information of the sanitizer test configuration")
        add_compile_options(${TESS_DEBUG_INFO})
        # Optimised a little, as the sanitizers' makers advise: unoptimised, our own code ran two to
        # three times slower under them (a Qt Quick test of the middleware took 23 s, 9 s at -O1), a
        # cost a two-core CI run pays in every test, where -O1 costs half again the compile time
        # once per change (the compiler cache keeps the rest). Sibling calls stay calls, so that a
        # report names every frame. -DTESS_SANITIZE_OPT=-O0 for a debugger.
        set(TESS_SANITIZE_OPT "-O1" CACHE STRING "Optimisation of the sanitizer test configuration")
        add_compile_options(${TESS_SANITIZE_OPT} -fno-optimize-sibling-calls)
        # clang's sanitizer runtime as its shared library: each of the some 150 test executables
        # linked in two thirds of the time it took with the static runtime copied into it.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
                            OUTPUT_VARIABLE tess_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(IS_ABSOLUTE "${tess_asan_runtime}" AND EXISTS "${tess_asan_runtime}")
                get_filename_component(tess_asan_runtime_dir "${tess_asan_runtime}" DIRECTORY)
                add_link_options(-shared-libasan LINKER:-rpath,${tess_asan_runtime_dir})
            endif()
        endif()
    endif()
endif()

# The sanitizer test configuration links a lot: one executable per test, each with the libraries it
# uses. There the product libraries are shared (one copy of each instead of one per executable). The
# release build and the fuzz build keep static libraries. Every configuration links with the fastest
# linker present: GNU ld took about a minute for each Qt Quick executable of the release
# configuration on a loaded two-core machine, mold a few seconds.
if(TESS_SANITIZE AND NOT TESS_FUZZ)
    set(tess_shared_default ON)
else()
    set(tess_shared_default OFF)
endif()
option(TESS_SHARED_LIBS "Build the product libraries as shared libraries" ${tess_shared_default})
set(TESS_LINKER "" CACHE STRING "Linker: mold, lld or bfd (empty: the fastest installed)")
if(TESS_SHARED_LIBS)
    set(TESS_LIBRARY_TYPE SHARED)
else()
    set(TESS_LIBRARY_TYPE STATIC)
endif()
if(NOT TESS_LINKER)
    find_program(TESS_MOLD ld.mold)
    find_program(TESS_LLD ld.lld)
    if(TESS_MOLD)
        set(TESS_LINKER mold)
    elseif(TESS_LLD)
        set(TESS_LINKER lld)
    endif()
endif()
if(TESS_LINKER)
    add_link_options(-fuse-ld=${TESS_LINKER})
endif()

# Links a shared library even when nothing in the executable calls into it, so that its static
# initialisers (e.g. QML type registrations) run.
set(CMAKE_LINK_LIBRARY_USING_TESS_NO_AS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_TESS_NO_AS_NEEDED_SUPPORTED TRUE)

# The tests that also run in the release configuration carry the label "release" and build with the
# target tess_release_tests: start-up (the application's smoke test and the static-initialisation
# checks), the stores and the QML layer, where the shipped binary showed faults of its own (static
# initialisation order, QML registration, timing of the engine). The protocol, transport and device
# tests exercise the same code in both and run under the sanitizers only; building them a second
# time took CI more time than the whole budget of the release run.
if(NOT TARGET tess_release_tests)
    add_custom_target(tess_release_tests)
endif()

# Every benchmark, so that scripts/bench builds those and nothing else.
if(NOT TARGET tess_benchmarks)
    add_custom_target(tess_benchmarks)
endif()

# How many of scripts/test's job slots a Qt Quick test takes (its PROCESSORS): under the sanitizers
# it keeps a processor busy for most of its run (scene graph, JavaScript, the checks), where most
# other tests wait on timers and sockets; with four slots per core, a core runs at most two. The
# application's checks take twice that. Without the sanitizers both spend most of their run waiting
# (for the window manager, the simulator, a file, the product's own timers) and take one slot, as
# other tests do.
if(TESS_SANITIZE)
    set(TESS_QUICK_TEST_PROCESSORS 2)
    set(TESS_APP_TEST_PROCESSORS 4)
else()
    set(TESS_QUICK_TEST_PROCESSORS 1)
    set(TESS_APP_TEST_PROCESSORS 1)
endif()

# The strict initialisation order check stops a test when a static initialiser reads a global that
# another file initialises at run time, whatever order the shared libraries happen to initialise in.
set(TESS_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "TESS_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# The Qt Quick tests draw offscreen with the software renderer and share one cache of compiled QML
# in the build folder. Qt keeps that cache below the home folder, and each Qt Quick test runs with a
# home of its own, so every process compiled all of the application's QML again (under the
# sanitizers about a tenth of a short test's processor time). Qt uses a cached file only while its
# source is unchanged and the Qt version is the same.
set(TESS_QUICK_TEST_ENV ${TESS_TEST_ENV} "QT_QUICK_BACKEND=software" "QML_DISK_CACHE_PATH=${CMAKE_BINARY_DIR}/qmlcache")

# tess_add_library(name [DEPS lib...] [QT module...])
# One library per source folder: every .cpp and .h of the folder (not below it). Static, or shared
# in the sanitizer test configuration (TESS_SHARED_LIBS).
function(tess_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;QT" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        return()
    endif()
    add_library(${name} ${TESS_LIBRARY_TYPE} ${sources})
    # No <name>_EXPORTS definition for the shared form: nothing uses it, and without it the objects
    # are the same as the static form's, so the compiler cache serves both.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    tess_rerun_moc_on_new_files(${name} "${sources}")
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPS})
    foreach(module ${ARG_QT})
        target_link_libraries(${name} PUBLIC Qt6::${module})
    endforeach()
    tess_use_pch(${name})
endfunction()

# A file added to a globbed folder re-runs CMake, but Ninja's moc step would not run again by
# itself: when the folder's list of files changed, drop moc's timestamp so it runs on this build.
function(tess_rerun_moc_on_new_files target sources)
    string(JOIN "\n" listing ${sources})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${stamp})
        file(READ ${stamp} previous)
    endif()
    if(NOT previous STREQUAL listing)
        file(WRITE ${stamp} "${listing}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

function(tess_use_pch target)
    target_precompile_headers(${target} REUSE_FROM tess_pch)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch)
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Network)
endfunction()

# tess_qt_modules(out item...): the Qt modules the items link, themselves or through this tree's
# libraries (followed through their link interfaces), sorted.
function(tess_qt_modules out)
    set(pending ${ARGN})
    set(seen "")
    set(modules "")
    while(pending)
        list(POP_FRONT pending item)
        # A library linked whole appears as $<LINK_LIBRARY:feature,lib>, a private one as $<LINK_ONLY:lib>.
        string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]*,(.*)>$" "\\1" item "${item}")
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        string(REGEX REPLACE "^Qt::" "Qt6::" item "${item}")
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6::")
            list(APPEND modules ${item})
        elseif(TARGET ${item})
            get_target_property(type ${item} TYPE)
            set(properties INTERFACE_LINK_LIBRARIES)
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                list(APPEND properties LINK_LIBRARIES)
            endif()
            foreach(property ${properties})
                get_target_property(libraries ${item} ${property})
                if(libraries)
                    list(APPEND pending ${libraries})
                endif()
            endforeach()
        endif()
    endwhile()
    list(SORT modules)
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Test executables and benchmarks share a precompiled header with Qt Test in it. The compiler takes
# it only where the Qt module definitions (QT_GUI_LIB and the like, which Qt Test's headers test)
# are those it was made with, so there is one for each set of Qt modules that tests link (three
# today: Qt Core alone, with Qt QML, with Qt Quick), each linked against those modules and named
# from them, so every clone names it alike. tess_use_test_pch(target lib...): lib... are what the
# target links.
function(tess_use_test_pch target)
    tess_qt_modules(modules Qt6::Core Qt6::Network Qt6::Test tess_testsupport ${ARGN})
    # The benchmarks get their own: the release configuration builds the tests' code with -Og.
    set(key "${modules}")
    if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/benchmarks")
        string(APPEND key ";benchmarks")
    endif()
    string(MD5 hash "${key}")
    string(SUBSTRING "${hash}" 0 8 hash)
    set(pch tess_test_pch_${hash})
    if(NOT TARGET ${pch})
        add_library(${pch} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/pch.cpp)
        target_link_libraries(${pch} PRIVATE ${modules})
        target_include_directories(${pch} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            tess_pch_headers(headers <QtTest/QtTest>)
        else()
            tess_pch_headers(headers <QtTest/QtTest> <TestWaits.h>)
        endif()
        tess_make_pch(${pch} ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch)
    # The waits of TestWaits.h hold for every test: GCC's precompiled header brings them; under clang
    # (whose precompiled header holds no header of this tree) or with precompiled headers turned off,
    # the header is included in each of the target's own files. GCC takes a precompiled header only
    # as the first thing a file includes, so it never gets both; clang loads its precompiled header
    # before any -include. tests/cmake checks that the rule holds.
    get_target_property(sources ${target} SOURCES)
    set_property(SOURCE ${sources} APPEND PROPERTY COMPILE_OPTIONS
                 "$<$<OR:$<CXX_COMPILER_ID:Clang>,$<BOOL:$<TARGET_PROPERTY:DISABLE_PRECOMPILE_HEADERS>>>:-includeTestWaits.h>")
    # A test includes its own moc output, so the file automoc adds holds nothing: it gets neither the
    # precompiled header (loading its some 300 MB took 1.5 s, without it 10 ms) nor TestWaits.h
    # (parsing Qt Test's headers for it took 6 s, as long as a whole test file).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tess_link_whole(target lib...)
# Libraries that register QML types from static initialisers are linked whole, or the linker drops
# the objects nothing references and the types never register. A shared library holds all its
# objects anyway; it is only kept from being dropped as unneeded.
# The override makes every occurrence of the library in the target's link take the same feature, also
# where another library brings it in as a plain dependency (CMake refuses mixed features otherwise).
function(tess_link_whole target)
    foreach(lib ${ARGN})
        set(type ${TESS_LIBRARY_TYPE}_LIBRARY)
        if(TARGET ${lib})
            get_target_property(type ${lib} TYPE)
        endif()
        if(type STREQUAL "SHARED_LIBRARY")
            set(feature TESS_NO_AS_NEEDED)
        else()
            set(feature WHOLE_ARCHIVE)
        endif()
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:${feature},${lib}>")
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} ${feature})
    endforeach()
endfunction()

# Runs a test in a network namespace of its own (scripts/netns-run, also inside the one scripts/test
# runs everything in): tests that bind the fixed discovery ports, broadcast or join multicast groups
# then run side by side without hearing each other.
set(TESS_NETNS_RUN ${CMAKE_SOURCE_DIR}/scripts/netns-run)

# tess_add_tests(LIBS lib... [WHOLE lib...] [LABELS label...] [NETWORK] [NETWORK_TESTS name...])
# Every tst_*.cpp in the calling folder becomes one Qt Test executable and one CTest test.
# NETWORK: each runs in a network namespace of its own (TESS_NETNS_RUN); NETWORK_TESTS: only those.
# A long test runs as several CTest tests side by side where the caller sets tess_parts_<name> to
# its parts, "part=function,function...": <name>_<part> runs those functions, <name>_rest all others
# (tests/support/qtest_rest.py).
function(tess_add_tests)
    cmake_parse_arguments(ARG "NETWORK" "" "LIBS;WHOLE;LABELS;NETWORK_TESTS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source ${tests})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Network Qt6::Test ${ARG_LIBS} tess_testsupport)
        tess_link_whole(${name} ${ARG_WHOLE})
        tess_use_test_pch(${name} ${ARG_LIBS} ${ARG_WHOLE})
        set(prefix "")
        if(ARG_NETWORK OR name IN_LIST ARG_NETWORK_TESTS)
            set(prefix ${TESS_NETNS_RUN})
        endif()
        set(timeout 300)
        if(DEFINED tess_parts_${name})
            # Only a hang takes this long; a long test's parts may take minutes on a crowded machine.
            set(timeout 900)
            set(ctest_tests "")
            set(taken "")
            foreach(part ${tess_parts_${name}})
                string(REGEX REPLACE "=.*" "" part_name "${part}")
                string(REGEX REPLACE "^[^=]*=" "" functions "${part}")
                string(REPLACE "," ";" functions "${functions}")
                add_test(NAME ${name}_${part_name} COMMAND ${prefix} $<TARGET_FILE:${name}> ${functions})
                list(APPEND ctest_tests ${name}_${part_name})
                list(APPEND taken ${functions})
            endforeach()
            add_test(NAME ${name}_rest COMMAND ${prefix} /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/support/qtest_rest.py
                                               $<TARGET_FILE:${name}> ${taken})
            list(APPEND ctest_tests ${name}_rest)
        else()
            add_test(NAME ${name} COMMAND ${prefix} $<TARGET_FILE:${name}>)
            set(ctest_tests ${name})
        endif()
        # Qt Test's own limit for one test function (5 minutes) is no tighter than the test's: a
        # part's long function may take that on a crowded machine, and only a hang takes longer.
        set_tests_properties(${ctest_tests} PROPERTIES
                             ENVIRONMENT "${TESS_TEST_ENV};QTEST_FUNCTION_TIMEOUT=${timeout}000"
                             LABELS "unit;${ARG_LABELS}" TIMEOUT ${timeout})
        if("release" IN_LIST ARG_LABELS)
            add_dependencies(tess_release_tests ${name})
        endif()
    endforeach()
endfunction()

# tess_add_benchmarks(LIBS lib... [WHOLE lib...])
# Every bench_*.cpp in the calling folder is a benchmark: labelled "bench", so the test run leaves it out.
function(tess_add_benchmarks)
    cmake_parse_arguments(ARG "" "" "LIBS;WHOLE" ${ARGN})
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
    foreach(source ${benches})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Network Qt6::Test ${ARG_LIBS} tess_testsupport)
        tess_link_whole(${name} ${ARG_WHOLE})
        tess_use_test_pch(${name} ${ARG_LIBS} ${ARG_WHOLE})
        add_dependencies(tess_benchmarks ${name})
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TESS_TEST_ENV}" LABELS "bench" TIMEOUT 900)
    endforeach()
endfunction()

# tess_add_quick_runner(name)
# A Qt Quick Test runner for the QML files of the calling folder, with the engine set up as the
# application sets it up (tests/qml/quick_main.cpp): the stores, the action creator and the QML
# resources linked in, and the Mivo gateways and transmitters the tests attach (TestDevices, over
# the in-memory USB back end and the scripted gateway of the Mivo tests).
function(tess_add_quick_runner name)
    set(sources ${PROJECT_SOURCE_DIR}/tests/qml/quick_main.cpp ${PROJECT_SOURCE_DIR}/tests/qml/TestDevices.cpp
                ${PROJECT_SOURCE_DIR}/tests/qml/TestDevices.h)
    add_executable(${name} ${sources})
    tess_rerun_moc_on_new_files(${name} "${sources}")
    target_link_libraries(${name} PRIVATE tess_stores tess_simulation Qt6::Gui Qt6::Widgets Qt6::Qml Qt6::Quick
                                          Qt6::QuickControls2 Qt6::QuickTest)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tests/mivo)
    tess_link_whole(${name} tess_flux tess_listmodels tess_qml tess_qml_meters tess_qml_viewhelpers)
    if(TARGET tess_sortfilter)
        tess_link_whole(${name} tess_sortfilter)
    endif()
endfunction()
