# The Debian package: cpack in the build folder (scripts/package) writes
# quorvane_<version>_<arch>.deb with what "cmake --install" puts under /usr.
# Packaging and "make install" take what is built (scripts/package builds the programs first)
# rather than building every test and benchmark on the way.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brantmoor)
set(CPACK_PACKAGE_CONTACT ${QUORVANE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion of a hand-carried ground-survey logger")
# The summary above is the synopsis line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvane receives a finished survey of earth-resistance or magnetometer
readings from the instrument over a serial port, keeps it as a text file and
shows it as a scrolling colour map, a magnified zoom view and a printable 3-D
surface plot.
.
Its Tools windows give a survey's statistics and histogram, clean it with a
recipe of processing steps (despike, destripe, filters, clipping), export its
readings or picture for a GIS (GeoTIFF, ESRI and Surfer grids, XYZ, CSV, PNG
with a world file) and write a one-page PDF report. Site files assemble many
surveys into one levelled mosaic, exported and reported the same way.
.
The command-line companion quorvane-cli reads, draws, processes, exports,
reports and assembles surveys and sites, and decodes and replays instrument
streams. A user guide, manual pages and bash completion are included.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from dpkg-shlibdeps; the platform plugin is loaded at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# xdg-utils lets the program open its reports and the user guide in the desktop's viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)
