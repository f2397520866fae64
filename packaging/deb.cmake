# `make package`: a Debian package of everything the install rules install,
# made by CPack. dpkg-shlibdeps (dpkg-dev) finds the libraries' packages; what
# the window loads at run time without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME unveil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "unveil")
# A placeholder until the project has an address of its own.
set(CPACK_PACKAGE_CONTACT "unveil maintainers <maintainers@unveil.invalid>")
# Lines of the package's long description (CPack indents them for the
# control file).
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "remove a uniform colour layer from photographs"
  "unveil removes a uniform colour layer from a photograph: an additive veil"
  "(haze, a coloured cast laid over the scene) or a multiplicative filter (a"
  "coloured glass). It estimates the layer's colour and transparency from a"
  "white point and a black point of the picture, inverts every pixel and"
  "saves the result as JPEG."
  "."
  "The package holds the window (unveil) and the batch program (unveil-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's platform plugins, its Japanese fonts (Ume UI Gothic first, Noto
# Sans CJK for what it lacks) and Qt's Japanese texts.
if(UNVEIL_BUILD_APP)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-horai-umefont, fonts-noto-cjk, qt6-translations-l10n")
endif()

include(CPack)
