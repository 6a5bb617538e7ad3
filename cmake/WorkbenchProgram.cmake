include(GNUInstallDirs)

# The build recipe both programs follow. Only the recipe is common: each
# program has its own sources, libraries and executable, and neither links
# anything of the other.

# <name>_core: everything that needs no window (pixel store, files, filters,
# volume). It never links Qt, so the build keeps the split honest.
# <name>_ui: the Qt shell (frame, view, dialogs, command table, batch mode).
# The program's folders add their sources to these targets.
function(add_workbench_program name)
    add_library(${name}_core STATIC)
    target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

    add_library(${name}_ui STATIC)
    set_target_properties(${name}_ui PROPERTIES AUTOMOC ON AUTORCC ON)
    target_include_directories(${name}_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_ui PUBLIC ${name}_core Qt6::Widgets)

    add_executable(${name})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PRIVATE ${name}_ui)

    foreach(folder store filters volume ui res install)
        add_subdirectory(${folder})
    endforeach()
    # --version, the About box and the manual page show the project's
    # version; only this one file is rebuilt when it changes.
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/ui/version.cpp PROPERTIES
        COMPILE_DEFINITIONS "WORKBENCH_VERSION=\"${PROJECT_VERSION}\"")
    if(WORKBENCH_TESTS)
        add_subdirectory(tests)
    endif()
    if(WORKBENCH_BENCH)
        add_subdirectory(bench)
    endif()
    if(WORKBENCH_FUZZ)
        add_subdirectory(fuzz)
    endif()
endfunction()

