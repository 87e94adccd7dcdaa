# The Debian package libryxq7-dev (`make package-deb`, which configures with the prefix /usr):
# what the install rules install, with the files Debian's policy asks of every package, packed
# by CPack's DEB generator. Lintian checks it; docs/platforms.md lists what it still says.
set(CPACK_DEBIAN_PACKAGE_NAME libryxq7-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglfw3-dev (>= 3.3), liblodepng-dev, libdeflate-dev, libgif-dev, libfreetype-dev, libopenal-dev")
set(CPACK_PACKAGE_CONTACT "RYXQ7 developers <ryxq7@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 2D graphics library with a C ABI (static library)")
# Lines of at most 80 characters: Debian's tools show them as they are.
set(CPACK_PACKAGE_DESCRIPTION "RYXQ7 gives a C or C++ program one window with an OpenGL 3.3
context and CPU-side RGBA images that it writes directly; the library draws
their instances in depth order every frame, and offers input hooks, PNG and
XPMQ7 loading and text in a built-in bitmap font.
This package holds the static library, its headers, its CMake package and its
pkg-config file.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's policy: a native package's changes in its changelog format, compressed without a name
# or a time in the header so that two builds give the same bytes. The entry points at the
# project's own list of changes, which goes along. SOURCE_DATE_EPOCH, when set, fixes the date.
string(TIMESTAMP RYXQ7_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/changelog
"libryxq7-dev (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: the changes are in CHANGELOG.md beside this file.

 -- ${CPACK_PACKAGE_CONTACT}  ${RYXQ7_DEB_DATE}
")
find_program(RYXQ7_GZIP gzip REQUIRED)
execute_process(COMMAND ${RYXQ7_GZIP} -9nc ${PROJECT_BINARY_DIR}/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
