# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages (./tessivo package): CPack's DEB generator over the install rules, one package
# per component: `tessivo` (the programs, the modules without libtorch, the subject model's set-up)
# and `tessivo-libtorch` (the modules that link libtorch, which the main package only suggests). The
# shared libraries the programs and modules link come from dpkg-shlibdeps; what they load at run time
# by name (QML modules, Qt plugins) is listed here, and the caption fonts are recommended (a missing
# font falls back to the system font).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessivo developers")
set(CPACK_PACKAGE_CONTACT "The Tessivo developers <feedback@tessivo.app>")
# Each package's description starts with its own summary line (CPack would put one shared summary
# above every package's description when CPACK_PACKAGE_DESCRIPTION_SUMMARY is set).
set(tessivo_summary "instant camera and photo editor on instant-photo paper")
set(CPACK_PACKAGE_DESCRIPTION "Tessivo is a stylised instant camera followed by a photo editor: take
a photo, watch it develop as a print slides out, and edit it on a piece of
instant-photo paper with film looks, tone adjustments, colour keep, subject
outlines, stickers, a caption and frames. The command-line tool tessivo-cli
renders photos and whole folders of photos with the same looks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main libtorch)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME tessivo)
set(CPACK_DEBIAN_LIBTORCH_PACKAGE_NAME tessivo-libtorch)
set(CPACK_DEBIAN_MAIN_DESCRIPTION "${tessivo_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_LIBTORCH_DESCRIPTION "libtorch runtime modules for Tessivo
The modules of Tessivo that run networks with libtorch: the runtime of the
segmentation library's optional models (MobileSAM, SAM 2, FastSAM) and the
second runtime of the subject network. Without them Tessivo finds subjects
with OpenCV's DNN module or its classical engine.")
set(CPACK_DEBIAN_LIBTORCH_PACKAGE_DEPENDS "tessivo (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tessivo.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps also reads the private modules in /usr/lib/tessivo.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(tessivo_runtime_packages
  qt6-qpa-plugins qt6-image-formats-plugins libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qtquick-shapes qml6-module-qtmultimedia
  qml6-module-qtqml-models qml6-module-qtquick-particles)
list(JOIN tessivo_runtime_packages ", " CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS)
# The subject model's set-up fetches with npm and converts with python3-onnx; the app names whichever
# is missing when the user asks for the model.
set(CPACK_DEBIAN_MAIN_PACKAGE_SUGGESTS "tessivo-libtorch, npm, python3-onnx, python3-numpy")
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS
  "qt6-wayland, fonts-noto-cjk, fonts-dejavu-core, fonts-lxgw-wenkai, fonts-arphic-ukai, fonts-arphic-uming, fonts-wqy-zenhei, fonts-dkg-handwriting, fonts-breip")

# What Debian expects in every package: the copyright file and a compressed changelog.
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_dir})
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/changelog > ${doc_dir}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
add_custom_target(tessivo_package_docs ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessivo)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessivo-libtorch
  COMPONENT libtorch)

include(CPack)