# Sets out to what a test starts to run the program <name>: its executable,
# or in a cross-build whose executables run under an emulator, a script that
# starts it there, since the kernel cannot exec a foreign executable itself.
# Either can be exec'ed, started by QProcess or written into a shell script.
function(workbench_program_command name out)
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
        set(${out} "$<TARGET_FILE:${name}>" PARENT_SCOPE)
        return()
    endif()
    set(command "")
    foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
        string(APPEND command "'${word}' ")
    endforeach()
    set(launcher ${PROJECT_BINARY_DIR}/emulated/${name})
    set(${out} ${launcher} PARENT_SCOPE)
    get_property(written GLOBAL PROPERTY workbench_launcher_${name})
    if(written)
        return()
    endif()
    set_property(GLOBAL PROPERTY workbench_launcher_${name} TRUE)
    file(GENERATE OUTPUT ${launcher}
        CONTENT "#!/bin/sh\nexec ${command}'$<TARGET_FILE:${name}>' \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
endfunction()

# Called from <name>/tests. Every test binary has tests/ on its include path
# for the shared test support headers.
#  - core/*_test.cpp: one GoogleTest binary against <name>_core;
#  - ui/*_test.cpp: one Qt Test binary each, on the offscreen platform;
#  - batch/*_test.cpp: one GoogleTest binary that runs the real program
#    (its path in <NAME>_EXECUTABLE) without a display, with the golden
#    harness of tests/common; its records are in batch/golden (GOLDEN_DIR).
function(add_workbench_tests name)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    string(TOUPPER ${name} upper)

    file(GLOB core_sources CONFIGURE_DEPENDS ${dir}/core/*_test.cpp)
    if(core_sources)
        add_executable(${name}_core_tests ${core_sources})
        target_include_directories(${name}_core_tests PRIVATE ${dir})
        target_link_libraries(${name}_core_tests PRIVATE ${name}_core GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${name}_core_tests TEST_PREFIX "${name}_core." DISCOVERY_MODE PRE_TEST)
    endif()

    file(GLOB ui_sources CONFIGURE_DEPENDS ${dir}/ui/*_test.cpp)
    foreach(src ${ui_sources})
        get_filename_component(test ${src} NAME_WE)
        add_executable(${name}_${test} ${src})
        set_target_properties(${name}_${test} PROPERTIES AUTOMOC ON)
        target_include_directories(${name}_${test} PRIVATE ${dir})
        target_link_libraries(${name}_${test} PRIVATE ${name}_ui Qt6::Test)
        add_test(NAME ${name}_${test} COMMAND ${name}_${test})
        set_tests_properties(${name}_${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()

    file(GLOB batch_sources CONFIGURE_DEPENDS ${dir}/batch/*_test.cpp)
    if(batch_sources)
        add_executable(${name}_batch_tests ${batch_sources}
                       ${PROJECT_SOURCE_DIR}/tests/common/GoldenRecord.cpp)
        target_include_directories(${name}_batch_tests PRIVATE ${dir} ${PROJECT_SOURCE_DIR}/tests/common)
        target_compile_definitions(${name}_batch_tests PRIVATE GOLDEN_DIR="${dir}/batch/golden")
        target_link_libraries(${name}_batch_tests PRIVATE ${name}_core GTest::gtest GTest::gtest_main)
        workbench_program_command(${name} program)
        target_compile_definitions(${name}_batch_tests PRIVATE ${upper}_EXECUTABLE="${program}")
        add_dependencies(${name}_batch_tests ${name})
        gtest_discover_tests(${name}_batch_tests TEST_PREFIX "${name}_batch." DISCOVERY_MODE PRE_TEST)
    endif()
endfunction()

# Called from <name>/bench: every *_bench.cpp into one Google Benchmark binary.
function(add_workbench_bench name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
    if(sources)
        add_executable(${name}_bench ${sources})
        target_link_libraries(${name}_bench PRIVATE ${name}_core benchmark::benchmark benchmark::benchmark_main)
    endif()
endfunction()

# Called from <name>/fuzz: every *_fuzz.cpp is one libFuzzer target,
# <name>_<file stem>, linked against <name>_core and, when its stem is listed
# in NEEDS_UI, <name>_ui. Its seed corpus is <name>/fuzz/corpus/<file stem>.
function(add_workbench_fuzz name)
    cmake_parse_arguments(FUZZ "" "" "NEEDS_UI" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
    foreach(src ${sources})
        get_filename_component(stem ${src} NAME_WE)
        add_executable(${name}_${stem} ${src})
        target_link_options(${name}_${stem} PRIVATE -fsanitize=fuzzer)
        if(stem IN_LIST FUZZ_NEEDS_UI)
            target_link_libraries(${name}_${stem} PRIVATE ${name}_ui)
        else()
            target_link_libraries(${name}_${stem} PRIVATE ${name}_core)
        endif()
    endforeach()
endfunction()

# Called from <name>/install: what `cmake --install` puts under the prefix,
# the program's files only, in the install component <name>:
#  - the executable in bin/;
#  - <id>.desktop and <id>.metainfo.xml from that folder, in
#    share/applications/ and share/metainfo/;
#  - icons/<size>/<id>.png and icons/<id>.svg in the hicolor theme;
#  - the manual page (compressed, as Debian wants it) and the bash completion,
#    written at build time by tools/write_pages.py from the step table the
#    program lists with --list-steps and the page's text in <name>.1.in.
# The component <name>_deb holds what only the Debian package carries, the
# copyright file and the changelog from that folder in share/doc/<name>/; no
# plain install includes it.
# With the tests, <name>_install installs the component into a temporary
# prefix and checks it there; NEGATIVE_STEP is the program's step that turns
# zone B into its negative, for the batch run of the installed executable.
function(install_workbench_program name id)
    cmake_parse_arguments(INSTALL "" "NEGATIVE_STEP" "" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    set(out ${CMAKE_CURRENT_BINARY_DIR})
    find_program(WORKBENCH_GZIP gzip REQUIRED)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    workbench_program_command(${name} program)
    # gzip -n: no name or time in the header, so the same page gives the same
    # bytes in every build. The interpreter by its path: an imported target
    # would be started under a cross-build's emulator.
    add_custom_command(OUTPUT ${out}/${name}.1.gz ${out}/${name}.bash
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/write_pages.py
                --program ${program} --name ${name} --template ${dir}/${name}.1.in
                --man ${out}/${name}.1 --completion ${out}/${name}.bash
        COMMAND ${WORKBENCH_GZIP} -9nf ${out}/${name}.1
        DEPENDS ${name} ${dir}/${name}.1.in ${PROJECT_SOURCE_DIR}/tools/write_pages.py
        COMMENT "Writing the manual page and the bash completion of ${name}"
        VERBATIM)
    # A new version needs its entry in the changelog that the package carries.
    file(STRINGS ${dir}/changelog.Debian top LIMIT_COUNT 1)
    if(NOT top MATCHES "^${name} \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "${dir}/changelog.Debian starts with \"${top}\", "
            "not with an entry for ${name} ${PROJECT_VERSION}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/changelog.Debian)
    add_custom_command(OUTPUT ${out}/changelog.Debian.gz
        COMMAND ${WORKBENCH_GZIP} -9n -c ${dir}/changelog.Debian > ${out}/changelog.Debian.gz
        DEPENDS ${dir}/changelog.Debian
        COMMENT "Compressing the Debian changelog of ${name}")
    add_custom_target(${name}_pages ALL
        DEPENDS ${out}/${name}.1.gz ${out}/${name}.bash ${out}/changelog.Debian.gz)

    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
    install(FILES ${dir}/${id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${name})
    install(FILES ${dir}/${id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${name})
    foreach(size 48 64 128 256)
        install(FILES ${dir}/icons/${size}/${id}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT ${name})
    endforeach()
    install(FILES ${dir}/icons/${id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${name})
    install(FILES ${out}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${name})
    install(FILES ${out}/${name}.bash RENAME ${name}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT ${name})
    # A version without a Debian revision makes a native package, whose
    # changelog Debian policy names changelog.gz.
    install(FILES ${dir}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${name}_deb EXCLUDE_FROM_ALL)
    install(FILES ${out}/changelog.Debian.gz RENAME changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${name}_deb EXCLUDE_FROM_ALL)

    set_property(GLOBAL APPEND PROPERTY WORKBENCH_PROGRAMS ${name}:${id})
    if(WORKBENCH_TESTS)
        find_package(Python3 REQUIRED COMPONENTS Interpreter)
        set(emulator "")
        foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
            list(APPEND emulator "--emulator=${word}")
        endforeach()
        # The interpreter by its path: an imported target would be started
        # under a cross-build's emulator.
        add_test(NAME ${name}_install
            COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/check_install.py
                --build-dir ${PROJECT_BINARY_DIR} --source-dir ${PROJECT_SOURCE_DIR}
                --program ${name} --id ${id} --version ${PROJECT_VERSION}
                --negative-step=${INSTALL_NEGATIVE_STEP} --cmake ${CMAKE_COMMAND} ${emulator})
    endif()
endfunction()

# Called once both programs are added, with the tests: workbench_package makes
# the Debian packages of this tree and checks them (lintian too, when it is
# installed); workbench_readme_install runs README's install commands in a
# clean copy of the sources. That one builds both programs again, so it runs
# alone, through ccache when this tree uses it or it is installed. The
# sanitizer trees, whose tests are about the code, have neither, nor has a
# cross-build (./dev package --arch checks its packages; the README's steps
# build for this machine).
function(add_workbench_install_tests)
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR CMAKE_CROSSCOMPILING)
        return()
    endif()
    get_property(programs GLOBAL PROPERTY WORKBENCH_PROGRAMS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(check ${PROJECT_SOURCE_DIR}/cmake/check_install.py
        --build-dir ${PROJECT_BINARY_DIR} --source-dir ${PROJECT_SOURCE_DIR}
        --version ${PROJECT_VERSION})
    add_test(NAME workbench_package COMMAND Python3::Interpreter ${check}
        --package --cpack ${CMAKE_CPACK_COMMAND} --programs ${programs})
    set_tests_properties(workbench_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

    set(speed --generator ${CMAKE_GENERATOR})
    list(LENGTH CMAKE_CXX_COMPILER_LAUNCHER launcher_words)
    find_program(WORKBENCH_CCACHE ccache)
    if(launcher_words EQUAL 1)
        list(APPEND speed --launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
    elseif(launcher_words EQUAL 0 AND WORKBENCH_CCACHE)
        list(APPEND speed --launcher ${WORKBENCH_CCACHE})
    endif()
    add_test(NAME workbench_readme_install COMMAND Python3::Interpreter ${check}
        --readme ${PROJECT_SOURCE_DIR}/README.md --programs ${programs} ${speed})
    set_tests_properties(workbench_readme_install PROPERTIES RUN_SERIAL ON TIMEOUT 3600)
endfunction()
