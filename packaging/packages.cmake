# Installation and the Debian packages, included by the top-level
# CMakeLists.txt. Each package is one install component: cmake --install
# (make install PREFIX=...) installs every component, and cpack -G DEB
# (make package) writes one .deb per component, PACKAGE_VERSION_ARCH.deb.
#
#   mirano    the console program, its manual page, the examples, README and
#             NOTICE: what a machine that only plots pages needs (no Qt, no
#             ALSA)
#   wmirano   the window program, its manual page, desktop entry, icon and
#             the file types; it uses the examples and documents of mirano
#
# A new package (a shared library, its development files, a Python module) is
# one more component: install its files with COMPONENT NAME and call
# mirano_package(NAME ...) below; the package test checks every .deb that
# cpack writes.

set(MIRANO_MAINTAINER "mirano developers <mirano@mirano.org>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")
set(MIRANO_HOMEPAGE "https://mirano.org/" CACHE STRING
    "Home page named by the Debian packages")

# The targets that are installed, and nothing else: make install and make
# package build this target, never the tests, benchmarks or fuzz targets.
# cmake --install and cpack build nothing themselves (they install what is
# built), so that they never start the build of every target.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
add_custom_target(dist)

# Debian wants manual pages and changelogs compressed with gzip -9, and
# without a time stamp so that the same sources give the same package.
set(mirano_packaging_dir ${CMAKE_BINARY_DIR}/packaging)
function(mirano_gzip source output)
    add_custom_command(OUTPUT ${mirano_packaging_dir}/${output}
        COMMAND gzip -9nc ${source} > ${mirano_packaging_dir}/${output}
        DEPENDS ${source} VERBATIM)
    set(mirano_gzipped ${mirano_gzipped} ${mirano_packaging_dir}/${output} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${mirano_packaging_dir})
configure_file(packaging/debian/copyright.in ${mirano_packaging_dir}/copyright @ONLY)
set(mirano_gzipped)
mirano_gzip(${CMAKE_SOURCE_DIR}/packaging/debian/changelog changelog.gz)
mirano_gzip(${CMAKE_SOURCE_DIR}/docs/mirano.1 mirano.1.gz)
if(TARGET wmirano)
    mirano_gzip(${CMAKE_SOURCE_DIR}/docs/wmirano.1 wmirano.1.gz)
endif()
# Part of every build too, so that cpack in any built tree finds them.
add_custom_target(mirano_packaging_files ALL DEPENDS ${mirano_gzipped})
add_dependencies(dist mirano_packaging_files)

set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(mirano_packages)

# mirano_package(NAME SECTION summary description...): NAME is both the
# install component and the Debian package; it gets the copyright file and
# the changelog in its documents' directory, and the control fields given
# here (the summary is the one-line description; each further argument is a
# line of the long description, "." an empty line).
function(mirano_package name section summary)
    install(FILES ${mirano_packaging_dir}/copyright ${mirano_packaging_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${name})
    string(TOUPPER ${name} upper)
    list(JOIN ARGN "\n" description)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name} PARENT_SCOPE)
    set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    set(CPACK_DEBIAN_${upper}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
    set(mirano_packages ${mirano_packages} ${name} PARENT_SCOPE)
endfunction()

set(mirano_about
    "mirano draws publication-quality spectrogram pages of speech recordings"
    "from small parameter files, for phonetics, speech and hearing research:"
    "grey-scale and colour spectrograms on linear, octave or cochlear-place"
    "axes, waveform and energy panels, annotation and third-octave band levels,"
    "as PostScript, PDF, SVG, PNG, EMF and printer pages. It reads WAV, SND/AU,"
    "ILS, CSRE, MAT, ASCII and headerless recordings, telling them apart by"
    "their content.")

# ------------------------------------------------------------ mirano
install(TARGETS mirano RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT mirano)
install(FILES ${mirano_packaging_dir}/mirano.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT mirano)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT mirano
        FILES_MATCHING PATTERN "*.mrp" PATTERN "*.wav" PATTERN "*.tsd" PATTERN "*.txt" PATTERN "*.TextGrid")
install(FILES README.md NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT mirano)
add_dependencies(dist mirano)
mirano_package(mirano science "speech spectrogram plotter for phonetics and hearing research"
    ${mirano_about} "."
    "This package holds the console program, which plots pages without a"
    "display (a whole corpus at a time, on many machines), its manual page"
    "and the examples.")
