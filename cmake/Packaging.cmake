# CPack: the Debian package (scripts/package.sh builds it) and, on macOS, a disk image of the
# bundle. The package holds what the install rules name (the programs and data/, never the tests
# or benchmarks) under /usr; its dependencies come from dpkg-shlibdeps.
set(QUORVEL_MAINTAINER "The Quorvel developers <developers@quorvel.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(APPLE)
  set(CPACK_GENERATOR DragNDrop)
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only linked libraries. The Wayland platform is a plug-in that runs the
# windows natively on a Wayland desktop; the menus package gives desktop menus their Amateur
# Radio section for the HamRadio category, as for fldigi.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, extra-xdg-menus")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wsjtx")
# The long description; CPack puts the summary line above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvel is a desktop companion for amateur-radio operators who work FT8 and
FT4. It reads the decodes that WSJT-X sends over UDP, follows the live
reception reports of the operator's own call on PSK Reporter (MQTT over a
secure WebSocket), and lists the stations found on both sides, on the same
band and mode.

It marks what each station last sent (CQ, a call to the operator, the end of
a QSO, POTA or SOTA), raises DXCC alerts for new entities and bands from an
ADIF log or a Wavelog server, calls a station back through WSJT-X on a
double-click, shows the path and the station's country on maps, forwards
the datagrams to GridTracker and writes a daily receive log. Every text is
in German and English.

The package also holds quorvel-tool, which runs the same receiving chain and
readers on the command line.")

include(CPack)
