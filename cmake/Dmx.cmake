# Shared build helpers.

set(DMX_PCH_HEADERS <QtCore> <QtGui> <QtWidgets>)
set(DMX_PIXEL_PCH_HEADERS <QtCore> <QtGui>)

# Qt's headers are precompiled once for all libraries of a kind, not once per library (a copy
# is some 200 MB on disk). GCC takes a precompiled header wherever no macro that was defined
# when it was made is missing and the code options agree, so each owner defines only what
# every library of its kind defines; -Winvalid-pch says so in the build log where one is not
# taken. Clang checks the macros strictly: there every library keeps its own.
set(DMX_SHARED_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(DMX_SHARED_PCH ON)
  add_compile_options(-Winvalid-pch)
  set(DMX_PCH_SOURCE ${CMAKE_BINARY_DIR}/dmx_pch_owner.cpp)
  if(NOT EXISTS ${DMX_PCH_SOURCE})
    file(WRITE ${DMX_PCH_SOURCE} "// Only the precompiled headers are made from this.\n")
  endif()
  add_library(dmx_pch_widgets OBJECT ${DMX_PCH_SOURCE})
  target_link_libraries(dmx_pch_widgets PRIVATE Qt5::Widgets)
  target_precompile_headers(dmx_pch_widgets PRIVATE ${DMX_PCH_HEADERS})
  # The pixel libraries: no widget header, and no fused multiply-add contraction.
  add_library(dmx_pch_pixels OBJECT ${DMX_PCH_SOURCE})
  target_link_libraries(dmx_pch_pixels PRIVATE Qt5::Gui)
  target_compile_options(dmx_pch_pixels PRIVATE -ffp-contract=off)
  target_precompile_headers(dmx_pch_pixels PRIVATE ${DMX_PIXEL_PCH_HEADERS})
endif()

# dmx_add_library(<name> [PIXEL_PCH] <sources...>): one library per folder, with Qt precompiled
# headers (PIXEL_PCH for a library of Qt's Core and Gui only). A source that needs a macro Qt's
# headers read (QT_STATICPLUGIN, _REENTRANT) gets it alone and skips the precompiled header.
# With DMX_SHARED_LIBS (the test and fuzz builds) the libraries are shared: hundreds of test
# programs then hold only their own code instead of a copy of the editor each.
function(dmx_add_library name)
  cmake_parse_arguments(L "PIXEL_PCH" "" "" ${ARGN})
  set(sources ${L_UNPARSED_ARGUMENTS})
  if(DMX_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
    # Tests call into every library, so everything stays visible; programs in the build tree
    # find the libraries through their RPATH.
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  else()
    add_library(${name} STATIC ${sources})
    # Only programs link these archives: nothing in them is looked up at run time by name.
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  # Only the source root: every product header is named with its library's folder
  # ("image/Exif.h"), so a folder name shared by two libraries cannot pick the wrong file.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(L_PIXEL_PCH AND DMX_SHARED_PCH)
    target_precompile_headers(${name} REUSE_FROM dmx_pch_pixels)
  elseif(L_PIXEL_PCH)
    target_precompile_headers(${name} PRIVATE ${DMX_PIXEL_PCH_HEADERS})
  elseif(DMX_SHARED_PCH)
    target_precompile_headers(${name} REUSE_FROM dmx_pch_widgets)
  else()
    target_precompile_headers(${name} PRIVATE ${DMX_PCH_HEADERS})
  endif()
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
  if(DMX_SHARED_PCH)
    target_precompile_headers(${name} REUSE_FROM dmx_pch_widgets)
  else()
    target_precompile_headers(${name} REUSE_FROM dmx_testsupport)
  endif()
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
