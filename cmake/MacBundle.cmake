# macOS: quorvel becomes Quorvel.app with the application identifier, the icon made from the
# same SVG (data/icons, scripts/make-icons.sh) and an Info.plist that explains the network use.
# Our machines run Debian, so this is written to Apple's and CMake's documentation but not
# built here; see the README.
set(quorvel_icns ${PROJECT_SOURCE_DIR}/data/icons/org.quorvel.Quorvel.icns)
target_sources(quorvel PRIVATE ${quorvel_icns})
set_source_files_properties(${quorvel_icns} TARGET_DIRECTORY quorvel PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
foreach(language de en)
  set(strings ${PROJECT_SOURCE_DIR}/data/macos/${language}.lproj/InfoPlist.strings)
  target_sources(quorvel PRIVATE ${strings})
  set_source_files_properties(${strings} TARGET_DIRECTORY quorvel PROPERTIES MACOSX_PACKAGE_LOCATION Resources/${language}.lproj)
endforeach()

set_target_properties(quorvel PROPERTIES
  MACOSX_BUNDLE ON
  OUTPUT_NAME Quorvel
  MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/data/macos/Info.plist.in
  MACOSX_BUNDLE_GUI_IDENTIFIER org.quorvel.Quorvel
  MACOSX_BUNDLE_BUNDLE_NAME Quorvel
  MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
  MACOSX_BUNDLE_ICON_FILE org.quorvel.Quorvel.icns
  MACOSX_BUNDLE_COPYRIGHT "The Quorvel developers, GPL-3.0-or-later"
  XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER org.quorvel.Quorvel
  XCODE_ATTRIBUTE_CODE_SIGN_ENTITLEMENTS ${PROJECT_SOURCE_DIR}/data/macos/Quorvel.entitlements
)
