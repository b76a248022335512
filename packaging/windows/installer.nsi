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
; The profile's file type. ".el" is also Emacs Lisp's extension: the program
; offers itself for it (Open with) and becomes its default only where no other
; program is.
!define PROGID "Tamsel.QuorvelProfile"
!define CLASSES "Software\Classes"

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

  WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "Quorvel profile"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr HKLM "${CLASSES}\.el\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "${CLASSES}\Applications\${EXE}\SupportedTypes" ".el" ""
  ReadRegStr $0 HKLM "${CLASSES}\.el" ""
  StrCmp $0 "" 0 +2
    WriteRegStr HKLM "${CLASSES}\.el" "" "${PROGID}"
  ; Explorer shows the new type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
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

  ; The file type goes; ".el" keeps whatever another program set.
  DeleteRegKey HKLM "${CLASSES}\${PROGID}"
  DeleteRegValue HKLM "${CLASSES}\.el\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "${CLASSES}\.el\OpenWithProgids"
  DeleteRegKey HKLM "${CLASSES}\Applications\${EXE}"
  ReadRegStr $0 HKLM "${CLASSES}\.el" ""
  StrCmp $0 "${PROGID}" 0 +2
    DeleteRegValue HKLM "${CLASSES}\.el" ""
  DeleteRegKey /ifempty HKLM "${CLASSES}\.el"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
