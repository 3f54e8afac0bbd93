# The Debian package (./tessivo package): CPack's DEB generator over the install rules. The shared
# libraries the programs and modules link come from dpkg-shlibdeps; what they load at run time by
# name (QML modules, Qt plugins) is listed here, and the caption fonts are recommended (a missing
# font falls back to the system font).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessivo developers")
set(CPACK_PACKAGE_CONTACT "The Tessivo developers <feedback@tessivo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "instant camera and photo editor on instant-photo paper")
set(CPACK_PACKAGE_DESCRIPTION "Tessivo is a stylised instant camera followed by a photo editor: take
a photo, watch it develop as a print slides out, and edit it on a piece of
instant-photo paper with film looks, tone adjustments, colour keep, subject
outlines, stickers, a caption and frames. The command-line tool tessivo-cli
renders photos and whole folders of photos with the same looks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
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
list(JOIN tessivo_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-wayland, fonts-noto-cjk, fonts-dejavu-core, fonts-lxgw-wenkai, fonts-arphic-ukai, fonts-arphic-uming, fonts-wqy-zenhei, fonts-dkg-handwriting, fonts-breip")

# What Debian expects in every package: the copyright file and a compressed changelog.
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_dir})
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/changelog > ${doc_dir}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
add_custom_target(tessivo_package_docs ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessivo)

include(CPack)
