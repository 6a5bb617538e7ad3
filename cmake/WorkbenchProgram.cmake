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

    foreach(folder store filters volume ui res)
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

# Called from <name>/tests. Every test binary has tests/ on its include path
# for the shared test support headers.
#  - core/*_test.cpp: one GoogleTest binary against <name>_core;
#  - ui/*_test.cpp: one Qt Test binary each, on the offscreen platform;
#  - batch/*_test.cpp: one GoogleTest binary that runs the real program
#    (its path in <NAME>_EXECUTABLE) without a display.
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
        add_executable(${name}_batch_tests ${batch_sources})
        target_include_directories(${name}_batch_tests PRIVATE ${dir})
        target_link_libraries(${name}_batch_tests PRIVATE ${name}_core GTest::gtest GTest::gtest_main)
        target_compile_definitions(${name}_batch_tests PRIVATE
            ${upper}_EXECUTABLE="$<TARGET_FILE:${name}>")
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