# The console program's Depends come from what it links (dpkg-shlibdeps),
# and the drawing, font and codec libraries, which it opens by their sonames
# when a run first needs them, are named here (the versions of the newest
# functions it calls, and the codec library's first with MP3).
set(mirano_opened_depends "libcairo2 (>= 1.15.8), libfontconfig1 (>= 2.12.6), libsndfile1 (>= 1.1.0)")
set(CPACK_DEBIAN_MIRANO_PACKAGE_DEPENDS "${mirano_opened_depends}")
# The figure pages find their fonts through fontconfig: DejaVu Sans by
# default (fontconfig's own dependencies already bring it or another font),
# and the phoneticians' fonts for IPA when they are installed.
set(CPACK_DEBIAN_MIRANO_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-sil-charis | fonts-sil-doulos, ghostscript")
set(CPACK_DEBIAN_MIRANO_PACKAGE_SUGGESTS "parallel")

# ------------------------------------------------------------ wmirano
if(TARGET wmirano)
    install(TARGETS wmirano RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT wmirano)
    install(FILES ${mirano_packaging_dir}/wmirano.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT wmirano)
    install(FILES packaging/wmirano.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT wmirano)
    install(FILES packaging/wmirano.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            COMPONENT wmirano)
    install(FILES packaging/mirano-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
            RENAME mirano.xml COMPONENT wmirano)
    add_dependencies(dist wmirano)
    mirano_package(wmirano science "window application for speech spectrograms in phonetics and hearing research"
        ${mirano_about} "."
        "This package holds the window application: it shows the page, reads"
        "out what lies under the pointer, opens the parameter file in an"
        "editor, plays the recording and prints the page.")
    set(CPACK_DEBIAN_WMIRANO_PACKAGE_DEPENDS "mirano (= ${PROJECT_VERSION})")
endif()

# ------------------------------------------------------------ libmirano0, libmirano-dev
# The engine as a shared library (libmirano0), and what a program that uses
# it builds with (libmirano-dev): the header, the link libmirano.so and
# mirano.pc, whose prefix is found from where it lies, so that the same file
# serves /usr, /usr/local and a staged root alike.
install(TARGETS mirano_lib
        LIBRARY DESTINATION ${MIRANO_LIBDIR} COMPONENT libmirano0 NAMELINK_COMPONENT libmirano-dev
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libmirano-dev)
install(FILES ${CMAKE_BINARY_DIR}/src/lib/mirano.pc DESTINATION ${MIRANO_LIBDIR}/pkgconfig
        COMPONENT libmirano-dev)
add_dependencies(dist mirano_lib)
mirano_package(libmirano0 libs "speech spectrogram plotter engine as a shared library"
    ${mirano_about} "."
    "This package holds the shared library: the engine behind a small C API"
    "that runs the console program's command lines, keeps the pages in memory,"
    "reads recordings and returns the spectrogram's levels.")
mirano_package(libmirano-dev libdevel "speech spectrogram plotter engine: development files"
    ${mirano_about} "."
    "This package holds what a C or C++ program that uses the library builds"
    "with: the header mirano.h, which documents the API, and mirano.pc for"
    "pkg-config.")
set(CPACK_DEBIAN_LIBMIRANO-DEV_PACKAGE_DEPENDS "libmirano0 (= ${PROJECT_VERSION})")
# The library is the same engine: it opens the same libraries when a run
# first needs them.
set(CPACK_DEBIAN_LIBMIRANO0_PACKAGE_DEPENDS "${mirano_opened_depends}")
# The library's shlibs (what a program linking it depends on) and the
# ldconfig trigger, as Debian's shared-library packages carry them.
file(MAKE_DIRECTORY ${mirano_packaging_dir}/libmirano0)
file(WRITE ${mirano_packaging_dir}/libmirano0/shlibs "libmirano 0 libmirano0 (>= ${PROJECT_VERSION})\n")
file(WRITE ${mirano_packaging_dir}/libmirano0/triggers "activate-noawait ldconfig\n")
# The trigger runs ldconfig; CPack would also call it from maintainer
# scripts of its own, which these stand in for.
foreach(script postinst postrm)
    file(WRITE ${mirano_packaging_dir}/libmirano0/${script}
         "#!/bin/sh\n# The ldconfig trigger of the package does the work.\nset -e\ncase \"$1\" in\n    *) ;;\nesac\n")
    file(CHMOD ${mirano_packaging_dir}/libmirano0/${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_LIBMIRANO0_PACKAGE_CONTROL_EXTRA
    ${mirano_packaging_dir}/libmirano0/shlibs ${mirano_packaging_dir}/libmirano0/triggers
    ${mirano_packaging_dir}/libmirano0/postinst ${mirano_packaging_dir}/libmirano0/postrm)

# ------------------------------------------------------------ python3-mirano
# The Python module for Debian's Python 3 (src/python), over libmirano0.
if(TARGET mirano_python)
    add_dependencies(dist mirano_python)
    mirano_package(python3-mirano python "Python module for mirano's speech spectrogram pages"
        ${mirano_about} "."
        "This package holds the Python 3 module mirano: pages of any device as"
        "bytes in memory (shown in Jupyter notebooks), the spectrogram's frame"
        "times, frequencies and levels and the samples of a recording as NumPy"
        "arrays, from files or from arrays of samples.")
    set(CPACK_DEBIAN_PYTHON3-MIRANO_PACKAGE_DEPENDS
        "libmirano0 (= ${PROJECT_VERSION}), ${MIRANO_PYTHON_DEPENDS}, python3-numpy")
    # dpkg-shlibdeps finds the module's libmirano.so.0 in the build tree (its
    # package, a sibling of this version, is named above).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src/lib)
endif()

# ------------------------------------------------------------ Debian packages
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${mirano_packages})
set(CPACK_PACKAGE_NAME mirano)
set(CPACK_PACKAGE_VENDOR "The mirano developers")
set(CPACK_PACKAGE_CONTACT "${MIRANO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE mirano)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MIRANO_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
