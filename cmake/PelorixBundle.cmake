# build/Pelorix.app: the program laid out as a bundle, with its resources.
set(PX_BUNDLE ${CMAKE_BINARY_DIR}/Pelorix.app)
set(PX_BUNDLE_ID "example.orrinworks.pelorix")

file(GLOB PX_ENTRY_SRCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/entry/*.cpp)
add_executable(Pelorix ${PX_ENTRY_SRCS})
target_link_libraries(Pelorix PRIVATE px_all)
set_target_properties(Pelorix PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PX_BUNDLE}/Contents/MacOS)

configure_file(${CMAKE_SOURCE_DIR}/resources/Info.plist.in
  ${PX_BUNDLE}/Contents/Info.plist @ONLY)

# The build date the About window shows (SOURCE_DATE_EPOCH sets it for a
# reproducible build).
string(TIMESTAMP PX_BUILD_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_SOURCE_DIR}/resources/Version.strings.in
  ${PX_BUNDLE}/Contents/Resources/Version.strings @ONLY)

# Resources are copied on every build so that edits show up at once.
add_custom_target(pelorix_resources ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PX_BUNDLE}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PX_BUNDLE}/Contents/Frameworks
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/bundle
          ${PX_BUNDLE}/Contents/Resources
  COMMENT "Copying Pelorix resources into the bundle")
add_dependencies(Pelorix pelorix_resources)

# The companion programs, each a bundle of its own inside the program's
# Resources: companions/FOLDER/entry/*.cpp is the entry point of NAME.app.
function(pelorix_companion folder name id)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/companions/${folder}/entry/*.cpp)
  set(app "${PX_BUNDLE}/Contents/Resources/${name}.app")
  add_executable(px_${folder}_app ${srcs})
  target_link_libraries(px_${folder}_app PRIVATE px_all)
  set_target_properties(px_${folder}_app PROPERTIES OUTPUT_NAME "${name}"
    RUNTIME_OUTPUT_DIRECTORY "${app}/Contents/MacOS")
  set(PX_COMPANION_NAME "${name}")
  set(PX_COMPANION_ID "${PX_BUNDLE_ID}.${id}")
  configure_file(${CMAKE_SOURCE_DIR}/resources/Companion-Info.plist.in
    "${app}/Contents/Info.plist" @ONLY)
  add_dependencies(Pelorix px_${folder}_app)
endfunction()
pelorix_companion(restarter "Pelorix Restarter" restarter)
pelorix_companion(helper "Pelorix Helper" helper)
pelorix_companion(trash "Pelorix Trash" trash)

# The themes the program ships with are made from resources/themes-src by a
# script (python3, standard library only) into the bundle's Resources/Themes.
# The mark lives in that folder, so a removed folder is made again.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB PX_THEME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/themes-src/*.py)
set(PX_THEMES ${PX_BUNDLE}/Contents/Resources/Themes)
add_custom_command(OUTPUT ${PX_THEMES}/.made
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/resources/themes-src/make_themes.py ${PX_THEMES}
  COMMAND ${CMAKE_COMMAND} -E touch ${PX_THEMES}/.made
  DEPENDS ${PX_THEME_SOURCES}
  COMMENT "Making the themes Pelorix ships with")
add_custom_target(pelorix_themes DEPENDS ${PX_THEMES}/.made)
add_dependencies(pelorix_resources pelorix_themes)

# The widget images of the program's window frames are drawn by a script of
# the same kit into the bundle's Resources.
set(PX_FRAME_IMAGES_MARK ${PX_BUNDLE}/Contents/Resources/.frame-images-made)
add_custom_command(OUTPUT ${PX_FRAME_IMAGES_MARK}
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/resources/themes-src/make_frame_images.py
          ${PX_BUNDLE}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E touch ${PX_FRAME_IMAGES_MARK}
  DEPENDS ${PX_THEME_SOURCES}
  COMMENT "Drawing the window-frame widget images")
add_custom_target(pelorix_frame_images DEPENDS ${PX_FRAME_IMAGES_MARK})
add_dependencies(pelorix_resources pelorix_frame_images)

# Installing: the bundle under the library folder, a "pelorix" command that
# starts it, and the desktop entry that starts that command.
include(GNUInstallDirs)
install(DIRECTORY ${PX_BUNDLE} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pelorix USE_SOURCE_PERMISSIONS)
install(FILES ${CMAKE_SOURCE_DIR}/resources/pelorix.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(RELATIVE_PATH PX_BIN_TO_EXECUTABLE ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/pelorix/Pelorix.app/Contents/MacOS/Pelorix)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_BINDIR}\")
  file(CREATE_LINK \"${PX_BIN_TO_EXECUTABLE}\"
       \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_BINDIR}/pelorix\" SYMBOLIC)")
