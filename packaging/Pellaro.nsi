; The Pellaro installer. Built by CMake (target "package") with:
;   makensis -DVERSION=... -DEXE=... -DOUTFILE=... Pellaro.nsi
; Installs into the 32-bit Program Files folder, adds a Start-menu shortcut
; and the uninstall entry whose display name makes the copy "installed".

Unicode true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "FileFunc.nsh"

!define PRODUCT "Pellaro"
!define MAKER "Dunmere"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dunmere Pellaro"
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Pellaro"

Name "${MAKER} ${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${MAKER}\${PRODUCT}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT} Setup"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${MAKER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Pellaro"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=Pellaro.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Pellaro.exe"
  ; The administrative templates, for an administrator to copy into the
  ; policy store.
  SetOutPath "$INSTDIR\PolicyDefinitions"
  File "${TEMPLATES}\Pellaro.admx"
  SetOutPath "$INSTDIR\PolicyDefinitions\en-US"
  File "${TEMPLATES}\en-US\Pellaro.adml"
  SetOutPath "$INSTDIR"

  ; The event log's source "Pellaro": the program holds its texts.
  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\Pellaro.exe"
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${MAKER} ${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pellaro.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Pellaro itself, if it runs, is told to close first.
  Delete "$INSTDIR\Pellaro.exe"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$INSTDIR\PolicyDefinitions\en-US\Pellaro.adml"
  RMDir "$INSTDIR\PolicyDefinitions\en-US"
  Delete "$INSTDIR\PolicyDefinitions\Pellaro.admx"
  RMDir "$INSTDIR\PolicyDefinitions"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"

  ; What the program wrote of its own: its Run value, in the machine's key
  ; (an administrator's choice) and the user's, the recorded path and the
  ; settings.
  DeleteRegValue HKLM "Software\Microsoft\Windows\CurrentVersion\Run" "${PRODUCT}"
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "${PRODUCT}"
  DeleteRegValue HKCU "SOFTWARE\${MAKER}" "${PRODUCT}"
  DeleteRegKey HKCU "SOFTWARE\${MAKER}\${PRODUCT}"
  DeleteRegKey /ifempty HKCU "SOFTWARE\${MAKER}"

  ; The user's lists and log stay unless the user says otherwise; a silent
  ; uninstall keeps them.
  SetShellVarContext current
  IfFileExists "$APPDATA\${MAKER}\${PRODUCT}\*.*" 0 done
    MessageBox MB_YESNO|MB_ICONQUESTION "Delete your white list, black list, removed entries and log too?" /SD IDNO IDNO done
    RMDir /r "$APPDATA\${MAKER}\${PRODUCT}"
    RMDir "$APPDATA\${MAKER}"
  done:
SectionEnd
