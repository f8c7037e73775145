# Shared build helpers.

set(DMX_PCH_HEADERS <QtCore> <QtGui> <QtWidgets>)

# dmx_add_library(<name> <sources...>): one library per folder, with Qt precompiled headers.
# With DMX_SHARED_LIBS (the test and fuzz builds) the libraries are shared: hundreds of test
# programs then hold only their own code instead of a copy of the editor each.
function(dmx_add_library name)
  if(DMX_SHARED_LIBS)
    add_library(${name} SHARED ${ARGN})
    # Tests call into every library, so everything stays visible; programs in the build tree
    # find the libraries through their RPATH.
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  else()
    add_library(${name} STATIC ${ARGN})
    # Only programs link these archives: nothing in them is looked up at run time by name.
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  # Only the source root: every product header is named with its library's folder
  # ("image/Exif.h"), so a folder name shared by two libraries cannot pick the wrong file.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_precompile_headers(${name} PRIVATE ${DMX_PCH_HEADERS})
  if(DMX_SHARED_LIBS)
    # A deferred call reads its variables when it runs: name the library now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL dmx_programs_see_private_deps [[${name}]])")
  endif()
endfunction()

# dmx_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable, run by CTest with the offscreen platform and a private HOME/XDG tree.
function(dmx_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} dmx_testsupport Qt5::Test)
  target_precompile_headers(${name} REUSE_FROM dmx_testsupport)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run-test.sh $<TARGET_FILE:${name}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DMX_TESTDATA_DIR=${DMX_TESTDATA_DIR};DMX_SOURCE_DIR=${CMAKE_SOURCE_DIR};DMX_BUILD_DIR=${CMAKE_BINARY_DIR};ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# dmx_add_folder_tests(<prefix> <libs...>): one test <prefix>_tst_<topic> on the given libraries
# for every tst_<topic>.cpp of the calling folder.
function(dmx_add_folder_tests prefix)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    dmx_add_test(${prefix}_${name} SOURCES ${src} LIBS ${ARGN})
  endforeach()
endfunction()

# As shared libraries, the project's libraries would hide their private dependencies from the
# programs that link them; tests and fuzz targets call some of those (lcms2, libzip, zlib,
# turbojpeg) directly, as they could with the archives. Run at the end of the library's folder,
# where its imported targets are visible; --as-needed keeps only what a program uses.
function(dmx_programs_see_private_deps lib)
  get_target_property(deps ${lib} LINK_LIBRARIES)
  if(deps)
    target_link_libraries(${lib} INTERFACE ${deps})
  endif()
endfunction()
