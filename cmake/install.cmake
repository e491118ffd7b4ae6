# Where an installed Quorvane puts its files, and the names it is known by on a desktop.
include(GNUInstallDirs)

# The desktop entry, the icon and the software-centre entry share this name.
set(QUORVANE_APP_ID io.github.quorvane.Quorvane)
# The date of this version, for the manual pages, the software-centre entry and the package.
set(QUORVANE_RELEASE_DATE 2026-12-13)
set(QUORVANE_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
set(QUORVANE_MAINTAINER "Quorvane maintainers <maintainers@users.noreply.c-seed-6cbae92b.example>")
# Where the software centre sends users, and where the screenshots of docs/images and the
# user guide are published.
set(QUORVANE_HOMEPAGE "https://quorvane.github.io" CACHE STRING "The project's web site")
