; Velqo for Windows: a per-user installation (no administrator rights) of the portable folder
; scripts/windows-dist stages, with Start-menu entries and an uninstaller.
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.0.0 -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
Unicode true
; The programs are x64 only; a 64-bit installer runs wherever they do, and under a wine
; without its 32-bit half.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define APP "Velqo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velqo"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
; Per user: the folder Windows itself uses for per-user programs.
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "Software\${APP}" "InstallDir"

!if /FileExists "${STAGE}/velqo.ico"
  !define MUI_ICON "${STAGE}/velqo.ico"
  !define MUI_UNICON "${STAGE}/velqo.ico"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\velqo.exe"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Section "Velqo"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortCut "$SMPROGRAMS\${APP}\Velqo.lnk" "$INSTDIR\velqo.exe"
  CreateShortCut "$SMPROGRAMS\${APP}\Velqo (English).lnk" "$INSTDIR\velqo.exe" "--lang en"
  CreateShortCut "$SMPROGRAMS\${APP}\Uninstall Velqo.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "Software\${APP}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP} ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Velqo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velqo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; What the installer put there goes; 系统配置.ini, which the program writes beside itself, stays
; with its folder.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP}\Velqo.lnk"
  Delete "$SMPROGRAMS\${APP}\Velqo (English).lnk"
  Delete "$SMPROGRAMS\${APP}\Uninstall Velqo.lnk"
  RMDir "$SMPROGRAMS\${APP}"

  RMDir /r "$INSTDIR\plugins"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\velqo.ico"
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${APP}"
SectionEnd
