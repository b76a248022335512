; The Windows installer: the program folder laid out by scripts/build-windows,
; installed whole (the tool finds Help.pdf and Profiles\ beside itself), a
; Start-menu entry and an uninstaller. Made by scripts/package:
;   makensis -DVERSION=x.y.z -DPROGRAM_FOLDER=<folder> -DICON=<.ico> -DOUTFILE=<setup.exe> installer.nsi
; A 64-bit installer: the program is 64-bit, and so it also runs where
; Windows (or wine) runs no 32-bit programs.
Target amd64-unicode

!define PRODUCT "Quorvel Configuration Tool"
!define EXE "Tamsel_QuorvelConfigTool.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TamselQuorvelConfigTool"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tamsel\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${ICON}"
UninstallIcon "${ICON}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${PROGRAM_FOLDER}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Tamsel"
  CreateShortcut "$SMPROGRAMS\Tamsel\${PRODUCT}.lnk" "$INSTDIR\${EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tamsel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what was installed; profiles the user saved in Profiles\ stay, and
; with them the folder.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tamsel\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\Tamsel"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\quorvel.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\Help.pdf"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  Delete "$INSTDIR\Profiles\DefaultProfile.el"
  RMDir "$INSTDIR\Profiles"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
