; The peer installer of the benchmark: the same four pages as setup.exe
; (licence, folder, progress, finish), the same payload files, an uninstall
; entry and shortcuts; zlib compression, NSIS's default.
;   makensis -DPAYLOAD=<folder> -DLICENSE=<text file> -DOUTFILE=<exe> installer.nsi
; Run silently with  <exe> /S /D=<folder>
Unicode false
SetCompressor zlib
RequestExecutionLevel admin
Name "Ostrevan4.1C"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Ostrevan4.1C"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetOutPath "$INSTDIR"
  File /nonfatal "${PAYLOAD}/*.*"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrevan4.1C" "DisplayName" "Ostrevan4.1C"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrevan4.1C" "UninstallString" "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Ostrevan4.1C"
  CreateShortcut "$SMPROGRAMS\Ostrevan4.1C\Ostrevan4.1C.lnk" "$INSTDIR\Tarvexion.exe"
  CreateShortcut "$DESKTOP\Ostrevan4.1C.lnk" "$INSTDIR\Tarvexion.exe"
SectionEnd
